#include "tables/CellMap.h"

#include <algorithm>
#include <charconv>

namespace korvelin {
namespace {

// Reads a plain decimal without sign or leading zeros; advances `text`.
bool readNumber(std::string_view& text, int& value) {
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
    return skip(key, "Table ") && readNumber(key, table) && table >= 1 && skip(key, "_Row ") &&
           readNumber(key, row) && row >= 1 && skip(key, "_") && readNumber(key, cell) &&
           key.empty();
}

}  // namespace

const CellMap::RowCells* CellMap::rowCells(int table, int row) const {
    if (table < 1 || row < 1 || static_cast<std::size_t>(table) > tables_.size()) return nullptr;
    const auto& rows = tables_[static_cast<std::size_t>(table - 1)];
    if (static_cast<std::size_t>(row) > rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(row - 1)];
}

CellMap::RowCells* CellMap::nextIndexed(int table, int row, int cell, std::size_t& above) {
    if (table < 1 || row < 1 || cell < 0 || cells_.size() >= CellTexts::kMaxPositions) {
        return nullptr;
    }
    if (static_cast<std::size_t>(table) > tables_.size())
        tables_.resize(static_cast<std::size_t>(table));
    auto& rows = tables_[static_cast<std::size_t>(table - 1)];
    if (static_cast<std::size_t>(row) > rows.size()) rows.resize(static_cast<std::size_t>(row));
    auto& r = rows[static_cast<std::size_t>(row - 1)];
    const auto next = static_cast<std::uint32_t>(cells_.size());
    if (r.count == 0 && cell == 0) {
        r.first = next;
    } else if (r.count == 0 || static_cast<std::uint32_t>(cell) != r.count ||
               r.first + r.count != next) {
        return nullptr;  // present, or not the next cell of the row most recently added to
    }
    // The cell above, in the row before, may hold the same text: a rowspan.
    above = CellTexts::kNone;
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

bool CellMap::takeCells(const std::shared_ptr<TextArena>& arena, TextArena::IdList&& ids) {
    if (size_ != 0 || cells_.size() != 0 || ids.size() > CellTexts::kMaxPositions ||
        !shareTexts(arena))
        return false;
    cells_.take(std::move(ids));
    taken_ = 0;
    return true;
}

void CellMap::addTakenRow(int table, int row, std::uint32_t count) {
    if (static_cast<std::size_t>(table) > tables_.size())
        tables_.resize(static_cast<std::size_t>(table));
    auto& rows = tables_[static_cast<std::size_t>(table - 1)];
    if (static_cast<std::size_t>(row) > rows.size()) rows.resize(static_cast<std::size_t>(row));
    rows[static_cast<std::size_t>(row - 1)] = {static_cast<std::uint32_t>(taken_), count};
    taken_ += count;
    size_ += count;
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
    cells_.append(text, 1, above);
    ++r->count;
    ++size_;
    return true;
}

std::string_view CellMap::lookup(int table, int row, int cell) const {
    const RowCells* r = rowCells(table, row);
    if (r == nullptr || cell < 0 || static_cast<std::uint32_t>(cell) >= r->count) return {};
    return cells_[r->first + static_cast<std::uint32_t>(cell)];
}

void CellMap::storedIds(int table, int row, TextArena::Id* ids, std::size_t count) const {
    const RowCells* r = rowCells(table, row);
    const std::size_t held = r ? std::min<std::size_t>(r->count, count) : 0;
    for (std::size_t c = 0; c < held; ++c) ids[c] = cells_.idAt(r->first + c);
    std::fill(ids + held, ids + count, TextArena::kEmpty);
}

std::string_view CellMap::lookup(std::string_view k) const {
    int table = 0, row = 0, cell = 0;
    return parseKey(k, table, row, cell) ? lookup(table, row, cell) : std::string_view{};
}

bool CellMap::contains(std::string_view k) const {
    int table = 0, row = 0, cell = 0;
    if (!parseKey(k, table, row, cell)) return false;
    const RowCells* r = rowCells(table, row);
    return r && static_cast<std::uint32_t>(cell) < r->count;
}

void CellMap::setHeaderRows(int table, int rows) {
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
    const RowCells* r = rowCells(table, row);
    return r ? static_cast<int>(r->count) : 0;
}

void CellMap::clear() {
    *this = CellMap();
}

}  // namespace korvelin
