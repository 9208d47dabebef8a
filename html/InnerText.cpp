#include "html/InnerText.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/Ascii.h"
#include "html/DomVisit.h"
#include "html/ElementGroups.h"
#include "html/HtmlTree.h"
#include "html/InlineStyle.h"
#include "html/LayoutRecording.h"
#include "html/PlainLine.h"
#include "html/TextTransform.h"

namespace korvelin {
namespace {

bool collapsible(char c) {
    return PlainLine::collapsible(c);
}

// How one element renders.
struct Look {
    Display display = Display::Inline;
    bool blockifies = false;
    // Set when the element's style says.
    std::optional<bool> visible;
    std::optional<Inherited<WhiteSpace>> whiteSpace;
    std::optional<Inherited<CaseTransform>> transform;
    std::optional<TextTransform::Language> language;  // its lang attribute's
};

template <class Dom>
Display defaultDisplay(const Dom& dom, typename Dom::Node node) {
    const GumboTag tag = dom.tag(node);
    if (ElementGroups::kNotRendered[tag]) return Display::None;
    if (ElementGroups::kReplaced[tag]) return Display::Replaced;
    if (ElementGroups::kDisplayBlock[tag]) return Display::Block;
    switch (tag) {
        case GUMBO_TAG_UNKNOWN: {
            // The parser knows no dialog or search element; their names tell.
            const std::string_view name = dom.unknownName(node);
            if (Ascii::equalsNoCase(name, "dialog")) {
                return dom.attribute(node, "open") ? Display::Block : Display::None;
            }
            return Ascii::equalsNoCase(name, "search") ? Display::Block : Display::Inline;
        }
        case GUMBO_TAG_INPUT: {
            const auto type = dom.attribute(node, "type");
            if (type && Ascii::equalsNoCase(Ascii::trim(*type), "hidden")) return Display::None;
            return Display::Replaced;
        }
        case GUMBO_TAG_BR:
            return Display::LineBreak;
        case GUMBO_TAG_P:
            return Display::Paragraph;
        // Chromium's style sheet makes an option a block inside a select and
        // outside one alike.
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            return Display::Block;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            return Display::Cell;
        case GUMBO_TAG_TR:
            return Display::Row;
        default:
            return Display::Inline;
    }
}

// An svg or MathML element of a name the parser has no tag for ("text",
// "defs", "mrow", "semantics").
template <class Dom>
bool isForeignElement(const Dom& dom, typename Dom::Node node, GumboNamespaceEnum ns,
                      std::string_view name) {
    return dom.ns(node) == ns && dom.tag(node) == GUMBO_TAG_UNKNOWN &&
           Ascii::equalsNoCase(dom.unknownName(node), name);
}

template <class Dom>
bool isSvgElement(const Dom& dom, typename Dom::Node node, std::string_view name) {
    return isForeignElement(dom, node, GUMBO_NAMESPACE_SVG, name);
}

template <class Dom>
bool isMathElement(const Dom& dom, typename Dom::Node node, std::string_view name) {
    return isForeignElement(dom, node, GUMBO_NAMESPACE_MATHML, name);
}

// The MathML elements whose text is laid out: text elsewhere in math is not.
template <class Dom>
bool isMathToken(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_MATHML) return false;
    switch (dom.tag(node)) {
        case GUMBO_TAG_MI:
        case GUMBO_TAG_MO:
        case GUMBO_TAG_MN:
        case GUMBO_TAG_MS:
        case GUMBO_TAG_MTEXT:
            return true;
        default:
            return false;
    }
}

// An svg or math island sits on lines of its own, and so do the text
// elements of svg and the HTML of a foreignObject there; what svg keeps for
// reference or description renders nothing. Every element of math is a box
// of its own, on lines of its own, except its annotations, which render
// nothing.
template <class Dom>
Display foreignDisplay(const Dom& dom, typename Dom::Node node) {
    const GumboTag tag = dom.tag(node);
    if (dom.ns(node) == GUMBO_NAMESPACE_MATHML) {
        return tag == GUMBO_TAG_ANNOTATION_XML || isMathElement(dom, node, "annotation")
                   ? Display::None
                   : Display::Block;
    }
    if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH || tag == GUMBO_TAG_FOREIGNOBJECT ||
        isSvgElement(dom, node, "text"))
        return Display::Block;
    if (dom.ns(node) == GUMBO_NAMESPACE_SVG &&
        (tag == GUMBO_TAG_DESC || tag == GUMBO_TAG_TITLE || isSvgElement(dom, node, "metadata") ||
         isSvgElement(dom, node, "defs")))
        return Display::None;
    return Display::Inline;
}

