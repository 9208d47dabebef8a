#pragma once
#include <gumbo.h>

#include <optional>
#include <string_view>

#include "base/Ascii.h"
#include "html/ElementGroups.h"
#include "html/InlineStyle.h"
#include "html/TextTransform.h"

// The pieces of innerText's rendering that tell how an element renders by itself, kept apart from
// its walk (InnerText.cpp); for that walk alone.
namespace korvelin::innertext {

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

}  // namespace korvelin::innertext
