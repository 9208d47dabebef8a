#pragma once
#include <gumbo.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "html/HtmlElement.h"
#include "html/TagNames.h"

// Finding and walking a document's elements, written once over the two
// trees (GumboDom, TreeDom).
namespace korvelin::elementwalk {

template <class Dom>
bool isNoscript(const Dom& dom, typename Dom::Node n) {
    return dom.tag(n) == GUMBO_TAG_NOSCRIPT && dom.ns(n) == GUMBO_NAMESPACE_HTML;
}

// An element being walked, and the next of its children to visit.
template <class Dom>
struct Open {
    typename Dom::Node element;
    typename Dom::Node next;
};

// Visits the elements below `root` in document order, as HtmlVisitor says.
template <class Dom>
void walkBelow(const Dom& dom, typename Dom::Node root, HtmlVisitor& visitor,
               std::vector<Open<Dom>>& stack) {
    stack.push_back({root, dom.first(root)});
    while (!stack.empty()) {
        Open<Dom>& open = stack.back();
        if (open.next == Dom::kNull) {
            const auto done = open.element;
            stack.pop_back();
            if (!stack.empty()) visitor.leave(dom.element(done));
            continue;
        }
        const auto c = open.next;
        open.next = dom.next(c);
        if (!dom.isElement(c)) continue;
        if (!visitor.enter(dom.element(c))) return;
        if (dom.isTemplate(c) || isNoscript(dom, c)) {
            visitor.leave(dom.element(c));
            continue;
        }
        stack.push_back({c, dom.first(c)});
    }
}

// What a visit of visitBelow says of the node just visited.
enum class Next { Descend, Skip, Stop };

// Visits the nodes below `root` (not `root` itself) in document order,
// going into a node's children where `visit` says Descend (never say it of
// a node that is not an element), and stopping where it says Stop.
template <class Dom, class Visit>
void visitBelow(const Dom& dom, typename Dom::Node root, Visit&& visit) {
    std::vector<typename Dom::Node> stack{dom.first(root)};
    while (!stack.empty()) {
        const auto c = stack.back();
        if (c == Dom::kNull) {
            stack.pop_back();
            continue;
        }
        stack.back() = dom.next(c);
        const Next next = visit(c);
        if (next == Next::Stop) return;
        if (next == Next::Descend) stack.push_back(dom.first(c));
    }
}

// The elements below `root` (not `root` itself) whose tag name is `name`, in
// document order; "*" matches every element.
template <class Dom>
std::vector<HtmlElement> elementsByTagName(const Dom& dom, typename Dom::Node root,
                                           std::string_view name) {
    std::vector<HtmlElement> found;
    if (root == Dom::kNull || dom.isTemplate(root)) return found;
    const std::string wanted = Ascii::lowerCase(name);
    const bool any = wanted == "*";
    const GumboTag tag = TagNames::lookup(wanted);
    visitBelow(dom, root, [&](typename Dom::Node c) {
        if (!dom.isElement(c)) return Next::Skip;
        if (any ||
            (tag != GUMBO_TAG_UNKNOWN ? dom.tag(c) == tag
                                      : dom.tag(c) == GUMBO_TAG_UNKNOWN && dom.name(c) == wanted)) {
            found.push_back(dom.element(c));
        }
        // A browser's document has no elements in template contents, and
        // noscript holds plain text there because scripting is on.
        return dom.isTemplate(c) || isNoscript(dom, c) ? Next::Skip : Next::Descend;
    });
    return found;
}

}  // namespace korvelin::elementwalk
