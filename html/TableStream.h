#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "html/HtmlDocument.h"

namespace korvelin {

// Receives a document's tables while the compact tree builder reads it, so
// that their rows need not wait in the tree for the whole page: each table
// that stands outside any other table as it opens, with its row groups as
// they open, and each of its rows and captions whole, once closed and before
// the builder drops them. What it receives comes in document order, and
// what it received is no longer in the finished tree.
// A cell the builder read straight into its text and kept out of the tree:
// a td or th of a row, with the colspan and rowspan it was given.
struct StreamedCell {
    // Sixteen bytes can be read from its start: a row's texts are held in
    // one buffer with room past its end.
    std::string_view text;
    std::optional<std::string_view> colspan;
    std::optional<std::string_view> rowspan;
    bool header = false;
};

class TableStream {
public:
    virtual ~TableStream() = default;
    // A table, or a row group of it, opened. `hiddenAbove`: the table's
    // ancestors keep it from rendering.
    virtual void enter(HtmlElement element, bool hiddenAbove) = 0;
    virtual void leave(HtmlElement element) = 0;
    // A closed element of the table (a row, a caption, a row group), with
    // everything in it.
    virtual void whole(HtmlElement element) = 0;
    // A closed row whose cells, all of them, were read straight into their
    // texts and are not in the tree. Only a plain row's cells are: it has no
    // hidden attribute and no style that changes its layout.
    virtual void row(HtmlElement row, const std::vector<StreamedCell>& cells) = 0;
    // What was received is void: the text is read again, as a whole tree.
    virtual void reset() = 0;
};

}  // namespace korvelin
