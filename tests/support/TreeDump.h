#pragma once
// One text form for the tree the full HTML parser builds and for an
// HtmlTree, so the two can be compared: an indented line per element (with
// its attributes in order) and per run of text; comments are left out and
// the text on either side of one is joined, since HtmlTree keeps none.
#include <gumbo.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/DoctypeQuirks.h"
#include "html/HtmlTree.h"
#include "html/HtmlTreeBuilder.h"
#include "html/ParserInput.h"

namespace korvelin::test {

namespace detail {

inline std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

inline void line(std::string& out, int depth, std::string_view text) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
}

inline void flushText(std::string& out, int depth, std::string& pending) {
    if (pending.empty()) return;
    line(out, depth, "\"" + pending + "\"");
    pending.clear();
}

inline void dumpGumbo(const GumboNode* node, int depth, std::string& out) {
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    std::string pending;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(children.data[i]);
        switch (c->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                pending += c->v.text.text;
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                flushText(out, depth, pending);
                const GumboElement& e = c->v.element;
                std::string name;
                if (e.tag != GUMBO_TAG_UNKNOWN) {
                    name = gumbo_normalized_tagname(e.tag);
                } else {
                    GumboStringPiece piece = e.original_tag;
                    gumbo_tag_from_original_text(&piece);
                    name = lowerAscii(std::string_view(piece.data, piece.length));
                    // The parser is handed isindex under another name.
                    if (name == ParserInput::kIsindexStandIn) name = "isindex";
                }
                if (e.tag_namespace == GUMBO_NAMESPACE_SVG) name = "svg " + name;
                if (e.tag_namespace == GUMBO_NAMESPACE_MATHML) name = "math " + name;
                line(out, depth, "<" + name + ">");
                for (unsigned a = 0; a < e.attributes.length; ++a) {
                    const auto* attr = static_cast<const GumboAttribute*>(e.attributes.data[a]);
                    line(out, depth + 1, std::string(attr->name) + "=\"" + attr->value + "\"");
                }
                // The compact tree keeps no template contents: no part of
                // the document a browser shows.
                if (c->type != GUMBO_NODE_TEMPLATE) dumpGumbo(c, depth + 1, out);
                break;
            }
            default:
                break;
        }
    }
    flushText(out, depth, pending);
}

inline void dumpTree(const HtmlTree& tree, HtmlTree::Id node, int depth, std::string& out) {
    std::string pending;
    for (HtmlTree::Id c = tree.node(node).first; c != HtmlTree::kNone; c = tree.node(c).next) {
        if (tree.isText(c)) {
            pending += tree.text(c);
            continue;
        }
        flushText(out, depth, pending);
        std::string name(tree.tagName(c));
        // As the parser's tree is dumped: a page's own element of the name
        // the parser is handed isindex under reads as isindex there too.
        if (name == ParserInput::kIsindexStandIn) name = "isindex";
        if (tree.ns(c) == GUMBO_NAMESPACE_SVG) name = "svg " + name;
        if (tree.ns(c) == GUMBO_NAMESPACE_MATHML) name = "math " + name;
        line(out, depth, "<" + name + ">");
        const HtmlTree::Node& n = tree.node(c);
        for (std::uint32_t a = 0; a < n.size; ++a) {
            const HtmlTree::Attribute* attr = tree.attributeAt(c, a);
            line(out, depth + 1,
                 std::string(tree.view(attr->name)) + "=\"" + std::string(tree.view(attr->value)) +
                     "\"");
        }
        dumpTree(tree, c, depth + 1, out);
    }
    flushText(out, depth, pending);
}

}  // namespace detail

inline std::string dump(const GumboNode* document) {
    std::string out;
    detail::dumpGumbo(document, 0, out);
    return out;
}

inline std::string dump(const HtmlTree& tree) {
    std::string out;
    detail::dumpTree(tree, HtmlTree::kDocument, 0, out);
    return out;
}

// The full parser's tree for `html`, in the text form above.
inline std::string dumpParsed(std::string_view html) {
    // As the document reader hands it over: a legacy doctype marked so that
    // the parser, too, reads the page in quirks mode.
    std::string text(html);
    DoctypeQuirks::markForParser(text);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
    std::string out = dump(output->document);
    gumbo_destroy_output(&options, output);
    return out;
}

// `text` as the document reader hands it to the parser after the tree
// builder `outcome` read it.
inline std::string parserInput(std::string text, const HtmlTreeBuilder::Outcome& outcome) {
    ParserInput::prepare(text, outcome, true);
    return text;
}

}  // namespace korvelin::test
