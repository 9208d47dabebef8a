/*
 * Keeps a list view's headers and items, with each item's texts stored as a contiguous range of
 * one CellTexts. Every call that changes content opens a Change, so the observer hears
 * about-to-change and changed once per call. Between beginUpdate and endUpdate it hears them once
 * in all, because the depth counter announces only at its outer ends. Positions are checked
 * against the counts and throw std::out_of_range. A cell beyond an item's range reads as empty,
 * and setSubItem widens the range on demand.
 */
#include "base/ListViewData.h"

#include <stdexcept>

namespace korvelin {

// Announces one change unless it is part of an open update.
class ListViewData::Change {
public:
    explicit Change(ListViewData& data) : data_(data) { data_.beginUpdate(); }
    ~Change() { data_.endUpdate(); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

private:
    ListViewData& data_;
};

void ListViewData::beginUpdate() {
    if (updateDepth_++ == 0 && observer_) observer_->listAboutToChange();
}

void ListViewData::endUpdate() {
    // The depth check makes an unmatched endUpdate do nothing rather than drive the count below
    // zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && observer_) observer_->listChanged();
}

void ListViewData::clearColumnHeaders() {
    Change change(*this);
    headers_.clear();
}

void ListViewData::addColumnHeader(std::string_view caption) {
    Change change(*this);
    headers_.emplace_back(caption);
}

const std::string& ListViewData::columnHeader(int position) const {
    if (position < 1 || position > columnHeaderCount()) {
        throw std::out_of_range("Index out of bounds: column header " + std::to_string(position));
    }
    return headers_[static_cast<std::size_t>(position - 1)];
}

void ListViewData::setColumnHeader(int position, std::string_view caption) {
    if (position < 1 || position > columnHeaderCount()) {
        throw std::out_of_range("Index out of bounds: column header " + std::to_string(position));
    }
    // The check comes before the Change, so a bad position throws without announcing anything.
    Change change(*this);
    headers_[static_cast<std::size_t>(position - 1)] = caption;
}

void ListViewData::setHeaderRowCount(int rows) {
    Change change(*this);
    // Clamped to 0 … itemCount(): with 5 items, 9 becomes 5 and −1 becomes 0.
    headerRows_ = rows < 0 ? 0 : (rows > itemCount() ? itemCount() : rows);
}

void ListViewData::clearItems() {
    Change change(*this);
    headerRows_ = 0;
    rows_.clear();
    cells_.clear();
    rows_.shrink_to_fit();
}

int ListViewData::addItem(std::string_view text) {
    Change change(*this);
    // The new row starts at the current end of the cells and spans one position, its text.
    rows_.push_back({static_cast<std::uint32_t>(cells_.size()), 1});
    cells_.append(text);
    return itemCount();
}

int ListViewData::addStoredItem(const TextArena::Id* texts, std::size_t count) {
    Change change(*this);
    rows_.push_back({static_cast<std::uint32_t>(cells_.size()), static_cast<std::uint32_t>(count)});
    for (std::size_t i = 0; i < count; ++i) cells_.appendStored(texts[i]);
    return itemCount();
}

bool ListViewData::takeItems(CellTexts&& cells, std::vector<CellTexts::Range>&& items) {
    if (!rows_.empty()) return false;
    for (const Row& r : items) {
        // Widened to size_t, so first + count cannot wrap in 32 bits before the comparison.
        if (std::size_t{r.first} + r.count > cells.size()) return false;
    }
    Change change(*this);
    cells_ = std::move(cells);
    rows_ = std::move(items);
    return true;
}

const ListViewData::Row& ListViewData::row(int position) const {
    if (position < 1 || position > itemCount()) {
        throw std::out_of_range("Index out of bounds: list item " + std::to_string(position));
    }
    return rows_[static_cast<std::size_t>(position - 1)];
}

std::string_view ListViewData::itemText(int position) const {
    const Row& r = row(position);
    return r.count > 0 ? cells_[r.first] : std::string_view{};
}

std::string_view ListViewData::subItem(int position, int k) const {
    const Row& r = row(position);
    if (k < 1) throw std::out_of_range("Invalid sub-item index " + std::to_string(k));
    // Sub-item k sits at offset k of the row's range: with count 3, k = 2 reads cells_[first + 2]
    // and k = 3 reads "".
    return static_cast<std::uint32_t>(k) < r.count ? cells_[r.first + static_cast<std::uint32_t>(k)]
                                                   : std::string_view{};
}

std::string_view ListViewData::cell(int position, int column) const {
    return column == 1 ? itemText(position) : subItem(position, column - 1);
}

void ListViewData::setSubItem(int position, int k, std::string_view text) {
    row(position);  // validates the position
    if (k < 1) throw std::out_of_range("Invalid sub-item index " + std::to_string(k));
    Change change(*this);
    Row& r = rows_[static_cast<std::size_t>(position - 1)];
    const auto index = static_cast<std::uint32_t>(k);
    // The item before may hold the same text in this column: a rowspan.
    std::size_t above = CellTexts::kNone;
    if (position >= 2) {
        const Row& before = rows_[static_cast<std::size_t>(position - 2)];
        // The cell of the item before is offered for reuse only if that item reaches this column.
        if (index < before.count) above = before.first + index;
    }
    if (index < r.count) {
        cells_.set(r.first + index, text, above);
        return;
    }
    // New cells go at the end of storage, so a row that does not end there is first copied to the
    // end to keep its range contiguous. Its old positions stay in place, unreferenced.
    if (r.first + r.count != cells_.size()) {
        // Not the last row in storage: move its cells to the end so they stay contiguous.
        const auto moved = static_cast<std::uint32_t>(cells_.size());
        for (std::uint32_t i = 0; i < r.count; ++i) cells_.appendCopyOf(r.first + i);
        r.first = moved;
    }
    // Pads the gap with empty texts: with count 2 and k = 4, this appends empty positions at
    // offsets 2 and 3, then the text at 4, making count 5.
    cells_.append({}, index - r.count);
    cells_.append(text, 1, above);
    r.count = index + 1;
}

}  // namespace korvelin
