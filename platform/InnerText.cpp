/*
 * Builds a browser-like innerText for an element of a gumbo parse tree, giving the plain
 * textContent for an element that is not rendered. displayOf decides how each element takes part,
 * from the template node type, the hidden attribute, the tag and then the inline style's display
 * and visibility. ofRendered walks the subtree depth first on an explicit stack of Frames carrying
 * inherited state (kept white space, select ancestry, a closed details, text inside svg) and
 * drives a Renderer that collapses white space and merges line-break requests. Cells and rows add
 * a tab or newline only before a later cell or row.
 */
#include "platform/InnerText.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/ControlCharacters.h"
#include "platform/TextDecoder.h"

namespace korvelin {
namespace {

// Block asks for one line break on each side, Paragraph for two, a blank line; Replaced stands for
// content with no text of its own, LineBreak for br.
enum class Display { Inline, Block, Paragraph, None, Replaced, LineBreak };

const GumboAttribute* attribute(const GumboNode* node, const char* name) {
    return gumbo_get_attribute(&node->v.element.attributes, name);
}

// ASCII only: every byte outside A to Z, UTF-8 bytes included, compares as itself.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// HTML white space: space, tab, LF, CR and form feed; a vertical tab is kept.
std::string_view trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// What an inline style attribute says about display and visibility, the only
// properties that decide whether and how text renders here.
Display styleDisplay(const GumboNode* node, Display fallback) {
    // Declarations are read in order, a later one overriding an earlier, except that None sticks:
    // "display:none; display:block" stays None. A display value not listed here, table-cell say,
    // leaves the result as it was.
    const GumboAttribute* style = attribute(node, "style");
    if (style == nullptr) return fallback;
    std::string_view rest = style->value;
    Display result = fallback;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view declaration = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t colon = declaration.find(':');
        // An empty or colon-less declaration, such as the one between ";;", is passed over.
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trim(declaration.substr(0, colon));
        std::string_view value = trim(declaration.substr(colon + 1));
        // A trailing "!important" is cut off so the value still matches.
        if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
            value = trim(value.substr(0, bang));
        }
        if (equalsNoCase(name, "display")) {
            if (equalsNoCase(value, "none")) {
                result = Display::None;
            } else if (equalsNoCase(value, "block") || equalsNoCase(value, "flex") ||
                       equalsNoCase(value, "grid") || equalsNoCase(value, "list-item") ||
                       equalsNoCase(value, "table") || equalsNoCase(value, "flow-root")) {
                if (result != Display::None) result = Display::Block;
            } else if (equalsNoCase(value, "inline") || equalsNoCase(value, "inline-block") ||
                       equalsNoCase(value, "contents") || equalsNoCase(value, "inline-flex")) {
                if (result != Display::None) result = Display::Inline;
            }
        } else if (equalsNoCase(name, "visibility")) {
            if (equalsNoCase(value, "hidden") || equalsNoCase(value, "collapse")) {
                result = Display::None;
            }
        }
    }
    return result;
}

bool hiddenAttribute(const GumboNode* node) {
    // The value is compared untrimmed and without regard to case; hidden with any other value, or
    // with none, hides.
    const GumboAttribute* hidden = attribute(node, "hidden");
    // hidden="until-found" still renders its text.
    return hidden != nullptr && !equalsNoCase(hidden->value, "until-found");
}

