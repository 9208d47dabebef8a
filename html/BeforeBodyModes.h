#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "html/ForeignContent.h"

namespace korvelin::builder {

// The insertion modes from the start of a document to its body (initial,
// before html, before head, in head, after head), and the head's rules that
// the later modes use too: the elements inserted wherever they appear and
// the raw-text elements. Each start, end or text handler returns true when
// the token is to be handled again in the mode it switched to.
class BeforeBodyModes : protected ForeignContent {
protected:
    using ForeignContent::ForeignContent;

    enum class Raw { Rcdata, Rawtext, Script };

    void doctype();
    bool leaveInitial();

    bool startBeforeHtml(const HtmlToken& t);
    bool startBeforeHead(const HtmlToken& t);
    bool startInHead(const HtmlToken& t);
    bool startAfterHead(const HtmlToken& t);

    bool endBeforeHtml(GumboTag tag);
    bool endBeforeHead(GumboTag tag);
    bool endInHead(GumboTag tag);
    bool endAfterHead(GumboTag tag);

    // Text in the modes before the body: the white space at its start
    // (`head`) and what follows (`rest`). True to handle `rest` again.
    bool textBeforeBody(Span head, Span rest);

    void endOfFile();

    // Elements that the rules for a document's head insert wherever they
    // appear. True when `t` was one of them.
    bool headElement(const HtmlToken& t);
    // The text of a raw-text element up to its end tag, then the end tag.
    void rawText(const HtmlToken& t, Raw kind);
    // A noscript element in the body: with scripting on, as in a browser
    // that shows the page, its content is raw text and no markup at all.
    void noscript(const HtmlToken& t);
    // [begin, end) of each such content read so far: the full parser reads
    // noscript with scripting off, so it needs that text escaped to agree.
    std::vector<std::pair<std::size_t, std::size_t>> noscripts_;
    // Where a start tag closed an open paragraph that the full parser would
    // leave open (see InBodyMode).
    std::vector<std::size_t> paragraphsClosed_;
    // Where the name of an isindex tag ends (see HtmlTreeBuilder::Outcome).
    std::vector<std::size_t> isindexTags_;
    static constexpr std::size_t kIsindexLength = 7;
    // A template element: its contents are no part of the document a
    // browser shows (the table walk and innerText skip them), so the tree
    // keeps the element alone and the text up to its end tag is passed over.
    void templateElement(const HtmlToken& t);

private:
    class CellMarkers;
    static Quirks quirksOf(std::string_view doctype);
    // Moves pos_ past the end tag of the template whose contents start there.
    void skipTemplateContents();
};

}  // namespace korvelin::builder