template <class Dom>
Look lookOf(const Dom& dom, typename Dom::Node node) {
    Look look;
    const Look none{Display::None, false, {}, {}, {}, {}};
    if (dom.isTemplate(node)) return none;
    const bool attributes = dom.hasAttributes(node);
    std::optional<std::string_view> hidden, styleAttribute, lang;
    if (attributes) dom.hiddenAndStyle(node, hidden, styleAttribute, &lang);
    if (lang) look.language = TextTransform::languageOf(*lang);
    // hidden="until-found" hides the contents of a box that contains them
    // (a block, not an inline element), and the box adds no line breaks.
    const bool untilFound = hidden && Ascii::equalsNoCase(*hidden, "until-found");
    // MathML elements render whatever their hidden attribute says.
    if (hidden && !untilFound && dom.ns(node) != GUMBO_NAMESPACE_MATHML) return none;
    const bool html = dom.ns(node) == GUMBO_NAMESPACE_HTML;
    look.display = html ? defaultDisplay(dom, node) : foreignDisplay(dom, node);
    if (look.display == Display::None || !attributes) return look;
    const InlineStyle style = InlineStyle::of(styleAttribute);
    look.visible = style.visible;
    look.whiteSpace = style.whiteSpace;
    look.transform = style.textTransform;
    // Outside HTML a display hides an element or leaves it as it is.
    if (!html) {
        if (style.display == Display::None) look.display = Display::None;
        return look;
    }
    if (style.display) look.display = *style.display;
    look.blockifies = style.blockifies;
    if (untilFound && look.display != Display::Inline && look.display != Display::None) {
        look.display = Display::Skipped;
    }
    return look;
}

template <class Dom>
bool preservesSpace(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_HTML) return false;
    return ElementGroups::kPreformatted[dom.tag(node)];
}

template <class Dom>
bool hasTag(const Dom& dom, typename Dom::Node node, GumboTag tag) {
    return dom.isElement(node) && dom.tag(node) == tag;
}

template <class Dom>
bool isClosedDetails(const Dom& dom, typename Dom::Node node) {
    return hasTag(dom, node, GUMBO_TAG_DETAILS) && dom.ns(node) == GUMBO_NAMESPACE_HTML &&
           !dom.attribute(node, "open");
}

// Whether a child of an svg switch passes the tests a browser makes of it:
// it is an svg element, each extension it requires is the HTML or MathML
// namespace, and one of its languages, if it names any, is English (the
// language of the browser this follows).
template <class Dom>
bool meetsConditions(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_SVG) return false;
    const auto items = [](std::string_view list, auto&& each) {
        bool any = false;
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view item = Ascii::trim(list.substr(0, comma));
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            if (!item.empty() && !each(item)) return false;
            any = any || !item.empty();
        }
        return any;
    };
    if (const auto extensions = dom.attribute(node, "requiredExtensions")) {
        const bool supported = items(*extensions, [](std::string_view e) {
            return e == "http://www.w3.org/1999/xhtml" || e == "http://www.w3.org/1998/Math/MathML";
        });
        if (!supported) return false;
    }
    if (const auto languages = dom.attribute(node, "systemLanguage")) {
        bool english = false;
        items(*languages, [&](std::string_view l) {
            english = english || Ascii::equalsNoCase(l.substr(0, l.find('-')), "en");
            return true;
        });
        if (!english) return false;
    }
    return true;
}

// The text a form control shows inside its box, which innerText leaves out
// but a word that capitalize sees goes on from: a text field's value, a
// textarea's text. None for other elements.
template <class Dom>
std::optional<std::string_view> controlText(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_HTML) return std::nullopt;
    if (dom.tag(node) == GUMBO_TAG_TEXTAREA) {
        const auto text = dom.first(node);
        return text != Dom::kNull && dom.isText(text) ? dom.text(text) : std::string_view();
    }
    if (dom.tag(node) != GUMBO_TAG_INPUT) return std::nullopt;
    const auto type = dom.attribute(node, "type");
    const std::string_view kind = type ? Ascii::trim(*type) : std::string_view("text");
    for (const char* field : {"text", "search", "url", "tel", "email", "number", "password"}) {
        if (Ascii::equalsNoCase(kind, field)) return dom.attribute(node, "value").value_or("");
    }
    return std::nullopt;
}

template <class Dom>
bool rendersAs(const Dom& dom, typename Dom::Node node, Display display) {
    return dom.isElement(node) && lookOf(dom, node).display == display;
}

