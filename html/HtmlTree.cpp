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

std::size_t HtmlTree::bytes() const {
    return nodes_.capacity() * sizeof(Node) + attributes_.capacity() * sizeof(Attribute) +
           buffer_.capacity();
}

}  // namespace korvelin
