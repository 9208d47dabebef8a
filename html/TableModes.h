#pragma once
#include "html/InBodyMode.h"

namespace korvelin::builder {

// The table insertion modes of the compact tree builder: in table, in
// caption, in column group, in table body, in row and in cell. Each start,
// end or text handler returns true when the token is to be handled again in
// the mode it switched to.
class TableModes : protected InBodyMode {
protected:
    using InBodyMode::InBodyMode;

    bool inTable(const HtmlToken& t);
    bool inCaption(const HtmlToken& t);
    bool startInColumnGroup(const HtmlToken& t);
    bool inTableBody(const HtmlToken& t);
    bool inRow(const HtmlToken& t);
    bool inCell(const HtmlToken& t);

    bool endInTable(const HtmlToken& t);
    bool endInCaption(const HtmlToken& t);
    bool endInColumnGroup(GumboTag tag);
    bool endInTableBody(const HtmlToken& t);
    bool endInRow(const HtmlToken& t);
    bool endInCell(const HtmlToken& t);

    // Text in a table, a row group or a row.
    void textInTable(Span span, Span rest);
    // Text in a column group: its leading white space stays, the rest is
    // handled again in the table.
    bool textInColumnGroup(Span head, Span rest);

    // The mode for the elements open now, after the ones above were closed.
    void resetMode();
    // What the end tag of `cell` does where the cell is the current node
    // and nothing was put in the list of formatting elements since it
    // opened: false, having done nothing, anywhere else.
    bool endCurrentCell(Id cell);

private:
    void clearToTableContext();
    void clearToTableBodyContext();
    void clearToRowContext();
    // False when the table is not open (the tag is then ignored).
    bool closeTable();
    bool leaveTableBody();
    bool closeRow();
    void closeCell();
    // Closes the open cell of `tag` (td or th), which is in table scope.
    void endCell(GumboTag tag);
};

}  // namespace korvelin::builder
