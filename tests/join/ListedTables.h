#pragma once
// Helpers for the join tests: list views and row stores filled by hand.
#include <string>
#include <vector>

#include "base/ListViewData.h"
#include "tables/RowStore.h"

namespace korvelin::test {

using Rows = std::vector<std::vector<std::string>>;

// Fills `view` the way the column listing does: `columns` headers, and each
// row's cells as the item text and sub-items.
inline void fillView(ListViewData& view, int columns, const Rows& rows) {
    view.clearItems();
    view.clearColumnHeaders();
    for (int c = 1; c <= columns; ++c) view.addColumnHeader("Column " + std::to_string(c));
    for (const auto& row : rows) {
        const int item = view.addItem(row.empty() ? std::string() : row[0]);
        for (std::size_t k = 1; k < row.size(); ++k) {
            view.setSubItem(item, static_cast<int>(k), row[k]);
        }
    }
}

// A table of `rows` × `columns` cells whose texts name side, row and column,
// e.g. "A2.3" for row 2, column 3 of side A.
inline Rows namedCells(char side, int rows, int columns) {
    Rows result;
    for (int r = 1; r <= rows; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= columns; ++c) {
            row.push_back(std::string(1, side) + std::to_string(r) + "." + std::to_string(c));
        }
        result.push_back(row);
    }
    return result;
}

// Adds a stored table to one side of the store as the reader would: its
// cells under "Table N_Row M_K", its row list text and its column count
// (the last row's cell count).
inline void storeTable(RowStore& store, int side, int tableNumber, const Rows& rows) {
    auto s = store.side(side);
    for (std::size_t m = 0; m < rows.size(); ++m) {
        for (std::size_t k = 0; k < rows[m].size(); ++k) {
            s.cells.add(tableNumber, static_cast<int>(m + 1), static_cast<int>(k), rows[m][k]);
        }
    }
    s.rows.add(RowList::ofRows(static_cast<int>(rows.size())));
    s.columnCounts.add(rows.empty() ? 0 : static_cast<int>(rows.back().size()));
}

}  // namespace korvelin::test
