#include "html/InnerText.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "base/Utf8.h"
#include "html/ControlCharacters.h"
#include "html/ElementGroups.h"
#include "html/HtmlTree.h"
#include "html/TextDecoder.h"

namespace korvelin {
namespace {

enum class Display { Inline, Block, Paragraph, None, Replaced, LineBreak };

// The same questions asked of the full parser's tree and of an HtmlTree, so
// that one rendering serves both.
struct GumboDom {
    using Node = const GumboNode*;
    static constexpr Node kNull = nullptr;

    bool isElement(Node n) const {
        return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE;
    }
    bool isTemplate(Node n) const { return n->type == GUMBO_NODE_TEMPLATE; }
    bool isText(Node n) const {
        return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE ||
               n->type == GUMBO_NODE_CDATA;
    }
    std::string_view text(Node n) const { return n->v.text.text; }
    GumboTag tag(Node n) const { return n->v.element.tag; }
    GumboNamespaceEnum ns(Node n) const { return n->v.element.tag_namespace; }
    Node parent(Node n) const { return n->parent; }
    Node first(Node n) const {
        const GumboVector& c = n->v.element.children;
        return c.length == 0 ? nullptr : static_cast<Node>(c.data[0]);
    }
    Node next(Node n) const {
        const GumboNode* p = n->parent;
        if (p == nullptr) return nullptr;
        const GumboVector& c =
            p->type == GUMBO_NODE_DOCUMENT ? p->v.document.children : p->v.element.children;
        const std::size_t i = n->index_within_parent + 1;
        return i < c.length ? static_cast<Node>(c.data[i]) : nullptr;
    }
    std::optional<std::string_view> attribute(Node n, const char* name) const {
        const GumboAttribute* a = gumbo_get_attribute(&n->v.element.attributes, name);
        if (a == nullptr) return std::nullopt;
        return std::string_view(a->value);
    }
    // The name of an element the parser has no tag for, as written.
    std::string_view unknownName(Node n) const {
        GumboStringPiece name = n->v.element.original_tag;
        gumbo_tag_from_original_text(&name);
        return {name.data, name.length};
    }
};

struct TreeDom {
    using Node = HtmlTree::Id;
    static constexpr Node kNull = HtmlTree::kNone;

    const HtmlTree* tree;

