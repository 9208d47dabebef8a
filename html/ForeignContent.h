#pragma once
#include <gumbo.h>

#include "html/TreeConstruction.h"

namespace korvelin::builder {

// svg and math islands in the page: their elements, with the parser's
// namespaces and attribute names, their text and CDATA sections. An HTML
// element inside them (breaking out, or at an integration point such as
// foreignObject) and an end tag that leaves them for HTML content are
// declined: rare on real pages, and the parser's rules there depend on
// namespaces the HTML modes here do not look at.
class ForeignContent : protected TreeConstruction {
protected:
    using TreeConstruction::TreeConstruction;

    // True while an svg or math element is open.
    bool foreignOpen() const {
        return foreignRoot_ != kNone && foreignDepth_ < stack_.size() &&
               stack_[foreignDepth_].id == foreignRoot_;
    }
    // True when text goes straight into the current node, an element of an
    // island that is no integration point for text.
    bool foreignText() const;
    // Inserts the svg or math element (or one inside an island) for `t`.
    void insertForeign(const HtmlToken& t, GumboNamespaceEnum ns);
    // A start or end tag while an island is open.
    void foreignStartTag(const HtmlToken& t);
    // An end tag, just read (from tagStart_ to pos_).
    void foreignEndTag();
    // The CDATA section at pos_, inside an island.
    void cdata();

private:
    Id foreignRoot_ = kNone;
    std::size_t foreignDepth_ = 0;
};

}  // namespace korvelin::builder