// A later rendered cell in the same row: a hidden last cell adds no tab.
template <class Dom>
bool hasLaterCell(const Dom& dom, typename Dom::Node cell) {
    for (auto s = dom.next(cell); s != Dom::kNull; s = dom.next(s)) {
        if (rendersAs(dom, s, Display::Cell)) return true;
    }
    return false;
}

// A later rendered row of the same table, in this row group or a later one.
template <class Dom>
bool hasLaterRow(const Dom& dom, typename Dom::Node row) {
    for (auto s = dom.next(row); s != Dom::kNull; s = dom.next(s)) {
        if (rendersAs(dom, s, Display::Row)) return true;
    }
    const auto parent = dom.parent(row);
    if (parent == Dom::kNull || !dom.isElement(parent)) return false;
    const GumboTag group = dom.tag(parent);
    if (group != GUMBO_TAG_TBODY && group != GUMBO_TAG_THEAD && group != GUMBO_TAG_TFOOT)
        return false;
    for (auto next = dom.next(parent); next != Dom::kNull; next = dom.next(next)) {
        if (!dom.isElement(next) || lookOf(dom, next).display == Display::None) continue;
        for (auto r = dom.first(next); r != Dom::kNull; r = dom.next(r)) {
            if (rendersAs(dom, r, Display::Row)) return true;
        }
    }
    return false;
}

// Lays text out into lines. Everything a walk renders comes through these
// few calls, so that a recording of them (LayoutRecording) can be played into
// another renderer later.
class Renderer {
public:
    std::string take(bool validUtf8) {
        PlainLine::finish(out_, validUtf8);
        return std::move(out_);
    }

    // Collapsible white space: one pending space.
    void space() { pendingSpace_ = true; }

    void word(std::string_view word) {
        flushBreaks();
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        pendingSpace_ = false;
        out_ += word;
        atLineStart_ = false;
    }

    // Text whose white space is kept (inside pre).
    void preserved(std::string_view text) {
        if (text.empty()) return;
        flushBreaks();
        // A collapsible space before kept white space ends no line: it stays.
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        out_ += text;
        atLineStart_ = out_.back() == '\n';
        pendingSpace_ = false;
    }

    // Text that a rendering adds of itself ("\n" for br, "\t" after a cell).
    void literal(char c) {
        flushBreaks();
        out_ += c;
        atLineStart_ = true;
        pendingSpace_ = false;
    }

    // An image, a form control or invisible text: no text, but it stands
    // between white space. It does not keep the blank lines of an otherwise
    // empty block around it.
    void atomic() {
        if (breaks_ > 0) {
            atomQueued_ = true;
            pendingSpace_ = false;
            return;
        }
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        pendingSpace_ = false;
        atLineStart_ = false;
    }

    void requireBreaks(int count) {
        pendingSpace_ = false;
        atomQueued_ = false;
        if (out_.empty()) return;  // no blank lines in front of the text
        breaks_ = std::max(breaks_, count);
    }

private:
    void flushBreaks() {
        if (breaks_ == 0) return;
        out_.append(static_cast<std::size_t>(breaks_), '\n');
        breaks_ = 0;
        atLineStart_ = !atomQueued_;
        atomQueued_ = false;
    }

    std::string out_;
    int breaks_ = 0;
    bool pendingSpace_ = false;
    bool atLineStart_ = true;
    bool atomQueued_ = false;  // an atom sits after the pending line breaks
};

// What an element hands down to its contents.
struct Context {
    WhiteSpace whiteSpace = WhiteSpace::Collapse;
    CaseTransform transform = CaseTransform::None;
    // The language its lang attribute, or an ancestor's, names.
    TextTransform::Language language = TextTransform::Language::Other;
    // False inside svg, except within its text and foreignObject elements.
    bool textRenders = true;
    bool visible = true;
    // Chromium gives the text of an option as written, white space
    // collapsed, whatever the styles in and around it say; a cell inside
    // one has a text of its own all the same.
    bool inOption = false;
    bool operator==(const Context&) const = default;
};

// Text whose white space collapses: a run of it is one space, dropped at
// the start and end of a line. Where line breaks are kept (pre-line), each
// is a line break of its own, and the spaces around it go.
template <class Sink>
void emitCollapsed(Sink& sink, std::string_view text, bool keepBreaks) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (keepBreaks && text[i] == '\n') {
            sink.literal('\n');
            ++i;
        } else if (collapsible(text[i])) {
            sink.space();
            while (i < n && collapsible(text[i]) && !(keepBreaks && text[i] == '\n')) ++i;
        } else {
            std::size_t end = i + 1;
            while (end < n && !collapsible(text[end])) ++end;
            sink.word(text.substr(i, end - i));
            i = end;
        }
    }
}