// Order matters: a template node or a hidden attribute decides first, and tags returning None
// below never reach the inline style, so a script with style="display:block" stays None. For any
// other HTML element the style comes last and may turn, say, an img into a Block.
Display displayOf(const GumboNode* node, bool insideSelect) {
    const GumboElement& e = node->v.element;
    if (node->type == GUMBO_NODE_TEMPLATE) return Display::None;
    if (hiddenAttribute(node)) return Display::None;
    Display d = Display::Inline;
    // Foreign elements read no inline style: svg and math are blocks, anything else inside them is
    // inline.
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML) {
        // An svg or math island sits on lines of its own; its text renders.
        if (e.tag == GUMBO_TAG_SVG || e.tag == GUMBO_TAG_MATH) d = Display::Block;
        return d;
    }
    switch (e.tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_NOEMBED:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_DATALIST:
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_RP:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
            return Display::None;
        case GUMBO_TAG_UNKNOWN: {
            // The parser knows no dialog or search element; their names tell.
            GumboStringPiece name = e.original_tag;
            // This narrows the piece to the bare tag name from the original markup, which the
            // comparisons below need.
            gumbo_tag_from_original_text(&name);
            const std::string_view tag(name.data, name.length);
            if (equalsNoCase(tag, "dialog")) {
                // A dialog without open hides its whole subtree.
                if (attribute(node, "open") == nullptr) return Display::None;
                d = Display::Block;
            } else if (equalsNoCase(tag, "search")) {
                d = Display::Block;
            }
            break;
        }
        case GUMBO_TAG_INPUT: {
            const GumboAttribute* type = attribute(node, "type");
            // type is trimmed and compared without regard to case, so type=" HIDDEN " hides too.
            if (type != nullptr && equalsNoCase(trim(type->value), "hidden")) return Display::None;
            d = Display::Replaced;
            break;
        }
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_CANVAS:
        case GUMBO_TAG_VIDEO:
        case GUMBO_TAG_AUDIO:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_METER:
        case GUMBO_TAG_PROGRESS:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_FRAME:
            d = Display::Replaced;
            break;
        case GUMBO_TAG_BR:
            d = Display::LineBreak;
            break;
        case GUMBO_TAG_P:
            d = Display::Paragraph;
            break;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            // In a select each option stands on its own line; elsewhere it flows inline.
            d = insideSelect ? Display::Block : Display::Inline;
            break;
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DETAILS:
        case GUMBO_TAG_DIR:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_FRAMESET:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_HGROUP:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_LEGEND:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_LISTING:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_MENU:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_SUMMARY:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_CAPTION:
            d = Display::Block;
            break;
        // Everything else, td, tr and span among them, stays Inline; cell and row separators come
        // from the walk's close step instead.
        default:
            break;
    }
    return styleDisplay(node, d);
}

// Only these tags keep white space; a white-space property in a style attribute is not read.
bool preservesSpace(const GumboNode* node) {
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    switch (node->v.element.tag) {
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_LISTING:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_PLAINTEXT:
            return true;
        default:
            return false;
    }
}

