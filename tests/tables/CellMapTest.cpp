#include <gtest/gtest.h>

#include "tables/CellMap.h"
#include "tables/RowStore.h"

using korvelin::CellMap;
using korvelin::RowList;
using korvelin::RowStore;

TEST(CellMap, CellsAddedByNumberReadByTheirKeys) {
    CellMap map;
    for (int k = 0; k <= 10; ++k) ASSERT_TRUE(map.add(12, 3, k, "c" + std::to_string(k)));
    ASSERT_TRUE(map.add(2, 1, 0, ""));
    EXPECT_EQ(map.lookup("Table 12_Row 3_10"), "c10");
    EXPECT_EQ(map.lookup(12, 3, 10), "c10");
    EXPECT_TRUE(map.contains("Table 2_Row 1_0"));
    EXPECT_EQ(map.lookup("Table 2_Row 1_0"), "");
    EXPECT_FALSE(map.contains("Table 12_Row 3_11"));
    EXPECT_FALSE(map.contains("Table 12_Row 2_0"));
    // Only the exact key finds a cell: letter case, leading zeros and
    // anything around the numbers count.
    for (const char* other :
         {"table 12_Row 3_10", "Table 012_Row 3_10", "Table 12_Row 03_1", "Table 12_Row 3_010",
          "Table 12_Row 3_", "Table 12_Row 3_1 ", "Table +12_Row 3_1", "Table 12_Row 3_-1",
          "Table 12_row 3_1", "Table 99999999999_Row 3_1", ""}) {
        EXPECT_FALSE(map.contains(other)) << other;
        EXPECT_EQ(map.lookup(other), "") << other;
    }
    EXPECT_EQ(map.size(), 12u);
    EXPECT_EQ(map.cellCount(12, 3), 11);
}

TEST(CellMap, RefusesACellPresentOrOutOfItsRowsOrder) {
    CellMap map;
    ASSERT_TRUE(map.add(1, 1, 0, "a"));
    EXPECT_FALSE(map.add(1, 1, 0, "again"));
    EXPECT_FALSE(map.add(1, 2, 5, "gap"));  // a row starts at cell 0
    ASSERT_TRUE(map.add(1, 2, 0, "first"));
    EXPECT_FALSE(map.add(1, 1, 1, "late"));  // row 1 was left for row 2
    EXPECT_FALSE(map.add(0, 1, 0, "x"));
    EXPECT_FALSE(map.add(1, 0, 0, "x"));
    EXPECT_FALSE(map.add(1, 3, -1, "x"));
    EXPECT_EQ(map.lookup(1, 1, 0), "a");
    EXPECT_EQ(map.lookup(1, 2, 0), "first");
    EXPECT_EQ(map.lookup(1, 2, 5), "");
    EXPECT_EQ(map.lookup(1, 1, 1), "");
    EXPECT_EQ(map.size(), 2u);
}

TEST(RowStore, RowListTextAndNames) {
    EXPECT_EQ(RowList::ofRows(0).text(), "");
    EXPECT_EQ(RowList::ofRows(3).text(),
              "Row 1||MySeparator123||Row 2||MySeparator123||Row 3||MySeparator123||");
    EXPECT_EQ(RowList::ofRows(-1).rows(), 0);
    EXPECT_EQ(RowStore::tableName(12), "Table 12");
    RowStore store;
    store.side(2).columnCounts.add(4);
    EXPECT_EQ(store.mColColumnsCount2.item(1), 4);
    EXPECT_TRUE(store.mColColumnsCount1.empty());
    EXPECT_THROW(store.mColColumnsCount2.item(2), std::out_of_range);
}
