#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/ListViewData.h"
#include "base/Result.h"
#include "tables/RowStore.h"

namespace korvelin {

// Lists a chosen stored table of one side in that side's list view: columns
// headed "Column 1" … "Column n", where n is the table's column count (each
// "Column c · text" when the table's first row is a header row of th cells
// and its cell c has a text), and
// one item per row in row order holding exactly the row's first n cells (a
// cell the row lacks is ""). Column c shows the cell with index c − 1. With
// n = 0 the view stays empty even when the table has rows.
//
// This is what choosing an entry of a side's "Table Name:" list does; the
// page fills its "Common Column:" list with the returned entries and leaves
// nothing selected there, so a new choice of table always asks for a new
// choice of common column.
class ColumnListing {
public:
    // `side` is 1 or 2. `listIndex` counts from 0 and names the stored table at position
    // listIndex + 1 of the side; `tableName` is that table's entry in the
    // table list ("Table N"), which the cell keys are built from. The view is
    // rebuilt inside one update, so an observing table model resets once.
    // Returns "Column 1" … "Column n", plain. A list index with no stored
    // table, or a table of more than kMaxCells rows × columns, leaves the view
    // empty and comes back as an error.
    static Result<std::vector<std::string>> list(const RowStore& store, int side, int listIndex,
                                                 std::string_view tableName, ListViewData& view);
    static Result<std::vector<std::string>> list(const RowStore::ConstSide& side, int listIndex,
                                                 std::string_view tableName, ListViewData& view);

    // "Column c".
    static std::string columnCaption(int column);

    // The view holds a text for every row and column, missing cells
    // included, so the column count of one long last row is multiplied by
    // every row: 20,000 one-cell rows ending in a row of 20,000 cells would
    // list 400 million texts, tens of gigabytes.
    static constexpr long long kMaxCells = 20'000'000;
};

}  // namespace korvelin
