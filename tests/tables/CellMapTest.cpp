#include <gtest/gtest.h>

#include <memory>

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

TEST(CellMap, TakenCellsReadByTheirRowsStartsAndTakeNoMore) {
    const auto arena = std::make_shared<korvelin::TextArena>();
    korvelin::TextArena::IdList ids;
    for (const char* text : {"a", "b", "c", "d", "e"}) ids.push_back(arena->store(text));
    // Table 2: rows {a, b}, {} and {c}; table 5: {d, e}, its last row
    // ending where the cells taken end.
    korvelin::TextArena::PlaceList starts{0, 2, 2, 3};
    CellMap map;
    ASSERT_TRUE(map.takeCells(arena, std::move(ids), std::move(starts), {{2, 3, 0}, {5, 1, 3}}));
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.lookup("Table 2_Row 1_1"), "b");
    EXPECT_EQ(map.cellCount(2, 2), 0);
    EXPECT_EQ(map.lookup(2, 3, 0), "c");
    EXPECT_EQ(map.cellCount(2, 4), 0);
    EXPECT_EQ(map.cellCount(5, 1), 2);
    // Cells added to another table do not lengthen the last row taken, and
    // the rows taken take none.
    ASSERT_TRUE(map.add(6, 1, 0, "f"));
    EXPECT_EQ(map.cellCount(5, 1), 2);
    EXPECT_EQ(map.lookup(5, 1, 2), "");
    EXPECT_FALSE(map.add(5, 1, 2, "g"));
    EXPECT_FALSE(map.add(2, 4, 0, "g"));
    EXPECT_EQ(map.lookup(6, 1, 0), "f");
    // A map holding cells takes none, and leaves what it was offered alone.
    korvelin::TextArena::IdList more{arena->store("x")};
    korvelin::TextArena::PlaceList moreStarts{0};
    EXPECT_FALSE(map.takeCells(arena, std::move(more), std::move(moreStarts), {{9, 1, 0}}));
    EXPECT_EQ(more.size(), 1u);
    EXPECT_EQ(moreStarts.size(), 1u);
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
