/*
 * Answers queries on one element, whether it lives in the full parser's tree or in an HtmlTree.
 * Each accessor returns an empty result for a null element, and otherwise hands a generic lambda
 * to visitDom, so one body serves both kinds of tree. Tag searches go to elementwalk, and rendered
 * text goes to InnerText.
 */
#include "html/HtmlElement.h"

#include "html/DomVisit.h"
#include "html/ElementWalk.h"
#include "html/InnerText.h"

namespace korvelin {

using elementwalk::elementsByTagName;

// Maps table tags to Kind. Non-element nodes and any tag not listed are Other, and tbody and tfoot
// both become Body.
HtmlElement::Kind HtmlElement::kind() const {
    if (isNull()) return Kind::Other;
    return visitDom(*this, [](const auto& dom, auto n) {
        if (!dom.isElement(n)) return Kind::Other;
        switch (dom.tag(n)) {
            case GUMBO_TAG_TABLE:
                return Kind::Table;
            case GUMBO_TAG_CAPTION:
                return Kind::Caption;
            case GUMBO_TAG_THEAD:
                return Kind::Head;
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_TFOOT:
                return Kind::Body;
            case GUMBO_TAG_TR:
                return Kind::Row;
            case GUMBO_TAG_TD:
                return Kind::DataCell;
            case GUMBO_TAG_TH:
                return Kind::HeaderCell;
            default:
                return Kind::Other;
        }
    });
}

std::string HtmlElement::tagName() const {
    if (isNull()) return {};
    return visitDom(*this, [](const auto& dom, auto n) { return dom.name(n); });
}

bool HtmlElement::hasAttributes() const {
    if (isNull()) return false;
    return visitDom(*this, [](const auto& dom, auto n) { return dom.hasAttributes(n); });
}

std::optional<std::string_view> HtmlElement::attribute(const char* name) const {
    if (isNull()) return std::nullopt;
    return visitDom(*this, [name](const auto& dom, auto n) { return dom.attribute(n, name); });
}

std::optional<std::string_view> HtmlElement::foldedText() const {
    if (isNull()) return std::nullopt;
    return visitDom(*this, [](const auto& dom, auto n) { return dom.foldedText(n); });
}

HtmlCollection HtmlElement::getElementsByTagName(std::string_view name) const {
    if (isNull()) return {};
    return visitDom(*this, [name](const auto& dom, auto n) {
        return HtmlCollection(elementsByTagName(dom, n, name));
    });
}

std::string HtmlElement::innerText() const {
    return InnerText::of(*this);
}

// A negative index, or one at or past length() (such as 3 in a collection of 3), yields a null
// element instead of reading out of range.
HtmlElement HtmlCollection::item(int index) const {
    if (index < 0 || index >= length()) return HtmlElement();
    return elements_[static_cast<std::size_t>(index)];
}

}  // namespace korvelin
