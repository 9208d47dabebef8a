#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ListViewData.h"
#include "base/Result.h"
#include "tables/RowStore.h"

namespace korvelin {

// Lists a chosen stored table of one side in that side's list view: columns
// headed "Column 1" … "Column n", where n is the table's column count, and
// one item per row in row order holding exactly the row's first n cells (a
// cell the row lacks is ""). Column c shows the cell with index c − 1. With
// n = 0 the view stays empty even when the table has rows.
//
// The table's header rows, as the reader found them, stay the view's first
// items and are marked as its header rows; a column they name is headed
// "Column c · name" (ColumnNames), in the view and in the common-column list.
//
// This is what choosing an entry of a side's "Table Name:" list does; the
// page fills its "Common Column:" list with the returned entries and leaves
// nothing selected there, so a new choice of table always asks for a new
// choice of common column.
class ColumnListing {
public:
    // `side` is 1 or 2. `listIndex` counts from 0 and names the stored table at position
    // listIndex + 1 of the side; `table` is that table's number N (its entry in the
    // table list is "Table N"), which its cells are stored under. The view is
    // rebuilt inside one update, so an observing table model resets once.
    // Returns the columns' captions for the common-column list. A list index with no stored
    // table, or a table of more than kMaxCells rows × columns, leaves the view
    // empty and comes back as an error.
    static Result<std::vector<std::string>> list(const RowStore& store, int side, int listIndex,
                                                 int table, ListViewData& view);
    static Result<std::vector<std::string>> list(const RowStore::ConstSide& side, int listIndex,
                                                 int table, ListViewData& view);
    // The same listing for a caller done with the side's other tables: the
    // view takes the side's cells instead of a copy of the table's, and the
    // side holds no cells afterwards, whatever came back. Rows are held as
    // the side stored them, reading as list() lists them: a copy of a
    // table of millions of rows, made while both files' cells are held,
    // was the peak memory of a join.
    static Result<std::vector<std::string>> take(const RowStore::Side& side, int listIndex,
                                                 int table, ListViewData& view);

    // "Column c".
    static std::string columnCaption(int column);

    // Marks the view's first `rows` items as its header rows (the user's
    // "First row holds column names"), heads its columns with the names they
    // give, and returns those captions for the common-column list.
    static std::vector<std::string> setHeaderRows(ListViewData& view, int rows);
    // The view's column captions, as the common-column list offers them.
    static std::vector<std::string> captions(const ListViewData& view);

    // The view holds a text for every row and column, missing cells
    // included, so the column count of one long last row is multiplied by
    // every row: 20,000 one-cell rows ending in a row of 20,000 cells would
    // list 400 million texts, tens of gigabytes.
    static constexpr long long kMaxCells = 20'000'000;
    // The most texts the listing of a table of `rows` rows may hold: kMaxCells,
    // or twice the cells the table stores, whichever is more. A table whose
    // rows are about as wide as its widest lists about what it stores,
    // however large the file, while one wide row under many narrow ones is
    // refused.
    static long long listable(const CellMap& cells, int table, int rows);

private:
    static Result<std::pair<int, int>> headed(const RowStore::ConstSide& side, int listIndex,
                                              int table, ListViewData& view);
};

}  // namespace korvelin