// What a text node gives, in the case its context asks for. Invisible text
// takes its place on the line like an image, without characters.
template <class Sink>
void emitText(Sink& sink, std::string_view text, const Context& here, TextTransform& cases) {
    text = cases.apply(text, here.transform, here.language);
    if (!here.visible) {
        const bool kept = here.whiteSpace != WhiteSpace::Collapse && !text.empty();
        if (!PlainLine::onlySpace(text) || kept) sink.atomic();
        return;
    }
    if (here.whiteSpace == WhiteSpace::Preserve) {
        sink.preserved(text);
        return;
    }
    emitCollapsed(sink, text, here.whiteSpace == WhiteSpace::PreserveBreaks);
}

// Hands `each` the texts inside an element in document order (template
// contents aside), while it returns true.
template <class Dom, class Each>
void eachText(const Dom& dom, typename Dom::Node element, Each&& each) {
    std::vector<typename Dom::Node> stack{dom.first(element)};
    while (!stack.empty()) {
        const auto c = stack.back();
        if (c == Dom::kNull) {
            stack.pop_back();
            continue;
        }
        stack.back() = dom.next(c);
        if (dom.isText(c)) {
            if (!each(dom.text(c))) return;
        } else if (dom.isElement(c) && !dom.isTemplate(c)) {
            stack.push_back(dom.first(c));
        }
    }
}

// An mi of one character, which math sets in italic (unless its
// mathvariant is "normal").
template <class Dom>
bool isMathItalic(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_MATHML || dom.tag(node) != GUMBO_TAG_MI) return false;
    if (const auto variant = dom.attribute(node, "mathvariant");
        variant && Ascii::equalsNoCase(*variant, "normal"))
        return false;
    std::size_t characters = 0;
    eachText(dom, node, [&](std::string_view text) {
        for (const char b : text) characters += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
        return characters <= 1;
    });
    return characters == 1;
}

template <class Dom>
Context contextOf(const Dom& dom, typename Dom::Node node, const Look& look, Context outer,
                  bool optionAsWritten = true) {
    Context c;
    const bool html = dom.ns(node) == GUMBO_NAMESPACE_HTML;
    const GumboTag tag = dom.tag(node);
    const auto preformatted =
        preservesSpace(dom, node) ? std::optional(WhiteSpace::Preserve) : std::nullopt;
    // In quirks mode a table sets white space back to normal.
    const bool reset = html && tag == GUMBO_TAG_TABLE && dom.quirks();
    c.whiteSpace = Inherited<WhiteSpace>::resolve(look.whiteSpace, preformatted,
                                                  reset ? WhiteSpace::Collapse : outer.whiteSpace);
    // Form controls and options take no text-transform from around them.
    const bool control =
        html && (tag == GUMBO_TAG_BUTTON || tag == GUMBO_TAG_SELECT || tag == GUMBO_TAG_OPTION);
    auto byTag = control ? std::optional(CaseTransform::None) : std::nullopt;
    if (isMathItalic(dom, node)) byTag = CaseTransform::MathItalic;
    c.transform = Inherited<CaseTransform>::resolve(look.transform, byTag, outer.transform);
    c.inOption = optionAsWritten && (outer.inOption || (html && tag == GUMBO_TAG_OPTION));
    if (c.inOption) {
        c.whiteSpace = WhiteSpace::Collapse;
        c.transform = CaseTransform::None;
    }
    c.textRenders =
        !hasTag(dom, node, GUMBO_TAG_SVG) && !hasTag(dom, node, GUMBO_TAG_MATH) &&
        (outer.textRenders || isSvgElement(dom, node, "text") || isMathToken(dom, node) ||
         (dom.ns(node) == GUMBO_NAMESPACE_SVG && hasTag(dom, node, GUMBO_TAG_FOREIGNOBJECT)));
    c.visible = look.visible.value_or(outer.visible);
    c.language = look.language.value_or(outer.language);
    return c;
}

template <class Dom>
struct Frame {
    typename Dom::Node node;
    typename Dom::Node next;  // the next child to visit
    Display display;
    Context context;
    bool closedDetails;
    bool blockifies;
    // An svg switch shows only the first of its children whose conditions
    // hold, and a MathML semantics its first child: whether that one came.
    enum class FirstChild : std::uint8_t {
        No,
        Switch,
        Semantics,
        Chosen
    } firstChild = FirstChild::No;
};