    bool isElement(Node n) const { return tree->isElement(n); }
    bool isTemplate(Node n) const {
        return tree->tag(n) == GUMBO_TAG_TEMPLATE && tree->ns(n) == GUMBO_NAMESPACE_HTML;
    }
    bool isText(Node n) const { return tree->isText(n); }
    std::string_view text(Node n) const { return tree->text(n); }
    GumboTag tag(Node n) const { return tree->tag(n); }
    GumboNamespaceEnum ns(Node n) const { return tree->ns(n); }
    Node parent(Node n) const { return tree->node(n).parent; }
    Node first(Node n) const { return tree->node(n).first; }
    Node next(Node n) const { return tree->node(n).next; }
    std::optional<std::string_view> attribute(Node n, const char* name) const {
        const HtmlTree::Attribute* a = tree->attribute(n, name);
        if (a == nullptr) return std::nullopt;
        return tree->view(a->value);
    }
    std::string_view unknownName(Node n) const { return tree->tagName(n); }
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && Ascii::isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && Ascii::isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// What an inline style attribute says about display and visibility, the only
// properties that decide whether and how text renders here.
template <class Dom>
Display styleDisplay(const Dom& dom, typename Dom::Node node, Display fallback) {
    const auto style = dom.attribute(node, "style");
    if (!style) return fallback;
    std::string_view rest = *style;
    Display result = fallback;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view declaration = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trim(declaration.substr(0, colon));
        std::string_view value = trim(declaration.substr(colon + 1));
        if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
            value = trim(value.substr(0, bang));
        }
        if (Ascii::equalsNoCase(name, "display")) {
            if (Ascii::equalsNoCase(value, "none")) {
                result = Display::None;
            } else if (Ascii::equalsNoCase(value, "block") || Ascii::equalsNoCase(value, "flex") ||
                       Ascii::equalsNoCase(value, "grid") ||
                       Ascii::equalsNoCase(value, "list-item") ||
                       Ascii::equalsNoCase(value, "table") ||
                       Ascii::equalsNoCase(value, "flow-root")) {
                if (result != Display::None) result = Display::Block;
            } else if (Ascii::equalsNoCase(value, "inline") ||
                       Ascii::equalsNoCase(value, "inline-block") ||
                       Ascii::equalsNoCase(value, "contents") ||
                       Ascii::equalsNoCase(value, "inline-flex")) {
                if (result != Display::None) result = Display::Inline;
            }
        } else if (Ascii::equalsNoCase(name, "visibility")) {
            if (Ascii::equalsNoCase(value, "hidden") || Ascii::equalsNoCase(value, "collapse")) {
                result = Display::None;
            }
        }
    }
    return result;
}

template <class Dom>
bool hiddenAttribute(const Dom& dom, typename Dom::Node node) {
    const auto hidden = dom.attribute(node, "hidden");
    // hidden="until-found" still renders its text.
    return hidden && !Ascii::equalsNoCase(*hidden, "until-found");
}

template <class Dom>
Display displayOf(const Dom& dom, typename Dom::Node node, bool insideSelect) {
    if (dom.isTemplate(node)) return Display::None;
    if (hiddenAttribute(dom, node)) return Display::None;
    Display d = Display::Inline;
    const GumboTag tag = dom.tag(node);
    if (dom.ns(node) != GUMBO_NAMESPACE_HTML) {
        // An svg or math island sits on lines of its own; its text renders.
        if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH) d = Display::Block;
        return d;
    }
    if (ElementGroups::kNotRendered[tag]) return Display::None;
    if (ElementGroups::kReplaced[tag]) return styleDisplay(dom, node, Display::Replaced);
    if (ElementGroups::kDisplayBlock[tag]) return styleDisplay(dom, node, Display::Block);
    switch (tag) {
        case GUMBO_TAG_UNKNOWN: {
            // The parser knows no dialog or search element; their names tell.
            const std::string_view name = dom.unknownName(node);
            if (Ascii::equalsNoCase(name, "dialog")) {
                if (!dom.attribute(node, "open")) return Display::None;
                d = Display::Block;
            } else if (Ascii::equalsNoCase(name, "search")) {
                d = Display::Block;
            }
            break;
        }
        case GUMBO_TAG_INPUT: {
            const auto type = dom.attribute(node, "type");
            if (type && Ascii::equalsNoCase(trim(*type), "hidden")) return Display::None;
            d = Display::Replaced;
            break;
        }
        case GUMBO_TAG_BR:
            d = Display::LineBreak;
            break;
        case GUMBO_TAG_P:
            d = Display::Paragraph;
            break;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            d = insideSelect ? Display::Block : Display::Inline;
            break;
        default:
            break;
    }
    return styleDisplay(dom, node, d);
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
bool isCell(const Dom& dom, typename Dom::Node node) {
    return hasTag(dom, node, GUMBO_TAG_TD) || hasTag(dom, node, GUMBO_TAG_TH);
}

// A later sibling cell in the same row.
template <class Dom>
bool hasLaterCell(const Dom& dom, typename Dom::Node cell) {
    const auto parent = dom.parent(cell);
    if (parent == Dom::kNull || !dom.isElement(parent)) return false;
    for (auto s = dom.next(cell); s != Dom::kNull; s = dom.next(s)) {
        if (isCell(dom, s)) return true;
    }
    return false;
}

// A later row of the same table, in this row group or a later one.
template <class Dom>
bool hasLaterRow(const Dom& dom, typename Dom::Node row) {
    const auto parent = dom.parent(row);
    if (parent == Dom::kNull || !dom.isElement(parent)) return false;
    for (auto s = dom.next(row); s != Dom::kNull; s = dom.next(s)) {
        if (hasTag(dom, s, GUMBO_TAG_TR)) return true;
    }
    const GumboTag group = dom.tag(parent);
    if (group != GUMBO_TAG_TBODY && group != GUMBO_TAG_THEAD && group != GUMBO_TAG_TFOOT)
        return false;
    const auto table = dom.parent(parent);
    if (table == Dom::kNull || !dom.isElement(table)) return false;
    for (auto next = dom.next(parent); next != Dom::kNull; next = dom.next(next)) {
        if (!dom.isElement(next)) continue;
        for (auto r = dom.first(next); r != Dom::kNull; r = dom.next(r)) {
            if (hasTag(dom, r, GUMBO_TAG_TR)) return true;
        }
    }
    return false;
}

// Rendered text is UTF-8 whatever the markup held. The parser lets a numeric
// character reference past 2^31 ("&#4112114112;") wrap into a negative code
// point and writes one stray byte for it; a browser shows U+FFFD there.
void finishText(std::string& text) {
    ControlCharacters::restore(text);
    if (!Utf8::isValid(text)) {
        if (auto repaired = TextDecoder::toUtf8(text, "UTF-8")) text = std::move(repaired.value());
    }
}

class Renderer {
public:
    std::string take() {
        finishText(out_);
        return std::move(out_);
    }

