#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/CellTexts.h"

namespace korvelin {

// What a report-style list view holds: column headers and items, each item
// with its text (column 1) and sub-items (sub-item k shows under header
// k + 1). Positions count from 1. This is plain data with no GUI in it, so
// the column listing and the join work on it without any window; the GUI's
// list view shows it through a table model that observes it.
class ListViewData {
public:
    // Told before and after the content changes. Changes made between
    // beginUpdate() and endUpdate() are announced once, as one change.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void listAboutToChange() = 0;
        virtual void listChanged() = 0;
    };

    ListViewData() = default;
    ListViewData(const ListViewData&) = delete;
    ListViewData& operator=(const ListViewData&) = delete;

    void setObserver(Observer* observer) { observer_ = observer; }
    void beginUpdate();
    void endUpdate();

    // Column headers.
    void clearColumnHeaders();
    void addColumnHeader(std::string_view caption);
    int columnHeaderCount() const { return static_cast<int>(headers_.size()); }
    const std::string& columnHeader(int position) const;           // throws std::out_of_range
    void setColumnHeader(int position, std::string_view caption);  // throws std::out_of_range

    // Items.
    void clearItems();
    int addItem(std::string_view text);  // returns the new item's position
    // Has the items hold their texts in `arena`, which the caller filled,
    // rather than copies of them: possible while there are no items.
    bool shareTexts(const std::shared_ptr<TextArena>& arena) { return cells_.share(arena); }
    // Adds an item of `count` (≥ 1) texts of the arena shared: its text,
    // then its sub-items. Returns its position.
    int addStoredItem(const TextArena::Id* texts, std::size_t count);
    // Takes `cells` as the items' texts, item k's being the positions
    // items[k − 1] names (its text, then its sub-items; an item of none
    // shows "" throughout): possible while there are no items, and when
    // every range lies within the cells.
    bool takeItems(CellTexts&& cells, std::vector<CellTexts::Range>&& items);
    int itemCount() const { return static_cast<int>(rows_.size()); }
    std::string_view itemText(int position) const;        // throws std::out_of_range
    std::string_view subItem(int position, int k) const;  // "" when never set; k ≥ 1
    void setSubItem(int position, int k, std::string_view text);
    // Column c of an item (c from 1): the text for c = 1, else sub-item c − 1.
    std::string_view cell(int position, int column) const;

    // The first items that hold the table's column names rather than data
    // (0 … itemCount()); clearing the items clears it.
    void setHeaderRowCount(int rows);
    int headerRowCount() const { return headerRows_; }
    int dataRowCount() const { return itemCount() - headerRows_; }

private:
    using Row = CellTexts::Range;
    class Change;
    const Row& row(int position) const;

    Observer* observer_ = nullptr;
    int updateDepth_ = 0;
    int headerRows_ = 0;
    std::vector<std::string> headers_;
    std::vector<Row> rows_;
    CellTexts cells_;
};

}  // namespace korvelin
