#include "tables/TableWalkVisitor.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Numbers.h"
#include "tables/CellLayout.h"

namespace korvelin {

namespace {

using namespace walk;

constexpr TextArena::Id kEmptyText = TextArena::kEmpty;
constexpr std::uint32_t kToGroupEnd = std::numeric_limits<std::uint32_t>::max();
// The bounds browsers put on a cell's spans.
constexpr std::uint64_t kMaxColspan = 1000;
constexpr std::uint64_t kMaxRowspan = 65534;

// A table and its row groups each hold the rowspans of their rows.
bool opensSpanGroup(HtmlElement::Kind kind) {
    using Kind = HtmlElement::Kind;
    return kind == Kind::Table || kind == Kind::Head || kind == Kind::Body;
}

std::optional<std::uint64_t> parseSpan(std::string_view value, std::uint64_t ceiling) {
    // As browsers read colspan and rowspan: ASCII white space, a sign, then
    // digits; whatever follows the digits is ignored. Past the ceiling the
    // number saturates, and a browser clamps it to the ceiling as well.
    std::size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == '\n' ||
                                 value[at] == '\f' || value[at] == '\r')) {
        ++at;
    }
    bool negative = false;
    if (at < value.size() && (value[at] == '-' || value[at] == '+')) {
        negative = value[at] == '-';
        ++at;
    }
    if (at == value.size() || value[at] < '0' || value[at] > '9') return std::nullopt;
    std::uint64_t number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(value[at] - '0'),
                                         ceiling + 1);
    }
    if (negative && number != 0) return std::nullopt;
    return std::min(number, ceiling);
}

CellSpans spansOf(std::optional<std::string_view> colspan,
                  std::optional<std::string_view> rowspan) {
    CellSpans spans;
    if (colspan) {
        spans.colspan = parseSpan(*colspan, kMaxColspan).value_or(1);
        if (spans.colspan == 0) spans.colspan = 1;
    }
    if (rowspan) spans.rowspan = parseSpan(*rowspan, kMaxRowspan).value_or(1);
    return spans;
}

CellSpans spansOf(const HtmlElement& cell) {
    if (!cell.hasAttributes()) return {};
    return spansOf(cell.attribute("colspan"), cell.attribute("rowspan"));
}

// The same for a cell of a compact tree, read in one pass over its
// attributes: each counts where it first comes, as attribute() finds it.
CellSpans spansOf(const HtmlTree& tree, HtmlTree::Id cell) {
    std::optional<std::string_view> colspan;
    std::optional<std::string_view> rowspan;
    for (std::uint32_t i = 0; i < tree.node(cell).size; ++i) {
        const HtmlTree::Attribute* attribute = tree.attributeAt(cell, i);
        const std::string_view name = tree.view(attribute->name);
        if (!colspan && name == "colspan") colspan = tree.view(attribute->value);
        if (!rowspan && name == "rowspan") rowspan = tree.view(attribute->value);
    }
    return spansOf(colspan, rowspan);
}

}  // namespace

bool TableWalkVisitor::enter(HtmlElement element) {
    if (!failure.empty()) return false;
    // Whether an element hides its content is worked out once, on the
    // way in, and kept for the way out. A cell folded into its text has
    // no content left to hide, and its text is what a browser shows.
    const std::optional<std::string_view> folded = element.foldedText();
    const bool hides = !folded && InnerText::hidesContent(element);
    openHides_.push_back(hides);
    if (hides) ++hidden_;
    const HtmlElement::Kind kind = element.kind();
    if (opensSpanGroup(kind)) groups_.push_back({spans_.size()});
    if (kind == HtmlElement::Kind::Head && !openTables_.empty()) {
        TableState& table = tables_[openTables_.back()];
        if (table.head == TableState::Head::NotYet && !table.bodyRow)
            table.head = TableState::Head::Open;
    }
    if (kind == HtmlElement::Kind::Caption && !openTables_.empty()) readCaption(element);
    switch (kind) {
        case HtmlElement::Kind::Table:
            openTables_.push_back(static_cast<std::uint32_t>(tables_.size()));
            tables_.push_back({});
            tables_.back().number = static_cast<int>(tables_.size());
            tables_.back().depth = openHides_.size();
            if (element.hasAttributes()) {
                if (const auto id = element.attribute("id")) tables_.back().label = *id;
            }
            return true;
        case HtmlElement::Kind::Row:
            enterRow();
            return true;
        case HtmlElement::Kind::DataCell:
        case HtmlElement::Kind::HeaderCell:
            return enterCell(element, folded);
        default:
            return true;
    }
}