    void text(std::string_view text, bool preserve) {
        if (preserve) {
            if (text.empty()) return;
            flushBreaks();
            out_ += text;
            atLineStart_ = out_.back() == '\n';
            pendingSpace_ = false;
            return;
        }
        // Word by word: a run of white space becomes one pending space.
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n) {
            if (Ascii::isSpace(text[i])) {
                pendingSpace_ = true;
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < n && !Ascii::isSpace(text[end])) ++end;
            flushBreaks();
            if (pendingSpace_ && !atLineStart_) out_ += ' ';
            pendingSpace_ = false;
            out_.append(text.data() + i, end - i);
            atLineStart_ = false;
            i = end;
        }
    }

    // Text that a rendering adds of itself ("\n" for br, "\t" after a cell).
    void literal(char c) {
        flushBreaks();
        out_ += c;
        atLineStart_ = true;
        pendingSpace_ = false;
    }

    // An image or form control: no text, but it stands between white space.
    void atomic() {
        flushBreaks();
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        pendingSpace_ = false;
        atLineStart_ = false;
    }

    void requireBreaks(int count) {
        pendingSpace_ = false;
        if (out_.empty()) return;  // no blank lines in front of the text
        breaks_ = std::max(breaks_, count);
    }

private:
    void flushBreaks() {
        if (breaks_ == 0) return;
        out_.append(static_cast<std::size_t>(breaks_), '\n');
        breaks_ = 0;
        atLineStart_ = true;
    }

    std::string out_;
    int breaks_ = 0;
    bool pendingSpace_ = false;
    bool atLineStart_ = true;
};

template <class Dom>
struct Frame {
    typename Dom::Node node;
    typename Dom::Node next;  // the next child to visit
    Display display;
    bool preserve;
    bool insideSelect;
    bool closedDetails;
    bool textRenders;  // false inside svg, except within its text elements
};

template <class Dom>
bool isSvgText(const Dom& dom, typename Dom::Node node) {
    if (dom.ns(node) != GUMBO_NAMESPACE_SVG) return false;
    return Ascii::equalsNoCase(dom.unknownName(node), "text");
}

template <class Dom>
bool textRendersIn(const Dom& dom, typename Dom::Node node, bool parentRenders) {
    if (hasTag(dom, node, GUMBO_TAG_SVG)) return false;
    return parentRenders || isSvgText(dom, node);
}

template <class Dom>
bool hidesContent(const Dom& dom, typename Dom::Node element) {
    return dom.isElement(element) && displayOf(dom, element, false) == Display::None;
}

template <class Dom>
bool isRendered(const Dom& dom, typename Dom::Node element) {
    auto previous = Dom::kNull;
    for (auto node = element; node != Dom::kNull && dom.isElement(node); node = dom.parent(node)) {
        if (displayOf(dom, node, false) == Display::None) return false;
        // Only the summary of a closed details element renders.
        if (node != element && hasTag(dom, node, GUMBO_TAG_DETAILS) &&
            !dom.attribute(node, "open") &&
            !(previous != Dom::kNull && hasTag(dom, previous, GUMBO_TAG_SUMMARY))) {
            return false;
        }
        previous = node;
    }
    return true;
}

template <class Dom>
std::string textContent(const Dom& dom, typename Dom::Node element) {
    std::string out;
    if (!dom.isElement(element) || dom.isTemplate(element)) return out;
    std::vector<typename Dom::Node> stack{dom.first(element)};
    while (!stack.empty()) {
        const auto c = stack.back();
        if (c == Dom::kNull) {
            stack.pop_back();
            continue;
        }
        stack.back() = dom.next(c);
        if (dom.isText(c)) {
            out += dom.text(c);
        } else if (dom.isElement(c) && !dom.isTemplate(c)) {
            stack.push_back(dom.first(c));
        }
    }
    finishText(out);
    return out;
}