bool isElement(const GumboNode* node) {
    // Template nodes count as elements so their attributes and children can be reached; displayOf
    // makes them None.
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool hasTag(const GumboNode* node, GumboTag tag) {
    return isElement(node) && node->v.element.tag == tag;
}

bool isCell(const GumboNode* node) {
    return hasTag(node, GUMBO_TAG_TD) || hasTag(node, GUMBO_TAG_TH);
}

const GumboNode* child(const GumboNode* node, std::size_t i) {
    // No bounds check: callers pass an index below children.length.
    return static_cast<const GumboNode*>(node->v.element.children.data[i]);
}

// A later sibling cell in the same row.
bool hasLaterCell(const GumboNode* cell) {
    // Only td and th count, so text or other elements between cells earn no tab, and the last cell
    // of a row gets none.
    const GumboNode* parent = cell->parent;
    if (parent == nullptr || !isElement(parent)) return false;
    const auto& siblings = parent->v.element.children;
    for (std::size_t i = cell->index_within_parent + 1; i < siblings.length; ++i) {
        if (isCell(child(parent, i))) return true;
    }
    return false;
}

// A later row of the same table, in this row group or a later one.
bool hasLaterRow(const GumboNode* row) {
    // Rows in the same parent are looked at first. If the parent is a tbody, thead or tfoot, the
    // direct children of each later sibling of that group are searched too, so the last row of a
    // thead still gets a newline when a tbody with rows follows. A row directly under a table
    // looks only at its siblings.
    const GumboNode* parent = row->parent;
    if (parent == nullptr || !isElement(parent)) return false;
    const auto& siblings = parent->v.element.children;
    for (std::size_t i = row->index_within_parent + 1; i < siblings.length; ++i) {
        if (hasTag(child(parent, i), GUMBO_TAG_TR)) return true;
    }
    const GumboTag group = parent->v.element.tag;
    if (group != GUMBO_TAG_TBODY && group != GUMBO_TAG_THEAD && group != GUMBO_TAG_TFOOT)
        return false;
    const GumboNode* table = parent->parent;
    if (table == nullptr || !isElement(table)) return false;
    for (std::size_t i = parent->index_within_parent + 1; i < table->v.element.children.length;
         ++i) {
        const GumboNode* next = child(table, i);
        if (!isElement(next)) continue;
        const auto& rows = next->v.element.children;
        for (std::size_t j = 0; j < rows.length; ++j) {
            if (hasTag(child(next, j), GUMBO_TAG_TR)) return true;
        }
    }
    return false;
}

// Rendered text is UTF-8 whatever the markup held. The parser lets a numeric
// character reference past 2^31 ("&#4112114112;") wrap into a negative code
// point and writes one stray byte for it; a browser shows U+FFFD there.
void finishText(std::string& text) {
    // Repair runs only when validation fails, so valid text is not converted again; when the
    // conversion gives no value, the text stays as it was.
    ControlCharacters::restore(text);
    if (!TextDecoder::isValidUtf8(text)) {
        if (auto repaired = TextDecoder::toUtf8(text, "UTF-8")) text = std::move(repaired.value());
    }
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// breaks_ holds the newlines owed before the next output, pendingSpace_ a collapsed space owed
// before the next word, and atLineStart_ whether the last output ends a line, which suppresses
// that space. Owed breaks are written only when more output follows, so take() drops any still
// pending and the result never ends with them.
class Renderer {
public:
    std::string take() {
        finishText(out_);
        return std::move(out_);
    }

    void text(std::string_view text, bool preserve) {
        if (preserve) {
            // Kept text goes in byte for byte; a space pending from collapsed text before it is
            // dropped rather than written.
            if (text.empty()) return;
            flushBreaks();
            out_ += text;
            // The last kept byte decides the line start, so pre text ending in a newline
            // suppresses the space before the next word.
            atLineStart_ = out_.back() == '\n';
            pendingSpace_ = false;
            return;
        }
        // Word by word: a run of white space becomes one pending space.
        const std::size_t n = text.size();
        // Example: after "x", the text " a \n b" writes " a" then " b", giving "x a b"; at a line
        // start the leading space is dropped instead.
        std::size_t i = 0;
        while (i < n) {
            if (isSpace(text[i])) {
                pendingSpace_ = true;
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < n && !isSpace(text[end])) ++end;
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
        // A tab also counts as a line start, so white space right after a cell separator adds no
        // space.
        flushBreaks();
        out_ += c;
        atLineStart_ = true;
        pendingSpace_ = false;
    }

    // An image or form control: no text, but it stands between white space.
    void atomic() {
        // The pending space goes out before the object and none is owed after it: "x <img>y" gives
        // "x y", "x<img>y" gives "xy".
        flushBreaks();
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        pendingSpace_ = false;
        atLineStart_ = false;
    }

    void requireBreaks(int count) {
        // A space pending at a block boundary is dropped. Requests merge by maximum, not sum: a
        // paragraph's end (2) followed by a div's start (1) still gives two newlines, one blank
        // line.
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

// One open element of the walk: next is the index of the child to visit next, display is kept for
// the close step, and the flags are those its children inherit.
struct Frame {
    const GumboNode* node;
    std::size_t next;
    Display display;
    bool preserve;
    bool insideSelect;
    bool closedDetails;
    bool textRenders;  // false inside svg, except within its text elements
};

// The tag name is read from the original markup rather than from the tag enum.
bool isSvgText(const GumboNode* node) {
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_SVG) return false;
    GumboStringPiece name = node->v.element.original_tag;
    gumbo_tag_from_original_text(&name);
    const std::string_view tag(name.data, name.length);
    return equalsNoCase(tag, "text");
}

// An svg element turns text off for its subtree, an svg text element turns it back on, and every
// other element inherits, so a tspan inside text renders.
bool textRendersIn(const GumboNode* node, bool parentRenders) {
    if (hasTag(node, GUMBO_TAG_SVG)) return false;
    return parentRenders || isSvgText(node);
}

}  // namespace

// Judges the element alone, never its ancestors, and as if outside any select; a non-element hides
// nothing.
bool InnerText::hidesContent(const GumboInternalNode* element) {
    return isElement(element) && displayOf(element, false) == Display::None;
}

// Walks up to the first non-element node. Only None counts, so insideSelect does not matter here.
// A closed details ancestor lets through only a path entering it by a direct summary child; the
// element's own details state is not checked, since its summary still renders.
bool InnerText::isRendered(const GumboInternalNode* element) {
    const GumboNode* previous = nullptr;
    for (const GumboNode* node = element; node != nullptr && isElement(node); node = node->parent) {
        if (displayOf(node, false) == Display::None) return false;
        // Only the summary of a closed details element renders.
        if (node != element && hasTag(node, GUMBO_TAG_DETAILS) &&
            attribute(node, "open") == nullptr &&
            !(previous != nullptr && hasTag(previous, GUMBO_TAG_SUMMARY))) {
            return false;
        }
        previous = node;
    }
    return true;
}

std::string InnerText::textContent(const GumboInternalNode* element) {
    std::string out;
    // A template element yields nothing, and nested templates are never entered because only
    // GUMBO_NODE_ELEMENT children are pushed; comments add nothing.
    if (!isElement(element) || element->type == GUMBO_NODE_TEMPLATE) return out;
    // An explicit stack keeps deep nesting off the call stack; the structured binding below is
    // taken afresh each turn because push_back may move the vector's storage.
    std::vector<std::pair<const GumboNode*, std::size_t>> stack{{element, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const auto& children = node->v.element.children;
        if (next >= children.length) {
            stack.pop_back();
            continue;
        }
        const GumboNode* c = child(node, next++);
        if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_WHITESPACE ||
            c->type == GUMBO_NODE_CDATA) {
            out += c->v.text.text;
        } else if (c->type == GUMBO_NODE_ELEMENT) {
            stack.push_back({c, 0});
        }
    }
    finishText(out);
    return out;
}

// An element that is not rendered gives its raw textContent; a rendered one is laid out by
// ofRendered.
std::string InnerText::of(const GumboInternalNode* element) {
    if (element == nullptr || !isElement(element)) return {};
    if (element->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return {};
    if (!isRendered(element)) return textContent(element);
    return ofRendered(element);
}

std::string InnerText::ofRendered(const GumboInternalNode* element) {
    if (element == nullptr || !isElement(element) || element->type == GUMBO_NODE_TEMPLATE)
        return {};
    // Only HTML elements have an innerText; a browser gives nothing for, say,
    // a td element inside svg.
    if (element->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return {};
    Renderer r;
    bool insideSelect = false;
    bool preserve = false;
    // The ancestors seed the root frame: any svg ancestor gives an empty result, and a select or
    // pre-like ancestor makes the walk start inside it.
    for (const GumboNode* a = element; a != nullptr && isElement(a); a = a->parent) {
        if (a->v.element.tag_namespace == GUMBO_NAMESPACE_SVG) return {};
        if (hasTag(a, GUMBO_TAG_SELECT)) insideSelect = true;
        if (preservesSpace(a)) preserve = true;
    }
    const bool closedDetails =
        hasTag(element, GUMBO_TAG_DETAILS) && attribute(element, "open") == nullptr;
    // One stack per thread, kept between calls: a table walk asks for the
    // text of every cell, and most cells are shallow.
    thread_local std::vector<Frame> stack;
    // clear() keeps the capacity, so later calls on the same thread reuse it without allocating.
    stack.clear();
    // The root frame's display is Inline and its close step is skipped, so the element's own
    // display adds no breaks.
    stack.push_back({element, 0, Display::Inline, preserve, insideSelect, closedDetails, true});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& children = frame.node->v.element.children;
        if (frame.next >= children.length) {
            // Copied before pop_back, which ends the frame the reference points to.
            const Frame done = frame;
            stack.pop_back();
            if (stack.empty()) break;  // the element itself adds nothing around its text
            if (done.display == Display::Block) r.requireBreaks(1);
            if (done.display == Display::Paragraph) r.requireBreaks(2);
            // Example: a row with cells a and b, then a row with cell c, gives "a\tb\nc": a tab
            // after a, none after b, and a newline after the first row only.
            if (hasTag(done.node, GUMBO_TAG_TR) && hasLaterRow(done.node)) r.literal('\n');
            if (isCell(done.node) && hasLaterCell(done.node)) r.literal('\t');
            continue;
        }
        const GumboNode* c = child(frame.node, frame.next++);
        // Copied now because push_back below may move the stack and leave frame dangling.
        const bool preserveHere = frame.preserve;
        const bool selectHere = frame.insideSelect;
        const bool textHere = frame.textRenders;
        if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_WHITESPACE ||
            c->type == GUMBO_NODE_CDATA) {
            // Text directly inside a closed details is skipped; its summary gets a frame whose
            // closedDetails is false.
            if (!frame.closedDetails && frame.textRenders) r.text(c->v.text.text, preserveHere);
            continue;
        }
        if (!isElement(c)) continue;
        if (frame.closedDetails && !hasTag(c, GUMBO_TAG_SUMMARY)) continue;
        const Display d = displayOf(c, selectHere);
        // None, LineBreak and Replaced elements are never entered, so the text inside a textarea,
        // an iframe or a video adds nothing.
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
                // Breaks are requested before the content and again at the close:
                // "<p>a</p><p>b</p>" gives "a\n\nb", the first request ignored on empty output and
                // the last dropped by take().
                r.requireBreaks(1);
                break;
            case Display::Paragraph:
                r.requireBreaks(2);
                break;
            case Display::Inline:
                break;
        }
        stack.push_back({c, 0, d, preserveHere || preservesSpace(c),
                         selectHere || hasTag(c, GUMBO_TAG_SELECT),
                         hasTag(c, GUMBO_TAG_DETAILS) && attribute(c, "open") == nullptr,
                         textRendersIn(c, textHere)});
    }
    return r.take();
}

}  // namespace korvelin
