#include "html/HtmlTree.h"

namespace korvelin {

HtmlTree::HtmlTree() {
    nodes_.push_back(Node{});  // the document
}

std::string_view HtmlTree::tagName(Id id) const {
    const Node& n = nodes_[id];
    if (n.type != Type::Element) return {};
    if (n.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(static_cast<GumboTag>(n.tag));
    return view({n.name, n.nameSize});
}

const HtmlTree::Attribute* HtmlTree::attribute(Id id, std::string_view name) const {
    const Node& n = nodes_[id];
    if (n.type != Type::Element) return nullptr;
    for (std::uint32_t i = n.begin; i < n.begin + n.size; ++i) {
        if (view(attributes_[i].name) == name) return &attributes_[i];
    }
    return nullptr;
}

std::optional<std::string_view> HtmlTree::foldedText(Id id) const {
    const Node& n = nodes_[id];
    if (n.type != Type::Element || n.tag == GUMBO_TAG_UNKNOWN || n.name == 0) return std::nullopt;
    return view(folded_[n.name - 1]);
}

std::size_t HtmlTree::bytes() const {
    // What is filled: the builder reserves room for a whole page's nodes
    // and text, and pages never touched cost no memory.
    return nodes_.size() * sizeof(Node) + attributes_.size() * sizeof(Attribute) + buffer_.size() +
           folded_.size() * sizeof(Span);
}

}  // namespace korvelin
