#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/CellTexts.h"
#include "base/TextPool.h"

namespace korvelin {

// Map from cell key to cell text. Keys are exact texts ("Table 12_Row 3_10";
// letter case counts). Keys of that form, added row by row in cell order as
// the reader does, are held in a compact index instead of one hashed string
// per cell; any other key still works through a plain map. Both interfaces
// see the same entries.
class CellMap {
public:
    CellMap() = default;
    CellMap(CellMap&&) noexcept = default;
    CellMap& operator=(CellMap&&) noexcept = default;

    // Adds an entry; false (and nothing changes) when the key is present.
    bool add(std::string_view key, std::string_view text);
    bool add(int table, int row, int cell, std::string_view text);
    // Has the map hold its cell texts in `arena`, which whoever read them
    // filled, instead of copies: possible while the map holds no text yet.
    // Then add() takes ids of that arena's texts.
    bool shareTexts(const std::shared_ptr<TextArena>& arena);
    bool add(int table, int row, int cell, TextArena::Id text);
    // Takes over `ids`, texts of `arena` laid out row after row, as the
    // cells of the rows addTakenRow() then names in that order: possible
    // while the map holds nothing.
    bool takeCells(const std::shared_ptr<TextArena>& arena, TextArena::IdList&& ids);
    // The next `count` of the cells taken are row `row` of table `table`;
    // rows are named in key order.
    void addTakenRow(int table, int row, std::uint32_t count);

    // The text under the key, or "" when the key was never added.
    std::string_view lookup(std::string_view key) const;
    std::string_view lookup(int table, int row, int cell) const;
    // The arena the map holds its cells' texts in, and the id there of a
    // cell's text: "" (TextArena::kEmpty) for a cell never added, none for a
    // text held elsewhere (a key outside the index).
    const std::shared_ptr<TextArena>& texts() const { return cells_.arena(); }
    std::optional<TextArena::Id> storedId(int table, int row, int cell) const;
    bool contains(std::string_view key) const;

    // How many of a table's first rows are header rows, whose texts name
    // its columns (0 when it has none). Beside the entries: marking a table
    // adds no key and changes no text.
    void setHeaderRows(int table, int rows);
    int headerRows(int table) const;

    // Number of cells 0, 1, … stored for a row in the compact index.
    int cellCount(int table, int row) const;
    std::size_t size() const { return size_; }
    void clear();

    static std::string key(int table, int row, int cell);
    // Splits a key of the exact form "Table N_Row M_K" (N, M ≥ 1, K ≥ 0,
    // plain decimal without leading zeros); false for any other text.
    static bool parseKey(std::string_view key, int& table, int& row, int& cell);

private:
    struct RowCells {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    const RowCells* rowCells(int table, int row) const;
    // The record of the row whose next cell (table, row, cell) is, with the
    // position of the cell above it (or CellTexts::kNone); nullptr when the
    // cell does not come next in the index.
    RowCells* nextIndexed(int table, int row, int cell, std::size_t& above);
    bool addIndexed(int table, int row, int cell, std::string_view text);

    TextPool pool_;  // texts of the keys outside the index
    CellTexts cells_;
    const TextArena* arena_ = nullptr;           // the one shared, if any
    std::size_t taken_ = 0;                      // cells taken that a row holds
    std::vector<std::vector<RowCells>> tables_;  // [table - 1][row - 1]
    std::unordered_map<std::string, std::string_view> other_;
    std::vector<std::pair<int, int>> headerRows_;  // (table number, rows), ascending
    std::size_t size_ = 0;
};

}  // namespace korvelin