template <class Dom>
typename Frame<Dom>::FirstChild firstChildOnly(const Dom& dom, typename Dom::Node node) {
    using F = typename Frame<Dom>::FirstChild;
    if (isSvgElement(dom, node, "switch")) return F::Switch;
    if (isMathElement(dom, node, "semantics")) return F::Semantics;
    return F::No;
}

// The layout of every nested cell a walk meets, kept until the table walk
// asks for the cell: a cell's text then costs the walk of its own markup
// once, not once more for every cell around it. A cell's recording refers to
// the recordings of the cells nested in it rather than holding a copy, so the
// memo grows with the document's text, not with its depth. Entries are in
// document order, the order in which cells are asked for; one asked for out
// of that order starts afresh. Each entry keeps the node's place among its
// neighbours, so that a memo left by a walk that was abandoned never answers
// for another document.
struct CellMemo {
    struct Entry {
        std::uint64_t node;
        std::uint64_t parent;
        std::uint64_t next;
        Context context;
        LayoutRecording recording;
    };

    std::vector<Entry> entries;
    std::size_t nextEntry = 0;
    // What the ancestors of the last element asked about hand it, for the
    // next one of the same parent (the next cell of a row).
    struct Ancestry {
        std::uint64_t parent = 0;
        std::uint64_t generation = 0;
        std::optional<Context> context;
        bool known = false;
    } ancestry;

    void reset() {
        entries.clear();
        entries.shrink_to_fit();
        nextEntry = 0;
    }

    template <class Sink>
    void play(std::size_t entry, Sink& sink) const {
        entries[entry].recording.playInto(sink, [&](std::size_t e) { play(e, sink); });
    }
};

template <class Dom>
std::deque<std::vector<Frame<Dom>>>& framePool() {
    // One stack per nesting level of cells, kept between calls: a table walk
    // asks for the text of every cell, and most cells are shallow.
    thread_local std::deque<std::vector<Frame<Dom>>> pool;
    return pool;
}

template <class Dom, class Sink>
void renderContents(const Dom& dom, typename Dom::Node root, Context outer, Sink& sink,
                    CellMemo* memo, std::size_t level);

// Lays out a nested cell's contents through the memo: recorded once, played
// here, and kept for when the cell itself is asked for.
template <class Dom, class Sink>
void renderNestedCell(const Dom& dom, typename Dom::Node cell, Context outer, Sink& sink,
                      CellMemo& memo, std::size_t level) {
    const std::size_t at = memo.entries.size();
    memo.entries.push_back(
        {dom.key(cell), dom.key(dom.parent(cell)), dom.key(dom.next(cell)), outer, {}});
    LayoutRecording recording;
    renderContents(dom, cell, outer, recording, &memo, level + 1);
    memo.entries[at].recording = std::move(recording);
    if constexpr (std::is_same_v<Sink, LayoutRecording>) {
        sink.nested(at);
    } else {
        memo.play(at, sink);
    }
}

template <class Dom>
bool isSelect(const Dom& dom, typename Dom::Node node) {
    return dom.ns(node) == GUMBO_NAMESPACE_HTML && dom.tag(node) == GUMBO_TAG_SELECT;
}

template <class Dom, class Sink>
void finishElement(const Dom& dom, const Frame<Dom>& done, Sink& sink) {
    if (!done.context.visible) return;
    if (done.display == Display::Block) sink.requireBreaks(1);
    if (done.display == Display::Paragraph) sink.requireBreaks(2);
    if (done.display == Display::Row && hasLaterRow(dom, done.node)) sink.literal('\n');
    if (done.display == Display::Cell && hasLaterCell(dom, done.node)) sink.literal('\t');
    if (isSelect(dom, done.node)) sink.atomic();
}

// What an element's box adds in front of its contents; false when they are
// not laid out.
template <class Sink>
bool openBox(Sink& sink, Display display, bool visible) {
    switch (display) {
        case Display::None:
        case Display::Skipped:
            return false;
        case Display::LineBreak:
            if (visible) sink.literal('\n');
            return false;
        case Display::Replaced:
            sink.atomic();
            return false;
        case Display::Block:
            if (visible) sink.requireBreaks(1);
            return true;
        case Display::Paragraph:
            if (visible) sink.requireBreaks(2);
            return true;
        default:
            return true;
    }
}

