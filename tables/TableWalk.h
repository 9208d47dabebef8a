#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/TextArena.h"
#include "html/HtmlDocument.h"
#include "tables/RowStore.h"

namespace korvelin {

// Every table, row and cell of a document, gathered in one pass over its
// elements (linear in the document plus what it yields).
//
// A table's rows are all tr elements inside it at any depth, so the rows of a
// nested table are rows of every enclosing table too, right after the outer
// row that holds them. A row's cells are all td and th elements inside it at
// any depth, laid out as a browser lays them out: a cell of the row itself
// fills as many positions as its colspan says, and as many rows of its row
// group as its rowspan says (0: to the group's end); each cell goes to the
// first position no span from above takes. A cell of a nested table takes
// one position, and a nested table's rows neither take nor give spans in the
// tables around it: listed there, such a row holds each of its cells at one
// position, its spans being its own table's. Tables are numbered in document
// order, tables without rows included; a table without rows is not stored.
// A stored table is as wide as its widest row (its column count), and every
// row is completed to that width with empty texts, so position K of every
// row is column K + 1.
class TableWalk {
public:
    struct StoredTable {
        int number = 0;
        int rows = 0;
        std::int32_t columns = 0;
        // Its header rows, whose texts name its columns: the rows of its first
        // thead when that comes before any other row of its own, else its
        // first row when that holds th cells only. Rows of nested tables
        // never count.
        int headerRows = 0;
        // What names it for a reader: its own first caption's text, or else
        // its id attribute; "" when it has neither.
        std::string label;
        std::size_t firstCell = 0;  // range in the walk's cells, in key order
        std::size_t cellCount = 0;
        std::size_t firstRow = 0;  // its row 1 in the walk's list of rows
    };
    struct Cell {
        std::uint32_t row;  // row number, from 1
        TextArena::Id text;
    };

    // Walks `document`. Fails when the document could not be loaded, or when
    // its tables would store more cells or text than its limits allow (every
    // position a spanned cell fills counts). The tables the document streamed
    // as it was read (see streamTables) are taken as they were received.
    static Result<TableWalk> collect(const HtmlDocument& document);
    // Has documents created with `limits` hand their tables to a walk as the
    // compact builder reads them, row by row: their trees then never hold
    // more than a row of a plain table. Only one collect() a document.
    static void streamTables(HtmlLimits& limits);

    const std::vector<StoredTable>& tables() const { return tables_; }
    std::size_t cellCount() const { return ids_.size(); }
    // The cells of a stored table, grouped by row in row order and in
    // position order within a row. A row's positions past its last cell
    // are not stored: they read as empty texts.
    std::vector<Cell> cellsOf(const StoredTable& table) const;
    std::string_view text(const Cell& cell) const { return (*arena_)[cell.text]; }

    // Adds a stored table's cells to the map under "Table N_Row M_K", and
    // its count of header rows. A map that holds no text yet shares the
    // walk's texts rather than copying them.
    void addCells(const StoredTable& table, CellMap& cells) const;
    // Fills one side of a store without any page around it: cells, row list
    // texts and column counts of every stored table, in order.
    void storeInto(RowStore::Side side) const;
    // The same, for the walk's last use: it keeps its list of tables, and
    // hands its cells over.
    void moveInto(RowStore::Side side);

private:
    friend class TableWalkVisitor;
    friend class TableWalkStream;
    std::vector<StoredTable> tables_;
    // How many cells row `row` of the walk's list of rows holds.
    std::uint32_t rowCells(std::size_t row) const {
        const std::size_t end = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : ids_.size();
        return static_cast<std::uint32_t>(end - rowStarts_[row]);
    }

    TextArena::IdList ids_;           // the stored tables' cells, row after row
    TextArena::PlaceList rowStarts_;  // where each of their rows starts in ids_
    std::shared_ptr<TextArena> arena_ = std::make_shared<TextArena>();
};

}  // namespace korvelin
