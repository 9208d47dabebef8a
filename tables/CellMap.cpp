/*
 * Keeps cell texts in a CellTexts store, indexed by one position range per row rather than one key
 * per cell. Added cells pass nextIndexed, which keeps each row's cells contiguous. Taken tables
 * use the row starts that takeCells moves in instead. Every reader resolves through rowRange, and
 * string keys are parsed back to numbers first.
 */
#include "tables/CellMap.h"

#include <algorithm>
#include <charconv>

namespace korvelin {
namespace {

// Reads a plain decimal without sign or leading zeros; advances `text`.
bool readNumber(std::string_view& text, int& value) {
    // Counts the leading digits first so that from_chars sees only them. "0" alone is accepted,
    // "07" is refused, and a run too long for int fails with an error.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || (digits > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    if (error != std::errc{} || end != text.data() + digits) return false;
    text.remove_prefix(digits);
    return true;
}

bool skip(std::string_view& text, std::string_view literal) {
    if (text.substr(0, literal.size()) != literal) return false;
    text.remove_prefix(literal.size());
    return true;
}

// Splits a key "Table N_Row M_K" into its numbers.
bool parseKey(std::string_view key, int& table, int& row, int& cell) {
    // Each step consumes its part, and key.empty() rejects trailing text. "Table 12_Row 3_10"
    // gives 12, 3 and 10, while "Table 12_Row 0_1" fails on row ≥ 1.
    return skip(key, "Table ") && readNumber(key, table) && table >= 1 && skip(key, "_Row ") &&
           readNumber(key, row) && row >= 1 && skip(key, "_") && readNumber(key, cell) &&
           key.empty();
}

}  // namespace

CellTexts::Range CellMap::rowRange(int table, int row) const {
    if (row < 1) return {};
    if (taken(table)) {
        const Taken& t = taken_[static_cast<std::size_t>(table - 1)];
        if (static_cast<std::uint32_t>(row) > t.rows) return {};
        const std::size_t at = t.first + static_cast<std::size_t>(row - 1);
        // A row ends where the next taken row starts, or at takenCells_ for the last row. For a
        // table with first 5, row 2 runs from starts[6] up to starts[7].
        const std::size_t end = at + 1 < takenStarts_.size() ? takenStarts_[at + 1] : takenCells_;
        return {takenStarts_[at], static_cast<std::uint32_t>(end - takenStarts_[at])};
    }
    if (table < 1 || static_cast<std::size_t>(table) > tables_.size()) return {};
    const auto& rows = tables_[static_cast<std::size_t>(table - 1)];
    if (static_cast<std::size_t>(row) > rows.size()) return {};
    return rows[static_cast<std::size_t>(row - 1)];
}

CellMap::RowCells* CellMap::nextIndexed(int table, int row, int cell, std::size_t& above) {
    if (table < 1 || row < 1 || cell < 0 || cells_.size() >= CellTexts::kMaxPositions ||
        taken(table)) {
        return nullptr;
    }
    if (static_cast<std::size_t>(table) > tables_.size())
        tables_.resize(static_cast<std::size_t>(table));
    auto& rows = tables_[static_cast<std::size_t>(table - 1)];
    if (static_cast<std::size_t>(row) > rows.size()) rows.resize(static_cast<std::size_t>(row));
    auto& r = rows[static_cast<std::size_t>(row - 1)];
    const auto next = static_cast<std::uint32_t>(cells_.size());
    // An empty row opens at the store's end on cell 0. Otherwise the cell must equal the row's
    // count, and the row must end at the store's end. If row 1 holds 0–2 and row 2's cell 0 then
    // goes to 3, row 1's cell 3 is refused because 0 + 3 ≠ 4.
    if (r.count == 0 && cell == 0) {
        r.first = next;
    } else if (r.count == 0 || static_cast<std::uint32_t>(cell) != r.count ||
               r.first + r.count != next) {
        return nullptr;  // present, or not the next cell of the row most recently added to
    }
    // The cell above, in the row before, may hold the same text: a rowspan.
    above = CellTexts::kNone;
    // For row 3 cell 1, with row 2 at first 10 and count 2, above is 11. A shorter row above
    // leaves kNone.
    if (row >= 2) {
        const RowCells& before = rows[static_cast<std::size_t>(row - 2)];
        if (static_cast<std::uint32_t>(cell) < before.count)
            above = before.first + static_cast<std::uint32_t>(cell);
    }
    return &r;
}

bool CellMap::shareTexts(const std::shared_ptr<TextArena>& arena) {
    return cells_.share(arena);
}

bool CellMap::takeCells(const std::shared_ptr<TextArena>& arena, TextArena::IdList&& ids,
                        TextArena::PlaceList&& rowStarts, const std::vector<TakenTable>& tables) {
    if (size_ != 0 || cells_.size() != 0 || ids.size() > CellTexts::kMaxPositions ||
        !shareTexts(arena))
        return false;
    for (const TakenTable& table : tables) {
        // Every table must fit within rowStarts before any cell is taken: 3 rows from firstRow 5
        // need at least 8 starts.
        if (table.number < 1 || table.rows < 0 ||
            table.firstRow + static_cast<std::size_t>(table.rows) > rowStarts.size())
            return false;
    }
    // The sizes are read here because the move below empties ids.
    size_ = takenCells_ = ids.size();
    cells_.take(std::move(ids));
    takenStarts_ = std::move(rowStarts);
    for (const TakenTable& table : tables) {
        if (static_cast<std::size_t>(table.number) > taken_.size())
            taken_.resize(static_cast<std::size_t>(table.number));
        // A table given with 0 rows is recorded, but taken() stays false for it, so add() still
        // accepts its cells.
        taken_[static_cast<std::size_t>(table.number - 1)] = {
            table.firstRow, static_cast<std::uint32_t>(table.rows)};
    }
    return true;
}

CellTexts CellMap::takeTexts() {
    CellTexts texts = std::move(cells_);
    clear();
    return texts;
}

bool CellMap::add(int table, int row, int cell, TextArena::Id text) {
    std::size_t above = CellTexts::kNone;
    RowCells* r = nextIndexed(table, row, cell, above);
    if (r == nullptr) return false;
    cells_.appendStored(text);
    ++r->count;
    ++size_;
    return true;
}

bool CellMap::add(int table, int row, int cell, std::string_view text) {
    std::size_t above = CellTexts::kNone;
    RowCells* r = nextIndexed(table, row, cell, above);
    if (r == nullptr) return false;
    // Unlike the id form, this one passes the position of the cell above on to the store along
    // with the text.
    cells_.append(text, 1, above);
    ++r->count;
    ++size_;
    return true;
}

std::string_view CellMap::lookup(int table, int row, int cell) const {
    const RowCells r = rowRange(table, row);
    // An unknown table or row gives count 0, so this also returns "".
    if (cell < 0 || static_cast<std::uint32_t>(cell) >= r.count) return {};
    return cells_[r.first + static_cast<std::uint32_t>(cell)];
}

void CellMap::storedIds(int table, int row, TextArena::Id* ids, std::size_t count) const {
    const RowCells r = rowRange(table, row);
    // For a row of 2 cells and count 5, ids 0–1 come from the store and ids 2–4 are set to kEmpty.
    const std::size_t held = std::min<std::size_t>(r.count, count);
    for (std::size_t c = 0; c < held; ++c) ids[c] = cells_.idAt(r.first + c);
    std::fill(ids + held, ids + count, TextArena::kEmpty);
}

std::string_view CellMap::lookup(std::string_view k) const {
    int table = 0, row = 0, cell = 0;
    return parseKey(k, table, row, cell) ? lookup(table, row, cell) : std::string_view{};
}

bool CellMap::contains(std::string_view k) const {
    int table = 0, row = 0, cell = 0;
    if (!parseKey(k, table, row, cell)) return false;
    // parseKey only yields cell ≥ 0, so this unsigned comparison is just the bound check.
    return static_cast<std::uint32_t>(cell) < rowRange(table, row).count;
}

void CellMap::setHeaderRows(int table, int rows) {
    // headerRows_ stays sorted by table number, so lower_bound finds the table's place. A count of
    // rows ≤ 0 erases the mark, and a new positive count is inserted in order.
    const auto at =
        std::lower_bound(headerRows_.begin(), headerRows_.end(), std::pair<int, int>{table, 0},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (at != headerRows_.end() && at->first == table) {
        if (rows > 0) {
            at->second = rows;
        } else {
            headerRows_.erase(at);
        }
    } else if (rows > 0) {
        headerRows_.insert(at, {table, rows});
    }
}

int CellMap::headerRows(int table) const {
    const auto at =
        std::lower_bound(headerRows_.begin(), headerRows_.end(), std::pair<int, int>{table, 0},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return at != headerRows_.end() && at->first == table ? at->second : 0;
}

int CellMap::cellCount(int table, int row) const {
    return static_cast<int>(rowRange(table, row).count);
}

// Resets every field to a fresh map's value, including the taken tables and the header marks.
void CellMap::clear() {
    *this = CellMap();
}

}  // namespace korvelin
