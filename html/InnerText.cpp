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
#include "html/CellMemo.h"
#include "html/DomVisit.h"
#include "html/ElementGroups.h"
#include "html/ElementWalk.h"
#include "html/HtmlTree.h"
#include "html/InlineStyle.h"
#include "html/LayoutRecording.h"
#include "html/Look.h"
#include "html/PlainLine.h"
#include "html/Renderer.h"
#include "html/TextTransform.h"

namespace korvelin {
namespace {

using namespace innertext;

// Hands `each` the texts inside an element in document order (template
// contents aside), while it returns true.
template <class Dom, class Each>
void eachText(const Dom& dom, typename Dom::Node element, Each&& each) {
    using elementwalk::Next;
    elementwalk::visitBelow(dom, element, [&](typename Dom::Node c) {
        if (dom.isText(c)) return each(dom.text(c)) ? Next::Skip : Next::Stop;
        return dom.isElement(c) && !dom.isTemplate(c) ? Next::Descend : Next::Skip;
    });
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

}  // namespace

std::string InnerText::of(const HtmlElement& element) {
    if (element.isNull()) return {};
    if (const auto text = element.foldedText()) return std::string(*text);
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
    if (const auto text = element.foldedText()) return std::string(*text);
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
