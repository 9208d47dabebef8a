/*
 * Carries the table insertion modes. Each handler reads a token's tag and then does one of four
 * things: inserts it, drops it, hands it to the body handlers (with foster_ set where content must
 * go in front of the table), or closes table parts and switches mode_. In the last case it returns
 * true so that the caller handles the token again. stack_ is shared with the body modes, index 0
 * being the document. Captions and cells push a marker into formatting_ so that closing them
 * clears only their own formatting. resetMode derives the mode again from the stack after closings
 * that change what is open.
 */
#include "html/TableModes.h"

#include "base/Ascii.h"
#include "html/BuilderDeclined.h"

namespace korvelin::builder {

using G = ElementGroups;

void TableModes::clearToTableContext() {
    // Table, html and template are where clearTo stops: a caption, column group or row group goes
    // right into the table, so what is open inside it goes first.
    static constexpr TagSet kContext{GUMBO_TAG_TABLE, GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE};
    clearTo(kContext);
}

void TableModes::clearToTableBodyContext() {
    static constexpr TagSet kContext{GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT,
                                     GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE};
    clearTo(kContext);
}

void TableModes::clearToRowContext() {
    static constexpr TagSet kContext{GUMBO_TAG_TR, GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE};
    clearTo(kContext);
}

void TableModes::resetMode() {
    // Index 0 holds the document; an html element is never left on top here,
    // since the body stays open.
    for (std::size_t i = stack_.size(); i-- > 1;) {
        // The first table element met going down sets the mode; any other element, such as a div
        // inside a cell, is passed over.
        switch (stack_[i].tag) {
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                mode_ = Mode::InCell;
                return;
            case GUMBO_TAG_TR:
                mode_ = Mode::InRow;
                return;
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TFOOT:
                mode_ = Mode::InTableBody;
                return;
            case GUMBO_TAG_CAPTION:
                mode_ = Mode::InCaption;
                return;
            case GUMBO_TAG_COLGROUP:
                mode_ = Mode::InColumnGroup;
                return;
            case GUMBO_TAG_TABLE:
                mode_ = Mode::InTable;
                return;
            case GUMBO_TAG_BODY:
                mode_ = Mode::InBody;
                return;
            case GUMBO_TAG_HTML:
                decline("an html element left as the current node");
            case GUMBO_TAG_SELECT:
                mode_ = Mode::InSelect;
                // A select with a table anywhere below it on the stack takes the in-table variant,
                // where table tags close the list.
                for (std::size_t j = i; j-- > 1;) {
                    if (stack_[j].tag == GUMBO_TAG_TABLE) mode_ = Mode::InSelectInTable;
                }
                return;
            case GUMBO_TAG_HEAD:
            case GUMBO_TAG_TEMPLATE:
            case GUMBO_TAG_FRAMESET:
                decline("an unusual insertion mode");
            default:
                break;
        }
    }
    decline("no body to return to");
}

bool TableModes::closeTable() {
    // With no table in table scope the tag is ignored and false returned; otherwise the table and
    // all above it go, tableClosed is told, and the mode comes from what is left.
    if (!inScope(GUMBO_TAG_TABLE, G::kTableScopeBoundary)) return false;
    popUntil(GUMBO_TAG_TABLE);
    tableClosed();
    resetMode();
    return true;
}

bool TableModes::inTable(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_CAPTION:
            clearToTableContext();
            pushMarker();
            insert(t);
            mode_ = Mode::InCaption;
            return false;
        case GUMBO_TAG_COLGROUP:
            clearToTableContext();
            insert(t);
            mode_ = Mode::InColumnGroup;
            return false;
        case GUMBO_TAG_COL:
            clearToTableContext();
            // A bare col opens an implied colgroup, made with no token, and is handled again
            // there.
            insert(nullptr, GUMBO_TAG_COLGROUP);
            mode_ = Mode::InColumnGroup;
            return true;
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_THEAD:
            clearToTableContext();
            insert(t);
            mode_ = Mode::InTableBody;
            return false;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_TR:
            clearToTableContext();
            // A cell or row straight in a table gets an implied tbody and is handled again in
            // InTableBody, where a td gets an implied tr too: <table><td> builds table > tbody >
            // tr > td.
            insert(nullptr, GUMBO_TAG_TBODY);
            mode_ = Mode::InTableBody;
            return true;
        case GUMBO_TAG_TABLE:
            // A table start tag inside a table closes the open one and, when it did, is handled
            // again to open a new table after it.
            return closeTable();
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_TEMPLATE:
            headElement(t);
            return false;
        case GUMBO_TAG_FORM:
            // A form in a table is an empty element there.
            if (form_ != kNone) return false;
            form_ = insert(t);
            pop();
            return false;
        // The type is compared without case, so type="HIDDEN" also stays in the table as a void
        // element.
        case GUMBO_TAG_INPUT:
            // A hidden input stays in the table; any other moves out.
            if (const auto type = attributeOf(t, "type");
                type && Ascii::equalsNoCase(*type, "hidden")) {
                insertVoid(t);
                return false;
            }
            [[fallthrough]];
        default:
            // Anything else goes in front of the table.
            foster_ = true;
            inBody(t);
            foster_ = false;
            return false;
    }
}

