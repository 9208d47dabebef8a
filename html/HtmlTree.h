#pragma once
#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {
namespace builder {
class TreeConstruction;
}

// A parsed document held compactly: 32 bytes a node, texts and attribute
// values in one buffer. It holds what the table walk and innerText read —
// elements with their tag and attributes, text — and no comments, doctype
// or source positions. HtmlTreeBuilder makes it.
class HtmlTree {
public:
    using Id = std::uint32_t;
    static constexpr Id kNone = 0xFFFFFFFFu;
    static constexpr Id kDocument = 0;

    enum class Type : std::uint8_t { Document, Element, Text };

    struct Node {
        Id parent = kNone;
        Id first = kNone;  // first child
        Id last = kNone;   // last child
        Id next = kNone;   // next sibling
        // Text: where its bytes are in the buffer. Element: its attributes,
        // a range of attributes().
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
        // An element the parser has no tag for: where its lower-case name is
        // in the buffer (length in `nameSize`). A table cell folded into its
        // text: where that text is among the folded ones, from 1.
        std::uint32_t name = 0;
        std::uint8_t tag = GUMBO_TAG_UNKNOWN;
        std::uint8_t ns = GUMBO_NAMESPACE_HTML;  // svg and math elements have their own
        Type type = Type::Document;
        std::uint8_t nameSize = 0;
    };

    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    struct Attribute {
        Span name;  // lower case
        Span value;
    };

    HtmlTree();

    const Node& node(Id id) const { return nodes_[id]; }
    std::size_t nodeCount() const { return nodes_.size(); }
    bool isElement(Id id) const { return nodes_[id].type == Type::Element; }
    bool isText(Id id) const { return nodes_[id].type == Type::Text; }
    GumboTag tag(Id id) const { return static_cast<GumboTag>(nodes_[id].tag); }
    GumboNamespaceEnum ns(Id id) const { return static_cast<GumboNamespaceEnum>(nodes_[id].ns); }
    std::string_view text(Id id) const { return view({nodes_[id].begin, nodes_[id].size}); }
    // Lower-case tag name.
    std::string_view tagName(Id id) const;
    // The value of the attribute named `name` (lower case); null when the
    // element has none.
    const Attribute* attribute(Id id, std::string_view name) const;
    // The element's attributes in source order, i < node(id).size.
    const Attribute* attributeAt(Id id, std::uint32_t i) const {
        return &attributes_[nodes_[id].begin + i];
    }
    std::string_view view(Span span) const { return {buffer_.data() + span.begin, span.size}; }

    // The text of a table cell whose contents were folded into it as it
    // closed (see HtmlTreeBuilder): its innerText, worked out then. Nothing
    // for any other node.
    std::optional<std::string_view> foldedText(Id id) const;
    std::size_t foldedCells() const { return folded_.size(); }
    // Whether the document is in quirks mode (its doctype is missing or a
    // legacy one).
    bool quirks() const { return quirks_; }
    // Changes whenever nodes already made are taken back (their numbers
    // come to name others) or an element is given attributes late: what was
    // worked out from an element's ancestors holds while it stays the same.
    std::uint64_t generation() const { return generation_; }

    // Memory the tree fills.
    std::size_t bytes() const;

private:
    friend class builder::TreeConstruction;  // the compact tree builder's tree part

    std::vector<Node> nodes_;
    std::vector<Attribute> attributes_;
    std::string buffer_;
    std::vector<Span> folded_;
    bool quirks_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace korvelin