// Renders the contents of `root` (not what root adds around them) into
// `sink`; `outer` is what root's parent hands down.
template <class Dom, class Sink>
void renderContents(const Dom& dom, typename Dom::Node root, Context outer, Sink& sink,
                    CellMemo* memo, std::size_t level) {
    auto& pool = framePool<Dom>();
    while (pool.size() <= level) pool.emplace_back();
    std::vector<Frame<Dom>>& stack = pool[level];
    stack.clear();
    const Look rootLook = lookOf(dom, root);
    if (rootLook.display == Display::Skipped) return;
    stack.push_back({root, dom.isTemplate(root) ? Dom::kNull : dom.first(root), Display::Inline,
                     contextOf(dom, root, rootLook, outer), isClosedDetails(dom, root),
                     rootLook.blockifies});
    TextTransform cases;
    while (!stack.empty()) {
        Frame<Dom>& frame = stack.back();
        if (frame.next == Dom::kNull) {
            const Frame<Dom> done = frame;
            stack.pop_back();
            if (stack.empty()) continue;
            finishElement(dom, done, sink);
            if (done.display != Display::Inline && !done.context.inOption) cases.endWord();
            continue;
        }
        const auto c = frame.next;
        frame.next = dom.next(c);
        const Context here = frame.context;
        if (dom.isText(c)) {
            if (!frame.closedDetails && here.textRenders) emitText(sink, dom.text(c), here, cases);
            continue;
        }
        if (!dom.isElement(c)) continue;
        if (frame.closedDetails && !hasTag(dom, c, GUMBO_TAG_SUMMARY)) continue;
        if (frame.firstChild != Frame<Dom>::FirstChild::No) {
            using F = typename Frame<Dom>::FirstChild;
            if (frame.firstChild == F::Chosen ||
                (frame.firstChild == F::Switch && !meetsConditions(dom, c)))
                continue;
            frame.firstChild = F::Chosen;
        }
        const Look look = lookOf(dom, c);
        Display d = look.display;
        if (frame.blockifies && d == Display::Inline) d = Display::Block;
        // A word that capitalize sees goes through inline elements alone,
        // and on from the text a form control shows.
        if (const auto shown = controlText(dom, c)) {
            cases.follow(*shown);
        } else if (d != Display::Inline && d != Display::None && !here.inOption) {
            cases.endWord();
        }
        if (frame.blockifies && d == Display::Replaced) {
            sink.requireBreaks(1);
            sink.atomic();
            sink.requireBreaks(1);
            continue;
        }
        const Context inner = contextOf(dom, c, look, here);
        if (!openBox(sink, d, inner.visible)) continue;
        // A select is a box on the line, with its options' lines inside: the
        // white space on either side of it stays.
        if (inner.visible && isSelect(dom, c)) sink.atomic();
        if (memo != nullptr && d == Display::Cell && dom.ns(c) == GUMBO_NAMESPACE_HTML &&
            (dom.tag(c) == GUMBO_TAG_TD || dom.tag(c) == GUMBO_TAG_TH)) {
            renderNestedCell(dom, c, here, sink, *memo, level);
            // The cell's own tab comes as its frame closes.
            stack.push_back({c, Dom::kNull, d, inner, false, false});
            continue;
        }
        stack.push_back({c, dom.isTemplate(c) ? Dom::kNull : dom.first(c), d, inner,
                         isClosedDetails(dom, c), look.blockifies, firstChildOnly(dom, c)});
    }
}

template <class Dom>
bool hidesContent(const Dom& dom, typename Dom::Node element) {
    return dom.isElement(element) && lookOf(dom, element).display == Display::None;
}

template <class Dom>
bool isRendered(const Dom& dom, typename Dom::Node element) {
    for (auto node = element; node != Dom::kNull && dom.isElement(node); node = dom.parent(node)) {
        if (lookOf(dom, node).display == Display::None) return false;
    }
    return true;
}

template <class Dom>
std::string textContent(const Dom& dom, typename Dom::Node element) {
    std::string out;
    if (!dom.isElement(element) || dom.isTemplate(element)) return out;
    eachText(dom, element, [&](std::string_view text) {
        out += text;
        return true;
    });
    PlainLine::finish(out, Dom::kValidUtf8);
    return out;
}

// Whether an element's attributes leave its layout as its tag gives it: no
// hidden and no style attribute.
template <class Dom>
bool plainAttributes(const Dom& dom, typename Dom::Node node) {
    if (!dom.hasAttributes(node)) return true;
    std::optional<std::string_view> hidden, style;
    dom.hiddenAndStyle(node, hidden, style);
    return !hidden && !style;
}

