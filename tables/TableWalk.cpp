/*
 * Turns a parsed document into a TableWalk and hands its cells to one side of a row store.
 * collect() takes the walk that a TableWalkStream built while the document was read, finished over
 * what is left of the tree; without a stream it walks the whole tree with a fresh TableWalkVisitor
 * under the document's cell and text budgets. storeInto() adds every stored table's cells, sharing
 * or copying their texts, while moveInto() hands the cell list and row starts to an empty map and
 * otherwise falls back to storeInto().
 */
#include "tables/TableWalk.h"

#include <memory>
#include <optional>
#include <utility>

#include "html/TableStream.h"
#include "tables/TableWalkVisitor.h"

namespace korvelin {

// A walk the compact builder hands tables to while it reads.
class TableWalkStream : public TableStream {
public:
    // Both budgets are fixed once, from the text size the stream is made for, and each reset()
    // builds its visitor with them.
    TableWalkStream(const HtmlLimits& limits, std::size_t textBytes)
        : cellBudget_(limits.cellBudget(textBytes, limits.freeMemory())),
          textBudget_(limits.cellTextBudget(textBytes)) {
        reset();
    }

    void enter(HtmlElement element, bool hiddenAbove) override {
        // After the visitor has failed, later elements are ignored, so take() reports the first
        // failure.
        if (!visitor_->failure.empty()) return;
        visitor_->enter(element);
        if (element.kind() == HtmlElement::Kind::Table) visitor_->hideAround(hiddenAbove);
    }
    void leave(HtmlElement element) override {
        if (!visitor_->failure.empty()) return;
        if (element.kind() == HtmlElement::Kind::Table) visitor_->hideAround(false);
        visitor_->leave(element);
    }
    void whole(HtmlElement element) override {
        if (!visitor_->failure.empty()) return;
        // A row whose cells all come as folded texts is laid out from them directly; any other
        // element is walked as a tree.
        if (element.kind() == HtmlElement::Kind::Row && visitor_->walkFoldedRow(element)) return;
        HtmlDocument::walkElement(element, *visitor_);
    }
    void row(HtmlElement, const std::vector<StreamedCell>& cells) override {
        visitor_->walkHeldRow(cells);
    }
    void reset() override {
        // The old visitor goes first and a new one is built on the fresh walk_, since the visitor
        // works on walk_ itself.
        visitor_.reset();
        walk_ = TableWalk{};
        visitor_.emplace(walk_, cellBudget_, textBudget_);
    }

    // The walk, with what is left of the document's tree walked too. Asked
    // again, a failure is the same failure.
    Result<TableWalk> take(const HtmlDocument& document) {
        // A second take() finds no walk, since the first moved walk_ out.
        if (taken_) {
            if (!visitor_->failure.empty()) return Error{visitor_->failure};
            return Error{"its tables were taken already"};
        }
        taken_ = true;
        // Elements the stream did not receive remain in the tree, so the tree is walked before
        // finish() lays out the cells.
        if (visitor_->failure.empty()) document.walk(*visitor_);
        if (visitor_->failure.empty()) visitor_->finish();
        if (!visitor_->failure.empty()) return Error{visitor_->failure};
        return std::move(walk_);
    }

private:
    std::size_t cellBudget_;
    std::size_t textBudget_;
    TableWalk walk_;
    std::optional<TableWalkVisitor> visitor_;
    bool taken_ = false;
};

Result<TableWalk> TableWalk::collect(const HtmlDocument& document) {
    if (!document.complete()) return Error{"The document is still loading"};
    if (std::string failure = document.failure(); !failure.empty()) return Error{failure};
    const std::string name = document.url().empty() ? "The document" : document.name();
    // Documents made with streamTables() limits carry a TableWalkStream, and its walk is taken
    // rather than walking the tree again.
    if (auto* stream = dynamic_cast<TableWalkStream*>(document.tableStream())) {
        auto walk = stream->take(document);
        if (!walk) return Error{name + ": " + walk.error()};
        return walk;
    }
    TableWalk walk;
    const HtmlLimits& limits = document.limits();
    TableWalkVisitor visitor(walk, limits.cellBudget(document.textBytes(), limits.freeMemory()),
                             limits.cellTextBudget(document.textBytes()));
    document.walk(visitor);
    if (visitor.failure.empty()) visitor.finish();
    if (!visitor.failure.empty()) return Error{name + ": " + visitor.failure};
    return walk;
}

void TableWalk::streamTables(HtmlLimits& limits) {
    limits.tableStream = [](const HtmlLimits& l, std::size_t textBytes) {
        return std::unique_ptr<TableStream>(std::make_unique<TableWalkStream>(l, textBytes));
    };
}

std::vector<TableWalk::Cell> TableWalk::cellsOf(const StoredTable& table) const {
    std::vector<Cell> cells;
    std::size_t at = table.firstCell;
    // Row m of the table is row firstRow + m - 1 of the walk's rows, and the cells run on from
    // firstCell; rows of 2 and 3 cells give row numbers 1, 1, 2, 2, 2.
    for (int m = 1; m <= table.rows; ++m) {
        const std::uint32_t count = rowCells(table.firstRow + static_cast<std::size_t>(m - 1));
        for (std::uint32_t k = 0; k < count; ++k) {
            cells.push_back({static_cast<std::uint32_t>(m), ids_[at++]});
        }
    }
    return cells;
}

void TableWalk::addCells(const StoredTable& table, CellMap& cells) const {
    cells.setHeaderRows(table.number, table.headerRows);
    // The map holds the texts where the walk put them, when it can.
    const bool shared = cells.shareTexts(arena_);
    std::size_t at = table.firstCell;
    for (int m = 1; m <= table.rows; ++m) {
        const std::uint32_t count = rowCells(table.firstRow + static_cast<std::size_t>(m - 1));
        for (std::uint32_t k = 0; k < count; ++k, ++at) {
            const int index = static_cast<int>(k);
            if (shared) {
                cells.add(table.number, m, index, ids_[at]);
            } else {
                cells.add(table.number, m, index, (*arena_)[ids_[at]]);
            }
        }
    }
}

void TableWalk::storeInto(RowStore::Side side) const {
    for (const StoredTable& table : tables_) {
        addCells(table, side.cells);
        // Each list grows by one entry per stored table, in walk order, so entry i of the rows and
        // column counts matches the walk's i-th stored table.
        side.rows.add(RowList::ofRows(table.rows));
        side.columnCounts.add(table.columns);
    }
}

void TableWalk::moveInto(RowStore::Side side) {
    // An empty map takes the cells as they are laid out, their texts where
    // they are and the rows' starts as its index of them: nothing is
    // copied. Any other map gets them added.
    std::vector<CellMap::TakenTable> taken;
    taken.reserve(tables_.size());
    for (const StoredTable& table : tables_)
        taken.push_back({table.number, table.rows, table.firstRow});
    if (!side.cells.takeCells(arena_, std::move(ids_), std::move(rowStarts_), taken))
        return storeInto(side);
    for (const StoredTable& table : tables_) {
        side.cells.setHeaderRows(table.number, table.headerRows);
        side.rows.add(RowList::ofRows(table.rows));
        side.columnCounts.add(table.columns);
    }
    // The lists are emptied after the hand-over, so cellCount() then reads 0 while tables() still
    // lists every table.
    ids_ = TextArena::IdList();
    rowStarts_ = TextArena::PlaceList();
}

}  // namespace korvelin
