#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/HtmlLimits.h"
#include "html/HtmlTree.h"

namespace korvelin {

class TableStream;

// Builds an HtmlTree from HTML text in one linear pass, many times faster
// and in a fraction of the memory of the full HTML parser, for the markup
// that data pages are made of: nested elements, tables, the usual implied
// end tags (a cell closing the cell before it, a block closing an open p),
// content stray inside a table (moved in front of it), forms, raw-text
// elements, comments, character references, svg and math islands, select
// lists, templates (contents passed over), legacy doctypes. The tree is the
// one the full parser builds, less comments and template contents.
//
// Markup whose tree needs the parser's deeper error recovery is declined
// rather than guessed at: misnested formatting elements, HTML inside svg or
// math, frames, rare tokenizer states, and the few places where the parser
// departs from the HTML standard. The caller parses a declined text with the
// full parser; `declined` and `declinedLine` say why and where.
class HtmlTreeBuilder {
public:
    struct Outcome {
        std::optional<HtmlTree> tree;
        std::string declined;          // why, when there is no tree
        std::size_t declinedLine = 0;  // where (from 1), when there is no tree
        bool outOfMemory = false;      // declined because memory ran out
        // Why the markup is refused outright (nested deeper than `maxDepth`),
        // when there is no tree: asking the full parser would not help.
        std::string refused;
        // [begin, end) in the text of each numeric reference past the last
        // code point that the tree has as U+FFFD: where the full parser,
        // which misreads them, would need its text repaired to agree.
        std::vector<std::pair<std::size_t, std::size_t>> oversizedReferences;
        // [begin, end) in the text of the content of each noscript element
        // in the body that the builder read (up to where it declined, when
        // it did): raw text to a browser, where scripting is on, but markup
        // to the full parser unless escaped (see NoscriptText).
        std::vector<std::pair<std::size_t, std::size_t>> noscriptTexts;
        // Where in the text a dialog or search start tag closed an open
        // paragraph, which the full parser, older than those elements, does
        // not do unless handed a "</p>" there (see ParserInput).
        std::vector<std::size_t> paragraphsClosed;
        // Where in the text the name of each isindex start or end tag ends.
        // A browser reads isindex as an element of no meaning of its own;
        // the full parser, older, makes a search form of it, and is handed
        // another name there (see ParserInput).
        std::vector<std::size_t> isindexTags;
        // Why the text was read a second time into a whole tree, after
        // folding cells or streaming tables went wrong; "" when it was not.
        std::string readWhole;
    };

    // `text` is UTF-8 whose line breaks are already "\n" alone. `budget`
    // bounds the tree's memory; a text that needs more is declined. Elements
    // nested more than `maxDepth` deep are refused. Setting `*cancel` stops
    // the build soon after (declined, "cancelled").
    //
    // With `foldCells`, each table cell that closes with no table, row, cell
    // or caption inside it, and no cell or caption around it, keeps only its
    // innerText (HtmlTree::foldedText) and no contents, and white space
    // between the cells of such tables is left out: the table walk reads
    // the same tables from a tree a fraction of the size. Such a tree
    // answers innerText for cells and captions only.
    //
    // With a `stream`, each table outside any other goes there as it is
    // read, its rows as they close, and none of it stays in the tree (see
    // TableStream). When something read later could change what was handed
    // on, the stream is reset and the text read again into a whole tree.
    //
    // `passed`, when set, is told now and then that the build has read the
    // text before a position; it may read it again, from a second build.
    //
    // `screened`: the text was found to hold no NUL, carriage return,
    // control character other than white space, or noncharacter, which the
    // builder otherwise looks for first.
    using Passed = std::function<void(std::size_t position)>;
    static Outcome build(std::string_view text, std::size_t budget,
                         const std::atomic<bool>* cancel = nullptr,
                         std::size_t maxDepth = HtmlLimits{}.maxDepth, bool foldCells = false,
                         TableStream* stream = nullptr, const Passed& passed = {},
                         bool screened = false);

private:
    class Builder;
    static Outcome attempt(std::string_view text, std::size_t budget,
                           const std::atomic<bool>* cancel, std::size_t maxDepth, bool foldCells,
                           TableStream* stream, const char* readWhole, const Passed& passed,
                           bool screened);
};

}  // namespace korvelin
