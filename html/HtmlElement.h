#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/HtmlTree.h"

struct GumboInternalNode;

namespace korvelin {

// One element of a parsed document, or a null element. Valid while its
// document lives.
class HtmlElement {
public:
    // What the table walk looks for; any namespace counts, as for
    // getElementsByTagName. Body: a tbody or tfoot.
    enum class Kind { Other, Table, Caption, Head, Body, Row, DataCell, HeaderCell };

    HtmlElement() = default;
    explicit HtmlElement(const GumboInternalNode* node) : node_(node) {}
    HtmlElement(const HtmlTree* tree, HtmlTree::Id id) : tree_(tree), id_(id) {}

    bool isNull() const { return node_ == nullptr && tree_ == nullptr; }
    Kind kind() const;
    // Lower-case tag name ("td", "my-widget").
    std::string tagName() const;
    bool hasAttributes() const;
    // The value of the attribute named `name` (lower case), if it has one.
    std::optional<std::string_view> attribute(const char* name) const;
    // The text its contents were folded into as it closed, for a cell the
    // tree builder read so; nothing for any other element.
    std::optional<std::string_view> foldedText() const;
    class HtmlCollection getElementsByTagName(std::string_view name) const;
    // The text a browser renders for the element.
    std::string innerText() const;
    // The element in the full parser's tree, or null for one of an HtmlTree.
    const GumboInternalNode* node() const { return node_; }
    // The element's HtmlTree and its place there; null for the parser's tree.
    const HtmlTree* tree() const { return tree_; }
    HtmlTree::Id id() const { return id_; }

private:
    const GumboInternalNode* node_ = nullptr;
    const HtmlTree* tree_ = nullptr;
    HtmlTree::Id id_ = HtmlTree::kNone;
};

// Elements in document order (the order of their start tags).
class HtmlCollection {
public:
    HtmlCollection() = default;
    explicit HtmlCollection(std::vector<HtmlElement> elements) : elements_(std::move(elements)) {}
    int length() const { return static_cast<int>(elements_.size()); }
    // The element at `index` (from 0), or a null element outside the range.
    HtmlElement item(int index) const;

private:
    std::vector<HtmlElement> elements_;
};

// Visits elements in document order; the contents of template and noscript
// elements are left out, as a browser's document has no elements there.
class HtmlVisitor {
public:
    virtual ~HtmlVisitor() = default;
    // False stops the walk.
    virtual bool enter(HtmlElement element) = 0;
    virtual void leave(HtmlElement element) = 0;
};

}  // namespace korvelin
