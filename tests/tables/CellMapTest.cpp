#include <gtest/gtest.h>

#include "tables/CellMap.h"
#include "tables/RowStore.h"

using korvelin::CellMap;
using korvelin::RowStore;

TEST(CellMapKeys, FormatAndParse) {
    EXPECT_EQ(CellMap::key(1, 1, 0), "Table 1_Row 1_0");
    EXPECT_EQ(CellMap::key(12, 3, 10), "Table 12_Row 3_10");
    int t = 0, r = 0, c = 0;
    ASSERT_TRUE(CellMap::parseKey("Table 12_Row 3_10", t, r, c));
    EXPECT_EQ(t, 12);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 10);
    for (const char* bad :
         {"table 1_Row 1_0", "Table 01_Row 1_0", "Table 1_Row 1_00", "Table 0_Row 1_0",
          "Table 1_Row 0_0", "Table 1_Row 1_", "Table 1_Row 1_0 ", "Table +1_Row 1_0",
          "Table 1_Row 1_-1", "Table 99999999999_Row 1_0", ""}) {
        EXPECT_FALSE(CellMap::parseKey(bad, t, r, c)) << bad;
    }
}

TEST(CellMap, TextKeysAndNumbersSeeTheSameEntries) {
    CellMap map;
    ASSERT_TRUE(map.add(1, 1, 0, "a"));
    ASSERT_TRUE(map.add("Table 1_Row 1_1", "b"));
    ASSERT_TRUE(map.add(2, 1, 0, ""));
    EXPECT_EQ(map.lookup("Table 1_Row 1_0"), "a");
    EXPECT_EQ(map.lookup(1, 1, 1), "b");
    EXPECT_TRUE(map.contains("Table 2_Row 1_0"));
    EXPECT_EQ(map.lookup("Table 2_Row 1_0"), "");
    EXPECT_FALSE(map.contains("Table 2_Row 1_1"));
    EXPECT_EQ(map.lookup("table 1_Row 1_0"), "");  // letter case counts
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.cellCount(1, 1), 2);
}

TEST(CellMap, DuplicateKeysAreRefusedWhicheverWayTheyCome) {
    CellMap map;
    ASSERT_TRUE(map.add(1, 1, 0, "a"));
    EXPECT_FALSE(map.add("Table 1_Row 1_0", "again"));
    EXPECT_FALSE(map.add(1, 1, 0, "again"));
    ASSERT_TRUE(map.add(1, 2, 5, "out of order"));  // goes to the general map
    EXPECT_FALSE(map.add("Table 1_Row 2_5", "again"));
    ASSERT_TRUE(map.add(1, 2, 0, "first"));
    EXPECT_EQ(map.lookup(1, 2, 5), "out of order");
    EXPECT_EQ(map.lookup(1, 2, 0), "first");
    EXPECT_EQ(map.lookup(1, 1, 0), "a");
    EXPECT_EQ(map.size(), 3u);
}

TEST(CellMap, OtherKeysAndInterleavedRowsStillWork) {
    CellMap map;
    ASSERT_TRUE(map.add("anything at all", "x"));
    ASSERT_TRUE(map.add(1, 1, 0, "r1c0"));
    ASSERT_TRUE(map.add(1, 2, 0, "r2c0"));
    ASSERT_TRUE(map.add(1, 1, 1, "r1c1"));  // row 1 is no longer the row added to last
    EXPECT_EQ(map.lookup("anything at all"), "x");
    EXPECT_EQ(map.lookup("Table 1_Row 1_1"), "r1c1");
    EXPECT_EQ(map.lookup(1, 2, 0), "r2c0");
    EXPECT_EQ(map.size(), 4u);
}

TEST(RowStore, RowListTextAndNames) {
    EXPECT_EQ(RowStore::rowListText(0), "");
    EXPECT_EQ(RowStore::rowListText(3),
              "Row 1||MySeparator123||Row 2||MySeparator123||Row 3||MySeparator123||");
    EXPECT_EQ(RowStore::tableName(12), "Table 12");
    // A list held as its row count reads as its text does; a list given as
    // a text names the rows of its non-empty labels.
    const struct {
        korvelin::RowList list;
        std::vector<int> rows;
    } lists[] = {
        {korvelin::RowList::ofRows(2), {1, 2}},
        {RowStore::rowListText(2), {1, 2}},
        {std::string("a||MySeparator123||||MySeparator123||c"), {1, 3}},
        {std::string("x"), {1}},
        {std::string(""), {}},
    };
    for (const auto& l : lists) {
        std::vector<int> rows;
        l.list.forEachRow([&rows](int row) { rows.push_back(row); });
        EXPECT_EQ(rows, l.rows) << l.list.text();
        EXPECT_EQ(l.list.rows(), static_cast<long long>(l.rows.size()));
    }
    EXPECT_EQ(lists[0].list, lists[1].list);
    RowStore store;
    store.side(2).columnCounts.add(4);
    EXPECT_EQ(store.mColColumnsCount2.item(1), 4);
    EXPECT_TRUE(store.mColColumnsCount1.empty());
    EXPECT_THROW(store.mColColumnsCount2.item(2), std::out_of_range);
}
