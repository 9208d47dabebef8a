#pragma once
#include "html/GumboDom.h"
#include "html/TreeDom.h"

namespace korvelin {

// Runs `f` with the element's tree and node: f(const TreeDom&, HtmlTree::Id)
// or f(const GumboDom&, const GumboNode*). The GumboDom knows its document's
// quirks mode only when `quirks` is asked for, which walks up to it.
template <class F>
auto visitDom(const HtmlElement& element, F&& f, bool quirks = false) {
    if (element.tree() != nullptr) return f(TreeDom{element.tree()}, element.id());
    return f(quirks ? GumboDom::of(element.node()) : GumboDom{}, element.node());
}

}  // namespace korvelin