void TableWalkVisitor::leave(HtmlElement element) {
    if (openHides_.back()) --hidden_;
    openHides_.pop_back();
    const HtmlElement::Kind kind = element.kind();
    if (opensSpanGroup(kind)) {
        spans_.resize(groups_.back().spansBegin);
        groups_.pop_back();
    }
    if (kind == HtmlElement::Kind::Head && !openTables_.empty()) {
        TableState& table = tables_[openTables_.back()];
        if (table.head == TableState::Head::Open) table.head = TableState::Head::Done;
    }
    switch (kind) {
        case HtmlElement::Kind::Table:
            openTables_.pop_back();
            break;
        case HtmlElement::Kind::Row:
            leaveRow();
            break;
        default:
            break;
    }
}

void TableWalkVisitor::hideAround(bool hidden) {
    hidden_ += (hidden ? 1 : 0) - (hiddenAround_ ? 1 : 0);
    hiddenAround_ = hidden;
}

bool TableWalkVisitor::walkFoldedRow(HtmlElement row) {
    if (!foldedCellsOf(row)) return false;
    if (!enter(row)) return true;
    for (const FoldedCell& cell : foldedCells_) {
        // As the walk stops at a cell that enter() refuses.
        if (!failure.empty()) break;
        if (!layCell(walk_.arena_->store(cell.text), cell.header, true, cell.spans)) break;
    }
    leave(row);
    return true;
}

void TableWalkVisitor::walkHeldRow(const std::vector<StreamedCell>& cells) {
    if (!failure.empty()) return;
    // As enter() and leave() walk the row: only a plain row's cells are
    // held, and a plain row hides nothing.
    openHides_.push_back(false);
    enterRow();
    const bool laid = failure.empty() && layPlainRow(cells);
    for (const StreamedCell& cell : cells) {
        if (laid || !failure.empty()) break;
        if (!layCell(walk_.arena_->store(cell.text), cell.header, true,
                     spansOf(cell.colspan, cell.rowspan)))
            break;
    }
    openHides_.pop_back();
    leaveRow();
}

bool TableWalkVisitor::layPlainRow(const std::vector<StreamedCell>& cells) {
    OpenRow& row = rows_.back();
    if (rows_.size() != 1 || row.slotsEnd - row.slotsBegin != 1 || row.coverBegin != row.coverEnd)
        return false;
    std::size_t bytes = 0;
    for (const StreamedCell& cell : cells) {
        if (cell.colspan || cell.rowspan) return false;
        bytes += cell.text.size();
    }
    // A row past either budget is laid out cell by cell, to stop where
    // place() does.
    if (positions_ + cells.size() > cellBudget_ || textBytes_ + bytes > textBudget_) return false;
    if (cells.empty()) return true;
    // The first texts of a row's slot always go to the stretch the runs end
    // with, and the rest of the row's after them.
    const std::uint32_t slot = openSlots_[row.slotsBegin].slot;
    inStretch(slot);
    for (const StreamedCell& cell : cells) {
        texts_.push_back(walk_.arena_->storeReadOn(cell.text));
        (cell.header ? row.headerCells : row.dataCells) = true;
    }
    const auto count = static_cast<std::uint32_t>(cells.size());
    positions_ += count;
    textBytes_ += bytes;
    slots_[slot].cells += count;
    row.cursor += count;
    return true;
}

void TableWalkVisitor::finish() {
    const bool ordered = CellLayout::inKeyOrder(slots_, runs_);
    // Where tables nest, each row slot's place in key order: the slots
    // themselves go as these are made.
    std::vector<std::uint32_t> ranks;
    const std::size_t cells = storeTables(ordered ? nullptr : &ranks);
    // The common case, where no table nests: the texts came in key
    // order, and are laid out as they came.
    if (ordered) return CellLayout::inOrder(cells, runs_, texts_, walk_.rowStarts_, walk_.ids_);
    // Each row slot's cells start where its row in key order does, so
    // one pass over the records lays them out in key order, even where
    // nested tables put them out of it.
    CellLayout::byRank(cells, ranks, runs_, texts_, walk_.rowStarts_, walk_.ids_);
}

