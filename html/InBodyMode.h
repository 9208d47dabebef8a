#pragma once
#include "html/BeforeBodyModes.h"

namespace korvelin::builder {

// The "in body" insertion mode of the compact tree builder, which the table
// modes hand most tags to, and the modes after the body, which return to it.
class InBodyMode : protected BeforeBodyModes {
protected:
    using BeforeBodyModes::BeforeBodyModes;

    void inBody(const HtmlToken& t);
    // True to handle the tag again in the mode the rules switched to.
    bool endInBody(const HtmlToken& t);
    bool endAfterBody(GumboTag tag);

    void textInBody(Span span);
    // Text after the body; true to handle it again in the body.
    bool textAfterBody(Span span, Span rest);

private:
    // The start tags with rules of their own (the switch goes on in
    // startLeafInBody).
    void startInBody(const HtmlToken& t);
    void startLeafInBody(const HtmlToken& t);
    void startFormatting(const HtmlToken& t);
    void plaintext(const HtmlToken& t);
    void closeListItem(bool li);

    void endForm();
    void endHeading();
    void adoptionAgency(const HtmlToken& t);
    void adopt(std::size_t index, std::size_t furthest);
    void closeOpenLink(const HtmlToken& t);
    void anyOtherEndTag(const HtmlToken& t);
};

}  // namespace korvelin::builder
