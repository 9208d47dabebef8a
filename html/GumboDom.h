#pragma once
#include <gumbo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Ascii.h"
#include "html/HtmlDocument.h"

namespace korvelin {

// The questions asked of a document's elements (what the table walk and
// innerText read, how the elements are found and walked), asked of the full
// parser's tree. TreeDom asks them of an HtmlTree; code written once over
// either serves both (see visitDom).
struct GumboDom {
    // The parser can leave stray bytes in a text (see PlainLine::finish).
    static constexpr bool kValidUtf8 = false;
    using Node = const GumboNode*;
    static constexpr Node kNull = nullptr;

    bool quirksMode = false;  // of the node's document
    // The parser's tree does not change once made.
    static std::uint64_t generation() { return 0; }

    static GumboDom of(Node n) {
        while (n != nullptr && n->type != GUMBO_NODE_DOCUMENT) n = n->parent;
        return {n != nullptr && n->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS};
    }
    bool quirks() const { return quirksMode; }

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
        const GumboVector& c =
            n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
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
    // The element's tag name, lower case ("td", "my-widget").
    std::string name(Node n) const {
        if (tag(n) != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(tag(n));
        return Ascii::lowerCase(unknownName(n));
    }
    bool hasAttributes(Node n) const { return n->v.element.attributes.length != 0; }
    // The two attributes every element is asked about, in one pass.
    void hiddenAndStyle(Node n, std::optional<std::string_view>& hidden,
                        std::optional<std::string_view>& style,
                        std::optional<std::string_view>* lang = nullptr) const {
        const GumboVector& a = n->v.element.attributes;
        for (unsigned i = 0; i < a.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(a.data[i]);
            const std::string_view name = attribute->name;
            if (!hidden && name == "hidden") hidden = std::string_view(attribute->value);
            if (!style && name == "style") style = std::string_view(attribute->value);
            if (lang && !*lang && name == "lang") *lang = std::string_view(attribute->value);
        }
    }
    // Who a node belongs to, and a number that names it there (for memos).
    std::uint64_t key(Node n) const { return reinterpret_cast<std::uintptr_t>(n); }
    HtmlElement element(Node n) const { return HtmlElement(n); }
    // A cell's contents are never folded into its text in this tree.
    std::optional<std::string_view> foldedText(Node) const { return std::nullopt; }
};

}  // namespace korvelin