std::size_t TableWalkVisitor::storeTables(std::vector<std::uint32_t>* ranks) {
    // A table is as wide as its widest row. A row's positions past its
    // last cell are not stored: they read as empty texts, and storing them
    // would let one wide row multiply the memory of every other row.
    std::vector<std::uint32_t> width(tables_.size(), 0);
    for (Blocks<RowSlot>::Cursor slots(slots_, false); !slots.done();) {
        const RowSlot s = slots.next();
        width[s.table] = std::max(width[s.table], s.cells);
    }
    std::vector<std::size_t> firstRow(tables_.size(), 0);
    // Sized once: a list of millions of rows that grows doubles for a while.
    std::size_t rows = 0;
    for (const TableState& table : tables_) rows += static_cast<std::size_t>(table.rows);
    TextArena::PlaceList& starts = walk_.rowStarts_;
    starts.reserve(rows);
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        const TableState& table = tables_[t];
        if (table.rows == 0) continue;
        TableWalk::StoredTable stored;
        stored.number = table.number;
        stored.rows = table.rows;
        stored.columns = static_cast<std::int32_t>(width[t]);
        stored.headerRows = table.headRows > 0 ? table.headRows : table.firstRowHeads ? 1 : 0;
        stored.label = table.label;
        stored.firstRow = firstRow[t] = starts.size();
        starts.resize(starts.size() + static_cast<std::size_t>(table.rows));
        walk_.tables_.push_back(stored);
    }
    // The rows' cell counts first, while the slots go.
    if (ranks) ranks->reserve(slots_.size());
    for (Blocks<RowSlot>::Cursor slots(slots_, true); !slots.done();) {
        const RowSlot s = slots.next();
        const std::size_t at = firstRow[s.table]++;
        starts[at] = s.cells;
        if (ranks) ranks->push_back(static_cast<std::uint32_t>(at));
    }
    // The walk never lays out more cells than 32 bits count.
    std::size_t cells = 0;
    for (std::uint32_t& r : starts) cells += std::exchange(r, static_cast<std::uint32_t>(cells));
    std::size_t end = cells;
    for (auto table = walk_.tables_.rbegin(); table != walk_.tables_.rend(); ++table) {
        table->firstCell = starts[table->firstRow];
        table->cellCount = end - table->firstCell;
        end = table->firstCell;
    }
    return cells;
}

std::string TableWalkVisitor::tooManyCells() const {
    return "its tables hold more than " + std::to_string(cellBudget_) +
           " cells (the rows of a nested table count again in every table around it, and "
           "a spanned cell counts at every position it covers), which is more than is read";
}

void TableWalkVisitor::readCaption(const HtmlElement& element) {
    TableState& table = tables_[openTables_.back()];
    if (table.captioned || openHides_.size() != table.depth + 1) return;
    table.captioned = true;
    std::string text = hidden_ > 0 ? InnerText::of(element) : InnerText::ofRendered(element, memo_);
    if (!text.empty()) table.label = std::move(text);
}