template <class Dom>
std::string ofRendered(const Dom& dom, typename Dom::Node element) {
    if (element == Dom::kNull || !dom.isElement(element) || dom.isTemplate(element)) return {};
    // Only HTML elements have an innerText; a browser gives nothing for, say,
    // a td element inside svg.
    if (dom.ns(element) != GUMBO_NAMESPACE_HTML) return {};
    Renderer r;
    bool insideSelect = false;
    bool preserve = false;
    for (auto a = element; a != Dom::kNull && dom.isElement(a); a = dom.parent(a)) {
        if (dom.ns(a) == GUMBO_NAMESPACE_SVG) return {};
        if (hasTag(dom, a, GUMBO_TAG_SELECT)) insideSelect = true;
        if (preservesSpace(dom, a)) preserve = true;
    }
    const bool closedDetails =
        hasTag(dom, element, GUMBO_TAG_DETAILS) && !dom.attribute(element, "open");
    // One stack per thread, kept between calls: a table walk asks for the
    // text of every cell, and most cells are shallow.
    thread_local std::vector<Frame<Dom>> stack;
    stack.clear();
    stack.push_back({element, dom.first(element), Display::Inline, preserve, insideSelect,
                     closedDetails, true});
    while (!stack.empty()) {
        Frame<Dom>& frame = stack.back();
        if (frame.next == Dom::kNull) {
            const Frame<Dom> done = frame;
            stack.pop_back();
            if (stack.empty()) break;  // the element itself adds nothing around its text
            if (done.display == Display::Block) r.requireBreaks(1);
            if (done.display == Display::Paragraph) r.requireBreaks(2);
            if (hasTag(dom, done.node, GUMBO_TAG_TR) && hasLaterRow(dom, done.node))
                r.literal('\n');
            if (isCell(dom, done.node) && hasLaterCell(dom, done.node)) r.literal('\t');
            continue;
        }
        const auto c = frame.next;
        frame.next = dom.next(c);
        const bool preserveHere = frame.preserve;
        const bool selectHere = frame.insideSelect;
        const bool textHere = frame.textRenders;
        if (dom.isText(c)) {
            if (!frame.closedDetails && frame.textRenders) r.text(dom.text(c), preserveHere);
            continue;
        }
        if (!dom.isElement(c)) continue;
        if (frame.closedDetails && !hasTag(dom, c, GUMBO_TAG_SUMMARY)) continue;
        const Display d = displayOf(dom, c, selectHere);
        switch (d) {
            case Display::None:
                continue;
            case Display::LineBreak:
                r.literal('\n');
                continue;
            case Display::Replaced:
                r.atomic();
                continue;
            case Display::Block:
                r.requireBreaks(1);
                break;
            case Display::Paragraph:
                r.requireBreaks(2);
                break;
            case Display::Inline:
                break;
        }
        stack.push_back({c, dom.isTemplate(c) ? Dom::kNull : dom.first(c), d,
                         preserveHere || preservesSpace(dom, c),
                         selectHere || hasTag(dom, c, GUMBO_TAG_SELECT),
                         hasTag(dom, c, GUMBO_TAG_DETAILS) && !dom.attribute(c, "open"),
                         textRendersIn(dom, c, textHere)});
    }
    return r.take();
}

template <class Dom>
std::string of(const Dom& dom, typename Dom::Node element) {
    if (element == Dom::kNull || !dom.isElement(element)) return {};
    if (dom.ns(element) != GUMBO_NAMESPACE_HTML) return {};
    if (!isRendered(dom, element)) return textContent(dom, element);
    return ofRendered(dom, element);
}

// Runs `f` with the element's tree and node.
template <class F>
auto visit(const HtmlElement& element, F&& f) {
    if (element.tree() != nullptr) return f(TreeDom{element.tree()}, element.id());
    return f(GumboDom{}, element.node());
}

}  // namespace

std::string InnerText::of(const HtmlElement& element) {
    if (element.isNull()) return {};
    return visit(element, [](const auto& dom, auto node) { return korvelin::of(dom, node); });
}

std::string InnerText::ofRendered(const HtmlElement& element) {
    if (element.isNull()) return {};
    return visit(element,
                 [](const auto& dom, auto node) { return korvelin::ofRendered(dom, node); });
}

std::string InnerText::textContent(const HtmlElement& element) {
    if (element.isNull()) return {};
    return visit(element,
                 [](const auto& dom, auto node) { return korvelin::textContent(dom, node); });
}

bool InnerText::isRendered(const HtmlElement& element) {
    if (element.isNull()) return false;
    return visit(element,
                 [](const auto& dom, auto node) { return korvelin::isRendered(dom, node); });
}

bool InnerText::hidesContent(const HtmlElement& element) {
    if (element.isNull()) return false;
    return visit(element,
                 [](const auto& dom, auto node) { return korvelin::hidesContent(dom, node); });
}

}  // namespace korvelin
