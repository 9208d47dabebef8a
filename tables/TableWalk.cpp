#include "tables/TableWalk.h"

#include <algorithm>

#include "html/InnerText.h"

namespace korvelin {

namespace {

struct TableState {
    int number = 0;
    int rows = 0;
    std::uint32_t lastSlot = 0;  // slot of the table's last row so far
};

// One row of one table: a tr counts as a row of every table around it.
struct RowSlot {
    std::uint32_t table;  // index into the tables, in number order
    std::uint32_t row;
    std::uint32_t cells = 0;
};

struct Record {
    std::uint32_t slot;
    std::uint32_t text;
};

}  // namespace

class TableWalkVisitor : public HtmlVisitor {
public:
    TableWalkVisitor(TableWalk& walk, const HtmlLimits& limits) : walk_(walk), limits_(limits) {}

    bool enter(HtmlElement element) override {
        // Whether an element hides its content is worked out once, on the
        // way in, and kept for the way out.
        const bool hides = InnerText::hidesContent(element);
        openHides_.push_back(hides);
        if (hides) ++hidden_;
        switch (element.kind()) {
            case HtmlElement::Kind::Table:
                openTables_.push_back(static_cast<std::uint32_t>(tables_.size()));
                tables_.push_back({static_cast<int>(tables_.size()) + 1, 0, 0});
                return true;
            case HtmlElement::Kind::Row:
                return enterRow();
            case HtmlElement::Kind::DataCell:
                return enterCell(element);
            default:
                return true;
        }
    }

    void leave(HtmlElement element) override {
        if (openHides_.back()) --hidden_;
        openHides_.pop_back();
        switch (element.kind()) {
            case HtmlElement::Kind::Table:
                openTables_.pop_back();
                break;
            case HtmlElement::Kind::Row:
                openSlots_.resize(rowStarts_.back());
                rowStarts_.pop_back();
                break;
            default:
                break;
        }
    }

    std::string failure;

    void finish() {
        // Rank the row slots by (table number, row number); a table's slots
        // were made in row order, so a counting pass over tables does it.
        std::vector<std::uint32_t> perTable(tables_.size() + 1, 0);
        for (const RowSlot& s : slots_) ++perTable[s.table + 1];
        for (std::size_t t = 1; t < perTable.size(); ++t) perTable[t] += perTable[t - 1];
        std::vector<std::uint32_t> rank(slots_.size());
        {
            std::vector<std::uint32_t> next(perTable.begin(), perTable.end() - 1);
            for (std::size_t s = 0; s < slots_.size(); ++s) rank[s] = next[slots_[s].table]++;
        }
        // Records in document order are in key order unless tables nest;
        // otherwise a stable counting sort by rank puts them there.
        bool sorted = true;
        for (std::size_t i = 1; i < records_.size() && sorted; ++i) {
            sorted = rank[records_[i - 1].slot] <= rank[records_[i].slot];
        }
        if (!sorted) {
            std::vector<std::uint32_t> start(slots_.size() + 1, 0);
            for (const Record& r : records_) ++start[rank[r.slot] + 1];
            for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
            std::vector<Record> ordered(records_.size());
            for (const Record& r : records_) ordered[start[rank[r.slot]]++] = r;
            records_.swap(ordered);
        }
        walk_.cells_.reserve(records_.size());
        std::size_t at = 0;
        for (std::size_t t = 0; t < tables_.size(); ++t) {
            const TableState& table = tables_[t];
            if (table.rows == 0) continue;
            TableWalk::StoredTable stored;
            stored.number = table.number;
            stored.rows = table.rows;
            stored.columns = static_cast<std::int32_t>(slots_[table.lastSlot].cells);
            stored.firstCell = walk_.cells_.size();
            while (at < records_.size() && slots_[records_[at].slot].table == t) {
                walk_.cells_.push_back({slots_[records_[at].slot].row, records_[at].text});
                ++at;
            }
            stored.cellCount = walk_.cells_.size() - stored.firstCell;
            walk_.tables_.push_back(stored);
        }
    }

private:
    bool enterRow() {
        rowStarts_.push_back(openSlots_.size());
        for (const std::uint32_t t : openTables_) {
            TableState& table = tables_[t];
            ++table.rows;
            table.lastSlot = static_cast<std::uint32_t>(slots_.size());
            openSlots_.push_back(table.lastSlot);
            slots_.push_back({t, static_cast<std::uint32_t>(table.rows), 0});
        }
        return true;
    }

    bool enterCell(HtmlElement element) {
        if (openSlots_.empty()) return true;  // a td outside any row counts nowhere
        const std::size_t added = openSlots_.size();
        if (records_.size() + added > limits_.maxCells) {
            failure = "its tables hold more than " + std::to_string(limits_.maxCells) +
                      " cells (the rows of a nested table count again in every table around it), "
                      "which is more than is read";
            return false;
        }
        const std::string text =
            hidden_ > 0 ? InnerText::of(element) : InnerText::ofRendered(element);
        textBytes_ += text.size() * added;
        if (textBytes_ > limits_.maxCellTextBytes) {
            failure = "the text of its table cells runs past " +
                      std::to_string(limits_.maxCellTextBytes >> 20) +
                      " MB (the cells of a nested table count again in every table around it), "
                      "which is more than is read";
            return false;
        }
        const auto id = static_cast<std::uint32_t>(walk_.texts_.size());
        walk_.texts_.push_back(walk_.pool_.store(text));
        for (const std::uint32_t slot : openSlots_) {
            records_.push_back({slot, id});
            ++slots_[slot].cells;
        }
        return true;
    }

    TableWalk& walk_;
    const HtmlLimits& limits_;
    std::vector<TableState> tables_;
    std::vector<std::uint32_t> openTables_;
    std::vector<RowSlot> slots_;
    std::vector<std::uint32_t> openSlots_;  // slots of every open row
    std::vector<std::size_t> rowStarts_;    // where each open row's slots begin
    std::vector<Record> records_;
    std::vector<bool> openHides_;  // per open element: does it hide its content
    std::size_t textBytes_ = 0;
    int hidden_ = 0;
};

Result<TableWalk> TableWalk::collect(const HtmlDocument& document) {
    if (!document.complete()) return Error{"The document is still loading"};
    if (std::string failure = document.failure(); !failure.empty()) return Error{failure};
    TableWalk walk;
    TableWalkVisitor visitor(walk, document.limits());
    document.walk(visitor);
    if (!visitor.failure.empty()) {
        const std::string name = document.url().empty() ? "The document" : document.url();
        return Error{name + ": " + visitor.failure};
    }
    visitor.finish();
    return walk;
}

void TableWalk::addCells(const StoredTable& table, CellMap& cells) const {
    const Cell* cell = cellsOf(table);
    const Cell* end = cell + table.cellCount;
    std::uint32_t row = 0;
    int index = 0;
    for (; cell != end; ++cell) {
        if (cell->row != row) {
            row = cell->row;
            index = 0;
        }
        cells.add(table.number, static_cast<int>(row), index++, text(*cell));
    }
}

void TableWalk::storeInto(RowStore::Side side) const {
    for (const StoredTable& table : tables_) {
        addCells(table, side.cells);
        side.rows.add(RowStore::rowListText(table.rows));
        side.columnCounts.add(table.columns);
    }
}

}  // namespace korvelin