void TableWalkVisitor::enterRow() {
    OpenRow row{};
    row.depth = openHides_.size();
    row.slotsBegin = openSlots_.size();
    if (slots_.size() + openTables_.size() > kMaxSlots) {
        failure = "its tables hold more than " + std::to_string(kMaxSlots) +
                  " rows (the rows of a nested table count again in every table around it), "
                  "which is more than is read";
    }
    const std::size_t tables = failure.empty() ? openTables_.size() : 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::uint32_t t = openTables_[i];
        TableState& table = tables_[t];
        ++table.rows;
        // A table's header rows are its own: a nested table's rows never
        // head the table around it, and one ends its run of header rows.
        const bool own = t == openTables_.back();
        if (own && table.head == TableState::Head::Open) {
            if (table.rows == table.headRows + 1) ++table.headRows;
        } else if (own) {
            table.bodyRow = true;
        }
        openSlots_.push_back(
            {static_cast<std::uint32_t>(slots_.size()), static_cast<std::uint32_t>(table.rows)});
        slots_.push_back({t, 0});
    }
    row.slotsEnd = openSlots_.size();
    row.coverBegin = covers_.size();
    row.group = std::string::npos;
    if (!groups_.empty()) {
        // The row's group is the innermost open one, whose spans are the
        // top of the span stack: drop those that ended above this row and
        // take those that reach it.
        row.group = groups_.size() - 1;
        SpanGroup& group = groups_.back();
        row.index = group.rows++;
        std::size_t kept = group.spansBegin;
        for (std::size_t i = group.spansBegin; i < spans_.size(); ++i) {
            const Span span = spans_[i];
            if (span.lastRow < row.index) continue;
            spans_[kept++] = span;
            if (span.firstRow < row.index)
                covers_.push_back({span.position, span.count, span.text});
        }
        spans_.resize(kept);
        std::sort(covers_.begin() + static_cast<std::ptrdiff_t>(row.coverBegin), covers_.end(),
                  [](const Cover& a, const Cover& b) { return a.position < b.position; });
    }
    row.coverEnd = covers_.size();
    row.coverAt = row.coverBegin;
    rows_.push_back(row);
}

void TableWalkVisitor::leaveRow() {
    OpenRow& row = rows_.back();
    // Spans from above that reach past the row's last cell still fill
    // their positions, with empty texts between.
    if (failure.empty()) {
        while (row.coverAt < row.coverEnd) {
            const Cover c = covers_[row.coverAt++];
            if (c.position + c.count <= row.cursor) continue;
            if (c.position > row.cursor && !place(row, kEmptyText, c.position - row.cursor)) {
                break;
            }
            if (!place(row, c.text, c.position + c.count - row.cursor)) break;
        }
    }
    if (!runs_.empty() && isStretch(runs_.back())) {
        const Run& stretch = runs_.back();
        const std::uint32_t last = lastOf(stretch);
        for (std::size_t i = row.slotsBegin; i < row.slotsEnd; ++i)
            stretchDone_ = stretchDone_ || openSlots_[i].slot == last;
    }
    for (std::size_t i = row.slotsBegin; i < row.slotsEnd; ++i) {
        // Only the row's innermost table owns it.
        const bool own = i + 1 == row.slotsEnd;
        if (openSlots_[i].row == 1)
            tables_[slots_[openSlots_[i].slot].table].firstRowHeads =
                own && row.headerCells && !row.dataCells;
    }
    covers_.resize(row.coverBegin);
    openSlots_.resize(row.slotsBegin);
    rows_.pop_back();
}

// skipCovered, inStretch and layCell run for every cell, and only from
// this file: inline.
inline bool TableWalkVisitor::skipCovered(OpenRow& row) {
    while (row.coverAt < row.coverEnd) {
        const Cover& c = covers_[row.coverAt];
        if (c.position > row.cursor) break;
        ++row.coverAt;
        if (c.position + c.count > row.cursor &&
            !place(row, c.text, c.position + c.count - row.cursor)) {
            return false;
        }
    }
    return true;
}

bool TableWalkVisitor::place(OpenRow& row, std::uint32_t text, std::size_t count, bool cell) {
    if (row.slotsEnd == row.slotsBegin) return true;
    const std::size_t outer = cell ? row.slotsEnd - row.slotsBegin - 1 : 0;
    const std::size_t added = count + outer;
    if (positions_ + added > cellBudget_) {
        failure = tooManyCells();
        return false;
    }
    textBytes_ += (*walk_.arena_)[text].size() * added;
    if (textBytes_ > textBudget_) {
        failure = "the text of its table cells runs past " + Numbers::megabytes(textBudget_) +
                  " (the cells of a nested table count again in every table around it, "
                  "and a spanned cell's text at every position it covers), which is more "
                  "than is read";
        return false;
    }
    positions_ += added;
    for (std::size_t i = row.slotsEnd - 1 - outer; i < row.slotsEnd; ++i) {
        const std::uint32_t slot = openSlots_[i].slot;
        const auto n = static_cast<std::uint32_t>(i + 1 == row.slotsEnd ? count : 1);
        if (inStretch(slot)) {
            for (std::uint32_t k = 0; k < n; ++k) texts_.push_back(text);
        } else {
            if (runs_.empty() || runs_.back().slot != slot) runs_.push_back({slot, 0});
            ++runs_.back().count;
            texts_.push_back(text);
            if (n > 1) runs_.push_back({kRepeat, n - 1});
        }
        slots_[slot].cells += n;
    }
    row.cursor += static_cast<std::uint32_t>(count);
    return true;
}

