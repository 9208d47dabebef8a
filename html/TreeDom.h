/*
 * Answers the node questions that GumboDom answers, but of a compact HtmlTree, so code written
 * against that interface can walk either tree. Nodes are plain tree ids and every method forwards
 * to the tree through one pointer. The struct holds no state of its own, so the tree must stay
 * alive and unchanged in place while it is queried.
 */
#pragma once
#include <gumbo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "html/HtmlDocument.h"
#include "html/HtmlTree.h"

namespace korvelin {

// The questions of GumboDom, asked of the compact tree builder's HtmlTree.
struct TreeDom {
    // The tree builder's texts are cut from UTF-8 at markup and decoded
    // references are whole characters.
    static constexpr bool kValidUtf8 = true;
    using Node = HtmlTree::Id;
    static constexpr Node kNull = HtmlTree::kNone;

    // Every method dereferences this pointer, so it must be set before any call.
    const HtmlTree* tree;

    bool quirks() const { return tree->quirks(); }
    std::uint64_t generation() const { return tree->generation(); }
    bool isElement(Node n) const { return tree->isElement(n); }
    bool isTemplate(Node n) const {
        // Only an HTML-namespace template counts, so a foreign element whose tag maps to template
        // is not taken for one.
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
    std::string name(Node n) const { return std::string(tree->tagName(n)); }
    // size is the node's attribute count, the same bound hiddenAndStyle loops to.
    bool hasAttributes(Node n) const { return tree->node(n).size != 0; }
    void hiddenAndStyle(Node n, std::optional<std::string_view>& hidden,
                        std::optional<std::string_view>& style,
                        std::optional<std::string_view>* lang = nullptr) const {
        // One pass fills all three values. Each is set only while still empty, so the first
        // attribute of a name wins and values the caller already set are kept. lang is looked for
        // only when a pointer is given.
        for (std::uint32_t i = 0; i < tree->node(n).size; ++i) {
            const HtmlTree::Attribute* a = tree->attributeAt(n, i);
            const std::string_view name = tree->view(a->name);
            if (!hidden && name == "hidden") hidden = tree->view(a->value);
            if (!style && name == "style") style = tree->view(a->value);
            if (lang && !*lang && name == "lang") *lang = tree->view(a->value);
        }
    }
    // The id is already unique within the tree, so it serves as the key unchanged.
    std::uint64_t key(Node n) const { return n; }
    HtmlElement element(Node n) const { return HtmlElement(tree, n); }
    // The text a cell's contents were folded into as it closed.
    std::optional<std::string_view> foldedText(Node n) const {
        // With no cell folded, this answers at once without asking the tree about the node.
        if (tree->foldedCells() == 0) return std::nullopt;
        return tree->foldedText(n);
    }
};

}  // namespace korvelin
