#include "join/ColumnListing.h"

#include <gtest/gtest.h>

#include <utility>

#include "ListedTables.h"

namespace korvelin {
namespace {

using test::Rows;
using test::storeTable;

// The view's cells as rows of texts, c = 1 … header count.
Rows viewRows(const ListViewData& view) {
    Rows rows;
    for (int i = 1; i <= view.itemCount(); ++i) {
        std::vector<std::string> row;
        for (int c = 1; c <= view.columnHeaderCount(); ++c) row.emplace_back(view.cell(i, c));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> headers(const ListViewData& view) {
    std::vector<std::string> result;
    for (int c = 1; c <= view.columnHeaderCount(); ++c) result.push_back(view.columnHeader(c));
    return result;
}

// The listing told literally: split the row list text, and for every
// non-empty piece look up each key as a text.
Rows listedByKeys(const RowStore::ConstSide& side, int listIndex, const std::string& tableName) {
    const int n = side.columnCounts.item(listIndex + 1);
    const std::string labels = side.rows.item(listIndex + 1).text();
    const std::string separator(RowList::kSeparator);
    Rows rows;
    std::size_t start = 0;
    for (int piece = 0;; ++piece) {
        const std::size_t stop = labels.find(separator, start);
        const std::string text =
            labels.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
        if (!text.empty() && n > 0) {
            std::vector<std::string> row;
            for (int c = 1; c <= n; ++c) {
                const std::string key =
                    tableName + "_Row " + std::to_string(piece + 1) + "_" + std::to_string(c - 1);
                row.emplace_back(side.cells.lookup(key));
            }
            rows.push_back(row);
        }
        if (stop == std::string::npos) break;
        start = stop + separator.size();
    }
    return rows;
}

class CountingObserver : public ListViewData::Observer {
public:
    void listAboutToChange() override { ++aboutToChange; }
    void listChanged() override { ++changed; }
    int aboutToChange = 0;
    int changed = 0;
};

TEST(ColumnListing, ListsRowsInOrderUnderGeneratedHeaders) {
    RowStore store;
    // The first row holds titles; it is listed like any other row.
    storeTable(store, 1, 1, {{"Name", "Age"}, {"Ann", "31"}, {"Bob", ""}});
    ListViewData view;
    auto common = ColumnListing::list(store, 1, 0, 1, view);
    ASSERT_TRUE(common.ok()) << common.error();
    EXPECT_EQ(common.value(), (std::vector<std::string>{"Column 1", "Column 2"}));
    EXPECT_EQ(headers(view), (std::vector<std::string>{"Column 1", "Column 2"}));
    EXPECT_EQ(viewRows(view), (Rows{{"Name", "Age"}, {"Ann", "31"}, {"Bob", ""}}));
}

TEST(ColumnListing, HeaderRowsNameTheColumnsInTheViewAndTheCommonColumnList) {
    RowStore store;
    storeTable(store, 1, 1, {{"Name", "", "Städte"}, {"", "Age", "Städte"}, {"Ann", "31", "Rom"}});
    store.mDicColumns1.setHeaderRows(1, 2);
    ListViewData view;
    auto common = ColumnListing::list(store, 1, 0, 1, view);
    ASSERT_TRUE(common.ok()) << common.error();
    const std::vector<std::string> named{"Column 1 \u00B7 Name", "Column 2 \u00B7 Age",
                                         "Column 3 \u00B7 Städte"};
    EXPECT_EQ(headers(view), named);
    EXPECT_EQ(common.value(), named);
    EXPECT_EQ(view.headerRowCount(), 2);
    // The header rows stay in the view, where the user sees them as they are.
    EXPECT_EQ(viewRows(view).size(), 3u);

    // "First row holds column names" ticked on a table of td cells, and unticked.
    EXPECT_EQ(
        ColumnListing::setHeaderRows(view, 1),
        (std::vector<std::string>{"Column 1 \u00B7 Name", "Column 2", "Column 3 \u00B7 Städte"}));
    EXPECT_EQ(ColumnListing::setHeaderRows(view, 0),
              (std::vector<std::string>{"Column 1", "Column 2", "Column 3"}));
    EXPECT_EQ(headers(view), (std::vector<std::string>{"Column 1", "Column 2", "Column 3"}));
}

TEST(ColumnListing, TakesOnlyTheFirstNCellsAndFillsShortRows) {
    RowStore store;
    // Column count is the last row's: 2. The third cells stay unlisted.
    storeTable(store, 1, 1, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h"}});
    // Last row longer than the first: the first is filled with "".
    storeTable(store, 1, 2, {{"x"}, {}, {"p", "q", "r"}});
    ListViewData view;
    ASSERT_TRUE(ColumnListing::list(store, 1, 0, 1, view).ok());
    EXPECT_EQ(viewRows(view), (Rows{{"a", "b"}, {"d", "e"}, {"g", "h"}}));

    ASSERT_TRUE(ColumnListing::list(store, 1, 1, 2, view).ok());
    EXPECT_EQ(headers(view).size(), 3u);
    EXPECT_EQ(viewRows(view), (Rows{{"x", "", ""}, {"", "", ""}, {"p", "q", "r"}}));
}

TEST(ColumnListing, ColumnCountZeroListsNothing) {
    RowStore store;
    // A table whose last row has no data cells (a header row) has rows but no columns.
    storeTable(store, 1, 1, {{"a", "b"}, {}});
    ListViewData view;
    test::fillView(view, 2, {{"old", "rows"}});
    auto common = ColumnListing::list(store, 1, 0, 1, view);
    ASSERT_TRUE(common.ok());
    EXPECT_TRUE(common.value().empty());
    EXPECT_EQ(view.columnHeaderCount(), 0);
    EXPECT_EQ(view.itemCount(), 0);
}

TEST(ColumnListing, RelistingReplacesTheEarlierTable) {
    RowStore store;
    storeTable(store, 1, 1, {{"t1", "t1", "t1"}, {"t1", "t1", "t1"}, {"t1", "t1", "t1"}});
    storeTable(store, 1, 2, {{"only"}});
    ListViewData view;
    ASSERT_TRUE(ColumnListing::list(store, 1, 0, 1, view).ok());
    auto common = ColumnListing::list(store, 1, 1, 2, view);
    ASSERT_TRUE(common.ok());
    EXPECT_EQ(common.value(), (std::vector<std::string>{"Column 1"}));
    EXPECT_EQ(headers(view), (std::vector<std::string>{"Column 1"}));
    EXPECT_EQ(viewRows(view), (Rows{{"only"}}));
}

TEST(ColumnListing, CellsComeFromTheTableNumberNotThePosition) {
    RowStore store;
    // Table 1 had no rows, so the stored table at position 1 is "Table 2".
    storeTable(store, 1, 2, {{"two-a", "two-b"}});
    // Side 2 has its own members and its own "Table 2" at position 3.
    storeTable(store, 2, 1, {{"s2t1"}});
    storeTable(store, 2, 2, {{"s2t2"}});
    storeTable(store, 2, 3, {{"s2t3", "x", "y", "z"}});
    ListViewData view1, view2;
    ASSERT_TRUE(ColumnListing::list(store, 1, 0, 2, view1).ok());
    ASSERT_TRUE(ColumnListing::list(store, 2, 2, 3, view2).ok());
    EXPECT_EQ(viewRows(view1), (Rows{{"two-a", "two-b"}}));
    EXPECT_EQ(viewRows(view2), (Rows{{"s2t3", "x", "y", "z"}}));
}

TEST(ColumnListing, NumericLookupEqualsTheKeyDefinition) {
    RowStore store;
    // Table 4: rows shorter than the column count, and row 3 without cells.
    storeTable(store, 1, 4, {{"r1c0"}, {"r2c0", "r2c1"}, {}, {"r4c0", "", "r4c2"}});
    // Table 7: more cells per row than the column count.
    Rows seven = test::namedCells('T', 50, 6);
    seven.back().resize(4);
    storeTable(store, 1, 7, seven);

    const struct {
        int table;
        std::string name;
    } tables[] = {{4, "Table 4"}, {7, "Table 7"}};
    for (int index = 0; index < 2; ++index) {
        const auto& t = tables[index];
        SCOPED_TRACE(t.name);
        ListViewData view;
        ASSERT_TRUE(ColumnListing::list(store, 1, index, t.table, view).ok());
        const Rows expected = listedByKeys(std::as_const(store).side(1), index, t.name);
        EXPECT_EQ(viewRows(view), expected);
        EXPECT_FALSE(expected.empty());
        // Taking the side's cells lists the same, rows holding what was
        // stored rather than as wide as the table.
        RowStore taken;
        storeTable(taken, 1, 4, {{"r1c0"}, {"r2c0", "r2c1"}, {}, {"r4c0", "", "r4c2"}});
        storeTable(taken, 1, 7, seven);
        ListViewData takenView;
        ASSERT_TRUE(ColumnListing::take(taken.side(1), index, t.table, takenView).ok());
        EXPECT_EQ(viewRows(takenView), expected);
        // Past the table's columns too: a row holds none of its stored cells there.
        for (int i = 1; i <= view.itemCount(); ++i) {
            const int past = view.columnHeaderCount() + 1;
            EXPECT_EQ(takenView.cell(i, past), view.cell(i, past)) << i;
        }
        EXPECT_EQ(taken.mDicColumns1.size(), 0u);
    }
}

TEST(ColumnListing, AnnouncesOneChangeAndRefusesAMissingTable) {
    RowStore store;
    storeTable(store, 1, 1, test::namedCells('A', 20, 4));
    ListViewData view;
    CountingObserver observer;
    view.setObserver(&observer);
    ASSERT_TRUE(ColumnListing::list(store, 1, 0, 1, view).ok());
    EXPECT_EQ(observer.aboutToChange, 1);
    EXPECT_EQ(observer.changed, 1);

    auto missing = ColumnListing::list(store, 1, 1, 2, view);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(view.itemCount(), 0);
    EXPECT_EQ(view.columnHeaderCount(), 0);
    EXPECT_FALSE(ColumnListing::list(store, 2, -1, 1, view).ok());

    // One long last row widens every row of the listing: refused, not listed.
    Rows wide(1000, std::vector<std::string>{"r"});
    wide.back().assign(20001, "c");
    storeTable(store, 2, 1, wide);
    auto tooMany = ColumnListing::list(store, 2, 0, 1, view);
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error(),
              "Table 1 has 1000 rows and 20001 columns, 20001000 cells to list, more than the "
              "20000000 cells a table may have to be listed");
    EXPECT_EQ(view.itemCount(), 0);
    EXPECT_EQ(view.columnHeaderCount(), 0);
    view.setObserver(nullptr);
}

}  // namespace
}  // namespace korvelin
