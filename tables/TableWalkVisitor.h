#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Blocks.h"
#include "base/TextArena.h"
#include "html/InnerText.h"
#include "html/TableStream.h"
#include "tables/TableWalk.h"
#include "tables/WalkRecords.h"

namespace korvelin {

// A cell's spans, as its colspan and rowspan attributes give them.
struct CellSpans {
    std::uint64_t colspan = 1;
    std::uint64_t rowspan = 1;  // 0: to the row group's end
};

// The walk of a document's tables, element by element or a row at a time:
// lays each cell's text out at the positions it takes in every table
// around it, and stores the tables when the document is done.
class TableWalkVisitor : public HtmlVisitor {
public:
    // The positions are counted in 32 bits, where the store keeps them: a
    // machine with the memory for more still stops there.
    TableWalkVisitor(TableWalk& walk, std::size_t cellBudget, std::size_t textBudget)
        : walk_(walk),
          cellBudget_(std::min<std::size_t>(cellBudget, CellTexts::kMaxPositions)),
          textBudget_(textBudget) {}

    bool enter(HtmlElement element) override;
    void leave(HtmlElement element) override;

    std::string failure;

    // Whether the elements around the ones visited keep them from rendering
    // (a table handed on by itself).
    void hideAround(bool hidden);

    // A row handed on whole whose elements are all cells folded into their
    // texts, as the tree builder hands on nearly every row: it is walked as
    // enter() and leave() would walk it, without asking each cell what the
    // walk asks of any element (a folded cell holds nothing, so hides
    // nothing, and is one of the row's own). False, having done nothing,
    // for any other row.
    bool walkFoldedRow(HtmlElement row);

    // A row whose cells the tree builder held out of the tree, read straight
    // into their texts: each is one of the row's own, and hides nothing.
    void walkHeldRow(const std::vector<StreamedCell>& cells);

    void finish();

private:
    // The stored tables, and where each of their rows starts among their
    // cells (in key order: by table number, then row number). The row slots
    // are handed back as they are read; `ranks` gets each one's place in
    // that order, when asked for. Returns the count of cells.
    std::size_t storeTables(std::vector<std::uint32_t>* ranks);

    std::string tooManyCells() const;

    // A table's own first caption names it, before any id.
    void readCaption(const HtmlElement& element);

    void enterRow();

    void leaveRow();

    // Moves the row's cursor past the positions that spans from above take.
    bool skipCovered(walk::OpenRow& row);

    // Lays a text out at the next `count` positions of the row in its own
    // table. Spans are its own table's: in the tables around it, the row
    // holds each of its cells (`cell`) at one position, and nothing of the
    // spans from above.
    bool place(walk::OpenRow& row, std::uint32_t text, std::size_t count, bool cell = false);

    // Whether the next texts of `slot` go to the stretch the runs end with:
    // it is the stretch's last slot, or the slot after it when that one is
    // done, or it starts one, having no texts yet. A last slot that
    // another's texts come after may have more to come: it becomes a run of
    // its own.
    bool inStretch(std::uint32_t slot);

    // `folded`: the cell's text, when the tree builder made it as the cell
    // closed.
    bool enterCell(HtmlElement element, std::optional<std::string_view> folded);

    // The cells of a row of a table that nests in none, with no spans from
    // above and none of their own, laid out one after another as layCell
    // lays them; false, having done nothing, for any other row.
    bool layPlainRow(const std::vector<StreamedCell>& cells);

    // Lays a cell's text out in every open row; `own`: the cell is one of
    // the innermost row's own, whose spans it takes.
    bool layCell(TextArena::Id text, bool header, bool own, CellSpans spans);

    // A td or th child of a row, folded into its text.
    struct FoldedCell {
        std::string_view text;
        CellSpans spans;
        bool header;
    };

    // The cells of `row` when every element in it is a td or th child
    // folded into its text; false when any is not.
    bool foldedCellsOf(HtmlElement row);

    TableWalk& walk_;
    std::size_t cellBudget_;
    std::size_t textBudget_;
    InnerText::Memo memo_;
    std::vector<walk::TableState> tables_;
    std::vector<std::uint32_t> openTables_;
    Blocks<walk::RowSlot> slots_;            // grows without ever holding two copies of itself
    std::vector<walk::OpenSlot> openSlots_;  // slots of every open row
    std::vector<walk::OpenRow> rows_;        // every open row, outermost first
    std::vector<walk::SpanGroup> groups_;    // every open table and row group
    std::vector<walk::Span> spans_;          // rowspans of the open groups, by group
    std::vector<walk::Cover> covers_;        // what spans take of each open row, by row
    Blocks<TextArena::Id> texts_;            // what the runs lay out
    Blocks<walk::Run> runs_;
    bool stretchDone_ = false;   // the last slot of the stretch the runs end with has all its texts
    std::size_t positions_ = 0;  // what the runs fill
    std::vector<bool> openHides_;          // per open element: does it hide its content
    std::vector<FoldedCell> foldedCells_;  // of the row walkFoldedRow() walks
    std::size_t textBytes_ = 0;
    int hidden_ = 0;
    bool hiddenAround_ = false;
};

}  // namespace korvelin