inline bool TableWalkVisitor::inStretch(std::uint32_t slot) {
    if (!runs_.empty() && isStretch(runs_.back())) {
        Run& stretch = runs_.back();
        const std::uint32_t last = lastOf(stretch);
        if (slot == last) return true;
        if (slot == last + 1 && stretchDone_ && slots_[slot].cells == 0) {
            ++stretch.count;
            stretchDone_ = false;
            return true;
        }
        if (!stretchDone_) {
            if (stretch.count == 1) {
                stretch = {last, slots_[last].cells};
            } else {
                --stretch.count;
                runs_.push_back({last, slots_[last].cells});
            }
        }
    }
    if (slots_[slot].cells != 0) return false;
    runs_.push_back({slot | kStretch, 1});
    stretchDone_ = false;
    return true;
}

bool TableWalkVisitor::enterCell(HtmlElement element, std::optional<std::string_view> folded) {
    if (rows_.empty()) return true;  // a cell outside any row counts nowhere
    // Only a cell of the row itself spans; a cell of a nested table
    // takes one position in the rows around its own.
    const bool own = openHides_.size() == rows_.back().depth + 1;
    const CellSpans spans = own ? spansOf(element) : CellSpans{};
    TextArena::Id text = TextArena::kEmpty;
    if (folded) {
        text = walk_.arena_->store(*folded);
    } else {
        const std::string content =
            hidden_ > 0 ? InnerText::of(element) : InnerText::ofRendered(element, memo_);
        text = walk_.arena_->store(content);
    }
    return layCell(text, element.kind() == HtmlElement::Kind::HeaderCell, own, spans);
}

inline bool TableWalkVisitor::layCell(TextArena::Id text, bool header, bool own, CellSpans spans) {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        OpenRow& row = rows_[r];
        const bool spanning = own && r + 1 == rows_.size();
        if (!skipCovered(row)) return false;
        const std::uint32_t position = row.cursor;
        if (!place(row, text, spanning ? spans.colspan : 1, true)) return false;
        (header ? row.headerCells : row.dataCells) = true;
        // The span goes to the row's group, which is on top of the span
        // stack while one of the row's own cells is open.
        if (spanning && spans.rowspan != 1 && row.group != std::string::npos &&
            row.group + 1 == groups_.size()) {
            const std::uint32_t last =
                spans.rowspan == 0 ? kToGroupEnd
                                   : row.index + static_cast<std::uint32_t>(spans.rowspan) - 1;
            spans_.push_back(
                {position, static_cast<std::uint32_t>(spans.colspan), text, row.index, last});
        }
    }
    return true;
}

bool TableWalkVisitor::foldedCellsOf(HtmlElement row) {
    foldedCells_.clear();
    const HtmlTree* tree = row.tree();
    if (tree == nullptr || tree->foldedCells() == 0) return false;
    for (HtmlTree::Id c = tree->node(row.id()).first; c != HtmlTree::kNone;
         c = tree->node(c).next) {
        if (!tree->isElement(c)) continue;  // the walk visits elements alone
        const HtmlElement::Kind kind = HtmlElement(tree, c).kind();
        if (kind != HtmlElement::Kind::DataCell && kind != HtmlElement::Kind::HeaderCell)
            return false;
        const std::optional<std::string_view> text = tree->foldedText(c);
        if (!text || tree->node(c).first != HtmlTree::kNone) return false;
        foldedCells_.push_back({*text, spansOf(*tree, c), kind == HtmlElement::Kind::HeaderCell});
    }
    return true;
}

}  // namespace korvelin
