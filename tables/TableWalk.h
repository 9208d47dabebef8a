#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/HtmlDocument.h"
#include "base/Result.h"
#include "base/TextPool.h"
#include "tables/RowStore.h"

namespace korvelin {

// Every table, row and data cell of a document, gathered in one pass over its
// elements (linear in the document plus what it yields).
//
// A table's rows are all tr elements inside it at any depth, so the rows of a
// nested table are rows of every enclosing table too, right after the outer
// row that holds them; a row's data cells are all td elements inside it at
// any depth; th cells are not data cells. Tables are numbered in document
// order, tables without rows included; a table without rows is not stored.
// The column count of a stored table is the data-cell count of its last row.
class TableWalk {
public:
    struct StoredTable {
        int number = 0;
        int rows = 0;
        std::int32_t columns = 0;
        std::size_t firstCell = 0;  // range in the walk's cells, in key order
        std::size_t cellCount = 0;
    };
    struct Cell {
        std::uint32_t row;   // row number, from 1
        std::uint32_t text;  // index into the texts
    };

    // Walks `document`. Fails when the document could not be loaded, or when
    // its tables would store more cells or text than its limits allow.
    static Result<TableWalk> collect(const HtmlDocument& document);

    const std::vector<StoredTable>& tables() const { return tables_; }
    std::size_t cellCount() const { return cells_.size(); }
    // The data cells of a stored table, grouped by row in row order and in
    // cell order within a row.
    const Cell* cellsOf(const StoredTable& table) const { return cells_.data() + table.firstCell; }
    std::string_view text(const Cell& cell) const { return texts_[cell.text]; }

    // Adds a stored table's cells to the map under "Table N_Row M_K".
    void addCells(const StoredTable& table, CellMap& cells) const;
    // Fills one side of a store without any page around it: cells, row list
    // texts and column counts of every stored table, in order.
    void storeInto(RowStore::Side side) const;

private:
    friend class TableWalkVisitor;
    std::vector<StoredTable> tables_;
    std::vector<Cell> cells_;
    TextPool pool_;
    std::vector<std::string_view> texts_;
};

}  // namespace korvelin