// Whether an element with no style of its own hands its contents another
// context than it took (see contextOf).
template <class Dom>
bool handsDownItsOwn(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_HTML) return true;
    const GumboTag tag = dom.tag(node);
    return ElementGroups::kPreformatted[tag] || tag == GUMBO_TAG_BUTTON ||
           tag == GUMBO_TAG_SELECT || tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_SVG ||
           (tag == GUMBO_TAG_TABLE && dom.quirks());
}

// What the element's ancestors hand down to it, and whether one of them
// keeps its contents from being laid out: a closed details element (all but
// its summary) or a block with hidden="until-found". A browser gives no text
// for an element there, rendered though it is, nor for one inside svg but
// not inside a foreignObject there.
template <class Dom>
std::optional<Context> ancestry(const Dom& dom, typename Dom::Node element) {
    // Worked out from the outermost ancestor in, as each hands it down.
    thread_local std::vector<std::pair<typename Dom::Node, Look>> chain;
    chain.clear();
    std::optional<TextTransform::Language> language;
    auto below = element;
    for (auto a = dom.parent(element); a != Dom::kNull && dom.isElement(a); a = dom.parent(a)) {
        if (isClosedDetails(dom, a) && !hasTag(dom, below, GUMBO_TAG_SUMMARY)) return std::nullopt;
        below = a;
        // What an ancestor's look hands down comes from two attributes,
        // which most ancestors lack; a plain HTML element other than the few
        // that set white space, case or svg text hands down what it took.
        // The language is the nearest lang attribute's.
        std::optional<std::string_view> hidden, style, lang;
        if (dom.hasAttributes(a)) dom.hiddenAndStyle(a, hidden, style, language ? nullptr : &lang);
        if (lang) language = TextTransform::languageOf(*lang);
        const bool plain = !hidden && !style;
        if (plain && !handsDownItsOwn(dom, a)) continue;
        Look look;
        if (!plain) {
            look = lookOf(dom, a);
            if (look.display == Display::Skipped) return std::nullopt;
        }
        chain.emplace_back(a, look);
    }
    Context c;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        c = contextOf(dom, at->first, at->second, c, false);
    }
    if (!c.textRenders) return std::nullopt;
    c.language = language.value_or(TextTransform::Language::Other);
    return c;
}

// The text of an element that holds only text, inline elements and line
// breaks, none with an attribute that could change the layout, as most cells
// of a data table do: laid out without the general walk. Nothing when the
// element holds anything else.
// Whether a context is the one the root hands down. A language matters only
// to a text-transform, which that context has not.
bool isPlain(const Context& context) {
    Context plain;
    plain.language = context.language;
    return context == plain;
}

template <class Dom>
bool laysOutPlainly(const Dom& dom, typename Dom::Node element, const Context& outer) {
    return isPlain(outer) && plainAttributes(dom, element) && !preservesSpace(dom, element) &&
           !isClosedDetails(dom, element);
}

template <class Dom>
std::optional<std::string> plainText(const Dom& dom, typename Dom::Node element,
                                     const Context& outer) {
    if (!laysOutPlainly(dom, element, outer)) return std::nullopt;
    constexpr std::size_t kDeepest = 16;
    std::array<typename Dom::Node, kDeepest> stack;
    std::size_t depth = 0;
    stack[depth++] = dom.first(element);
    PlainLine line;
    while (depth > 0) {
        const auto c = stack[depth - 1];
        if (c == Dom::kNull) {
            --depth;
            continue;
        }
        stack[depth - 1] = dom.next(c);
        if (dom.isText(c)) {
            line.text(dom.text(c));
            continue;
        }
        if (!dom.isElement(c)) continue;
        if (dom.ns(c) != GUMBO_NAMESPACE_HTML || dom.isTemplate(c) || !plainAttributes(dom, c))
            return std::nullopt;
        const Display display = defaultDisplay(dom, c);
        if (display == Display::LineBreak) {
            line.lineBreak();
        } else if (display != Display::Inline || depth == kDeepest) {
            return std::nullopt;
        } else {
            stack[depth++] = dom.first(c);
        }
    }
    return line.take(Dom::kValidUtf8);
}

