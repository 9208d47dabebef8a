#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/CellTexts.h"

namespace korvelin {

// Map from a cell's numbers (table, row, cell index) to its text. Cells are
// added as the reader finds them: row by row, each row's cells in order from
// 0, so they are held in a compact index rather than one hashed key per
// cell. Rows may come in any order, but once another row has been added to,
// a row takes no further cells.
//
// The store shows each cell under its key "Table 12_Row 3_10" (letter case
// counts), and can be read by that key too; nothing inside builds keys to
// read it.
class CellMap {
public:
    CellMap() = default;
    CellMap(CellMap&&) noexcept = default;
    CellMap& operator=(CellMap&&) noexcept = default;

    // Adds a cell (table, row ≥ 1; cell ≥ 0); false, and nothing changes,
    // when it is present or does not come next in its row.
    bool add(int table, int row, int cell, std::string_view text);
    // Has the map hold its cell texts in `arena`, which whoever read them
    // filled, instead of copies: possible while the map holds no text yet.
    // Then add() takes ids of that arena's texts.
    bool shareTexts(const std::shared_ptr<TextArena>& arena);
    bool add(int table, int row, int cell, TextArena::Id text);
    // A table whose cells are taken: its rows are rows firstRow …
    // firstRow + rows − 1 of those taken.
    struct TakenTable {
        int number;
        int rows;
        std::size_t firstRow;
    };
    // Takes over `ids`, texts of `arena` laid out row after row, as the
    // cells of `tables`' rows, and `rowStarts`, where each of those rows
    // starts among them (each row ending where the next starts): possible
    // while the map holds nothing, and then both are moved from. The
    // starts are the map's index of those rows as they are, at four bytes
    // a row. Rows of the tables taken take no further cells.
    bool takeCells(const std::shared_ptr<TextArena>& arena, TextArena::IdList&& ids,
                   TextArena::PlaceList&& rowStarts, const std::vector<TakenTable>& tables);
    // Hands over the texts of its cells, in the positions rowRange() gives,
    // and is left empty: a caller done with all but one table takes them
    // rather than copy that table's cells.
    CellTexts takeTexts();

    // The cell's text, or "" when it was never added.
    std::string_view lookup(int table, int row, int cell) const;
    // The arena the map holds its cells' texts in, and the ids there of the
    // texts of a row's cells 0 … count − 1: "" (TextArena::kEmpty) for a
    // cell never added.
    const std::shared_ptr<TextArena>& texts() const { return cells_.arena(); }
    void storedIds(int table, int row, TextArena::Id* ids, std::size_t count) const;
    // Where a row's cells 0 … count − 1 are among the texts' positions;
    // count 0 for a row without cells.
    CellTexts::Range rowRange(int table, int row) const;
    // The text under a cell key, or "" when no cell has that key; whether
    // one has. A key is exactly "Table N_Row M_K" in plain decimal without
    // leading zeros; no cell has any other text as its key.
    std::string_view lookup(std::string_view key) const;
    bool contains(std::string_view key) const;

    // How many of a table's first rows are header rows, whose texts name
    // its columns (0 when it has none). Beside the entries: marking a table
    // adds no key and changes no text.
    void setHeaderRows(int table, int rows);
    int headerRows(int table) const;

    // Number of cells 0, 1, … stored for a row.
    int cellCount(int table, int row) const;
    std::size_t size() const { return size_; }
    void clear();

private:
    using RowCells = CellTexts::Range;
    // The rows of a table whose cells were taken: rows first … first +
    // rows − 1 of the taken index.
    struct Taken {
        std::size_t first = 0;
        std::uint32_t rows = 0;
    };
    bool taken(int table) const {
        return table >= 1 && static_cast<std::size_t>(table) <= taken_.size() &&
               taken_[static_cast<std::size_t>(table - 1)].rows > 0;
    }
    // The record of the row whose next cell (table, row, cell) is, with the
    // position of the cell above it (or CellTexts::kNone); nullptr when the
    // cell does not come next in the index.
    RowCells* nextIndexed(int table, int row, int cell, std::size_t& above);

    CellTexts cells_;
    std::vector<std::vector<RowCells>> tables_;    // [table - 1][row - 1], as added
    std::vector<Taken> taken_;                     // [table - 1]
    TextArena::PlaceList takenStarts_;             // where each row taken starts
    std::size_t takenCells_ = 0;                   // where the last one ends
    std::vector<std::pair<int, int>> headerRows_;  // (table number, rows), ascending
    std::size_t size_ = 0;
};

}  // namespace korvelin