bool TableModes::inCaption(const HtmlToken& t) {
    // Tags outside kTableStructure go into the caption as in body.
    if (!G::kTableStructure[t.tag]) {
        inBody(t);
        return false;
    }
    // A table structure tag closes the caption, clears formatting back to its marker and is
    // handled again in InTable; with no caption in scope it is dropped.
    if (!inScope(GUMBO_TAG_CAPTION, G::kTableScopeBoundary)) return false;
    popUntil(GUMBO_TAG_CAPTION);
    clearToMarker();
    mode_ = Mode::InTable;
    return true;
}

bool TableModes::startInColumnGroup(const HtmlToken& t) {
    if (t.tag == GUMBO_TAG_COL) {
        insertVoid(t);
        return false;
    }
    if (t.tag == GUMBO_TAG_TEMPLATE) {
        headElement(t);
        return false;
    }
    // Any other token closes the column group and is handled again in InTable; only a colgroup on
    // top can be closed this way, and anything else there makes the builder decline.
    if (currentTag() != GUMBO_TAG_COLGROUP) decline("a column group out of place");
    pop();
    mode_ = Mode::InTable;
    return true;
}

bool TableModes::inTableBody(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_TR:
            clearToTableBodyContext();
            insert(t);
            mode_ = Mode::InRow;
            return false;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            clearToTableBodyContext();
            // A cell without a row gets an implied tr and is handled again in InRow.
            insert(nullptr, GUMBO_TAG_TR);
            mode_ = Mode::InRow;
            return true;
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_THEAD:
            return leaveTableBody();
        default:
            return inTable(t);
    }
}

bool TableModes::leaveTableBody() {
    // Any open row group in table scope will do: clearing to the body context leaves a group on
    // top, which pop closes, and the token is handled again in InTable.
    if (!inScope(GUMBO_TAG_TBODY, G::kTableScopeBoundary) &&
        !inScope(GUMBO_TAG_THEAD, G::kTableScopeBoundary) &&
        !inScope(GUMBO_TAG_TFOOT, G::kTableScopeBoundary)) {
        return false;
    }
    clearToTableBodyContext();
    pop();
    mode_ = Mode::InTable;
    return true;
}

bool TableModes::inRow(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            clearToRowContext();
            // The marker is pushed after the cell is inserted, so the formatting list ends in this
            // cell's marker until something is added, which endCurrentCell relies on.
            cellOpened(insert(t));
            mode_ = Mode::InCell;
            pushMarker();
            return false;
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TR:
            // These tags close the row and are handled again in InTableBody; with no tr in scope
            // they are dropped.
            return closeRow();
        default:
            return inTable(t);
    }
}

bool TableModes::closeRow() {
    if (!inScope(GUMBO_TAG_TR, G::kTableScopeBoundary)) return false;
    clearToRowContext();
    pop();
    mode_ = Mode::InTableBody;
    return true;
}

bool TableModes::inCell(const HtmlToken& t) {
    // A tag outside kTableStructure goes into the cell as in body.
    if (!G::kTableStructure[t.tag]) {
        inBody(t);
        return false;
    }
    // A table structure tag with no cell in scope is dropped; otherwise the cell closes and the
    // tag is handled again in InRow.
    if (!inScope(GUMBO_TAG_TD, G::kTableScopeBoundary) &&
        !inScope(GUMBO_TAG_TH, G::kTableScopeBoundary)) {
        return false;
    }
    closeCell();
    return true;
}

void TableModes::closeCell() {
    // td is taken when one is in scope, else th: callers have checked that one of the two is.
    endCell(inScope(GUMBO_TAG_TD, G::kTableScopeBoundary) ? GUMBO_TAG_TD : GUMBO_TAG_TH);
}

void TableModes::endCell(GumboTag tag) {
    generateImpliedEndTags();
    std::size_t at = stack_.size();
    // Finds the topmost element with the tag before popping, to keep its id for cellClosed; the
    // tag is in table scope, so the search ends on it above index 0.
    while (at-- > 1 && stack_[at].tag != tag) {
    }
    const Id cell = stack_[at].id;
    popUntil(tag);
    clearToMarker();
    mode_ = Mode::InRow;
    cellClosed(cell);
}

bool TableModes::endCurrentCell(Id cell) {
    // endCell without implied end tags or a search. It applies only when the cell is on top and
    // the formatting list ends in an entry whose id is kNone, the marker pushed as the cell
    // opened. Popping the element and that entry leaves what endCell would leave there.
    if (mode_ != Mode::InCell || current() != cell || foreignOpen() || formatting_.empty() ||
        formatting_.back().id != kNone)
        return false;
    pop();
    formatting_.pop_back();
    mode_ = Mode::InRow;
    cellClosed(cell);
    return true;
}