// ancestry(), worked out once for all the children of a parent; not where
// the parent is a closed details element, which hands its summary another
// context than its other children.
template <class Dom>
std::optional<Context> sharedAncestry(const Dom& dom, typename Dom::Node element, CellMemo* memo) {
    const auto parent = dom.parent(element);
    if (memo == nullptr || parent == Dom::kNull || !dom.isElement(parent) ||
        isClosedDetails(dom, parent))
        return ancestry(dom, element);
    CellMemo::Ancestry& known = memo->ancestry;
    const std::uint64_t key = dom.key(parent);
    if (!known.known || known.parent != key || known.generation != dom.generation())
        known = {key, dom.generation(), ancestry(dom, element), true};
    return known.context;
}

template <class Dom>
std::string ofRendered(const Dom& dom, typename Dom::Node element, CellMemo* memo) {
    if (element == Dom::kNull || !dom.isElement(element) || dom.isTemplate(element)) return {};
    if (dom.ns(element) != GUMBO_NAMESPACE_HTML) return {};
    const std::optional<Context> outer = sharedAncestry(dom, element, memo);
    if (!outer) return {};
    if (auto plain = plainText(dom, element, *outer)) return std::move(*plain);
    Renderer r;
    if (memo == nullptr) {
        renderContents(dom, element, *outer, r, nullptr, 0);
        return r.take(Dom::kValidUtf8);
    }
    const std::uint64_t key = dom.key(element);
    const std::uint64_t parent = dom.key(dom.parent(element));
    const std::uint64_t next = dom.key(dom.next(element));
    for (std::size_t i = memo->nextEntry; i < memo->entries.size(); ++i) {
        CellMemo::Entry& e = memo->entries[i];
        if (e.node != key || e.parent != parent || e.next != next || !(e.context == *outer))
            continue;
        memo->nextEntry = i + 1;
        memo->play(i, r);
        // Only the cell around it referred to it, and it was asked for.
        e.recording = {};
        return r.take(Dom::kValidUtf8);
    }
    memo->reset();
    renderContents(dom, element, *outer, r, memo, 0);
    return r.take(Dom::kValidUtf8);
}

template <class Dom>
bool inheritsPlainly(const Dom& dom, typename Dom::Node element) {
    if (element == Dom::kNull || !dom.isElement(element)) return false;
    const std::optional<Context> outer = ancestry(dom, element);
    return outer && isPlain(*outer);
}

template <class Dom>
std::string of(const Dom& dom, typename Dom::Node element) {
    if (element == Dom::kNull || !dom.isElement(element)) return {};
    if (dom.ns(element) != GUMBO_NAMESPACE_HTML) return {};
    if (!isRendered(dom, element)) return textContent(dom, element);
    return ofRendered(dom, element, nullptr);
}

// The text a cell's contents were folded into as it closed.
std::optional<std::string> folded(const HtmlElement& element) {
    const HtmlTree* tree = element.tree();
    if (tree == nullptr || tree->foldedCells() == 0) return std::nullopt;
    if (const auto text = tree->foldedText(element.id())) return std::string(*text);
    return std::nullopt;
}

}  // namespace

std::string InnerText::of(const HtmlElement& element) {
    if (element.isNull()) return {};
    if (auto text = folded(element)) return std::move(*text);
    return visitDom(
        element, [](const auto& dom, auto node) { return korvelin::of(dom, node); }, true);
}

struct InnerText::Memo::State {
    CellMemo cells;
};

InnerText::Memo::Memo() : state_(std::make_unique<State>()) {}
InnerText::Memo::~Memo() = default;

std::string InnerText::ofRendered(const HtmlElement& element, Memo& memo) {
    if (element.isNull()) return {};
    if (auto text = folded(element)) return std::move(*text);
    return visitDom(
        element,
        [&memo](const auto& dom, auto node) {
            return korvelin::ofRendered(dom, node, &memo.state_->cells);
        },
        true);
}

bool InnerText::inheritsPlainly(const HtmlElement& element) {
    if (element.isNull()) return false;
    return visitDom(
        element, [](const auto& dom, auto node) { return korvelin::inheritsPlainly(dom, node); },
        true);
}

std::string InnerText::textContent(const HtmlElement& element) {
    if (element.isNull()) return {};
    return visitDom(
        element, [](const auto& dom, auto node) { return korvelin::textContent(dom, node); }, true);
}

bool InnerText::isRendered(const HtmlElement& element) {
    if (element.isNull()) return false;
    return visitDom(
        element, [](const auto& dom, auto node) { return korvelin::isRendered(dom, node); }, true);
}

bool InnerText::hidesContent(const HtmlElement& element) {
    if (element.isNull()) return false;
    return visitDom(
        element, [](const auto& dom, auto node) { return korvelin::hidesContent(dom, node); },
        true);
}

}  // namespace korvelin