bool TableModes::endInTable(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_TABLE:
            // The result is not passed on: the end tag is used up whether a table closed or not.
            closeTable();
            return false;
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TR:
            return false;
        default: {
            // Other end tags are handled as in body with fostering on, and their answer is passed
            // on.
            foster_ = true;
            const bool again = endInBody(t);
            foster_ = false;
            return again;
        }
    }
}

bool TableModes::endInCaption(const HtmlToken& t) {
    const GumboTag tag = t.tag;
    if (tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_TABLE) {
        if (!inScope(GUMBO_TAG_CAPTION, G::kTableScopeBoundary)) return false;
        // Implied end tags come only for a caption end tag; a table end tag closes the caption and
        // returns true, to close the table in InTable.
        if (tag == GUMBO_TAG_CAPTION) generateImpliedEndTags();
        popUntil(GUMBO_TAG_CAPTION);
        clearToMarker();
        mode_ = Mode::InTable;
        return tag == GUMBO_TAG_TABLE;
    }
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_COL || tag == GUMBO_TAG_COLGROUP ||
        tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TD ||
        tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_THEAD ||
        tag == GUMBO_TAG_TR) {
        return false;
    }
    return endInBody(t);
}

bool TableModes::endInColumnGroup(GumboTag tag) {
    if (tag == GUMBO_TAG_COLGROUP) {
        // A colgroup end tag with no colgroup on top is dropped.
        if (currentTag() != GUMBO_TAG_COLGROUP) return false;
        pop();
        mode_ = Mode::InTable;
        return false;
    }
    // A col end tag is dropped; any other closes the group and is handled again.
    if (tag == GUMBO_TAG_COL) return false;
    if (currentTag() != GUMBO_TAG_COLGROUP) decline("a column group out of place");
    pop();
    mode_ = Mode::InTable;
    return true;
}

bool TableModes::endInTableBody(const HtmlToken& t) {
    const GumboTag tag = t.tag;
    // A row group end tag closes its group when in scope, after clearing to it; otherwise it is
    // dropped.
    if (G::kRowGroups[tag]) {
        if (!inScope(tag, G::kTableScopeBoundary)) return false;
        clearToTableBodyContext();
        pop();
        mode_ = Mode::InTable;
        return false;
    }
    // A table end tag leaves the row group and is handled again in InTable.
    if (tag == GUMBO_TAG_TABLE) return leaveTableBody();
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
        tag == GUMBO_TAG_TR || tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML ||
        tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
        return false;
    }
    return endInTable(t);
}

bool TableModes::endInRow(const HtmlToken& t) {
    const GumboTag tag = t.tag;
    if (tag == GUMBO_TAG_TR) {
        // A tr end tag closes the row and is used up; a table end tag closes it and is handled
        // again, so that the row group and then the table close in turn.
        closeRow();
        return false;
    }
    if (tag == GUMBO_TAG_TABLE) return closeRow();
    // A row group end tag closes the row only when that group is in scope, then is handled again
    // in InTableBody to close the group.
    if (G::kRowGroups[tag]) {
        if (!inScope(tag, G::kTableScopeBoundary)) return false;
        return closeRow();
    }
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
        tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TD ||
        tag == GUMBO_TAG_TH) {
        return false;
    }
    return endInTable(t);
}

bool TableModes::endInCell(const HtmlToken& t) {
    const GumboTag tag = t.tag;
    // A td or th end tag needs a cell of that same tag in scope: a td end tag with only a th open
    // is dropped.
    if (G::kCells[tag]) {
        if (!inScope(tag, G::kTableScopeBoundary)) return false;
        endCell(tag);
        return false;
    }
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
        tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML) {
        return false;
    }
    // A tag of kTableParts in scope closes the cell and is handled again in InRow.
    if (G::kTableParts[tag]) {
        if (!inScope(tag, G::kTableScopeBoundary)) return false;
        closeCell();
        return true;
    }
    return endInBody(t);
}

void TableModes::textInTable(Span span, Span rest) {
    // Inside an element that was itself moved in front of the table, text
    // goes into that element; white space alone reopens no formatting there.
    if (!G::kTableParts[currentTag()]) {
        if (rest.size == 0) return insertText(span);
        return textInBody(span);
    }
    // Only white space stays in a table; a run with other text in it moves
    // in front of the table whole.
    if (rest.size == 0) {
        // Between the cells of a table that is read, nothing reads it.
        if (foldCells_ && !readable(current())) return dropText(span);
        return insertText(span);
    }
    // Formatting reopened around it goes in front of the table too.
    foster_ = true;
    reconstruct();
    insertText(span);
    foster_ = false;
}

bool TableModes::textInColumnGroup(Span head, Span rest) {
    // head is inserted whatever follows; with nothing after it the column group stays open.
    insertText(head);
    if (rest.size == 0) return false;
    // Other text closes the group, which must be on top, and the token is handled again in
    // InTable.
    if (currentTag() != GUMBO_TAG_COLGROUP) decline("text in a column group");
    pop();
    mode_ = Mode::InTable;
    return true;
}

}  // namespace korvelin::builder
