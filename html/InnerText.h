#pragma once
#include <memory>
#include <string>

#include "html/HtmlDocument.h"

namespace korvelin {

// The text a browser renders for an element (its innerText), worked out from
// the element's markup alone: there is no style sheet engine, so only the
// default rendering of each element, the hidden attribute (until-found too),
// closed details and an inline style's display, visibility, white-space and
// text-transform are taken into account, as Chromium lays them out.
//
// White space collapses as in normal flow (kept inside pre and where a style
// says pre, pre-wrap, pre-line or break-spaces), block elements
// start on a line of their own, a paragraph is set off by a blank line, br
// gives a line break, and the cells and rows of a nested table are separated
// by tabs and line breaks. Invisible text and images take their place on a
// line without characters.
class InnerText {
public:
    // innerText of `element`; an element that is not rendered (hidden, or
    // inside something hidden) gives its textContent, as a browser does.
    static std::string of(const HtmlElement& element);

    // The layouts of the cells nested in a cell, made while the cell around
    // them was laid out and kept until they are asked for. One for each walk
    // of one document: what it keeps answers for that document alone.
    class Memo {
    public:
        Memo();
        ~Memo();
        Memo(const Memo&) = delete;
        Memo& operator=(const Memo&) = delete;

    private:
        friend class InnerText;
        struct State;
        std::unique_ptr<State> state_;
    };
    // innerText of an element the caller knows to be rendered. Meant for a
    // walk that asks for every cell in document order: the cells nested in a
    // cell are laid out with it once, and their layouts kept in `memo` until
    // they are asked for, so that nested tables cost time in proportion to
    // the document, not to its depth.
    static std::string ofRendered(const HtmlElement& element, Memo& memo);
    // True when the element's ancestors hand it the context the root hands
    // down, and none keeps it from being laid out: a plain element there
    // hands its contents the same.
    static bool inheritsPlainly(const HtmlElement& element);
    // Every piece of text below the element, without any rendering.
    static std::string textContent(const HtmlElement& element);
    // True when neither the element nor any ancestor keeps it from rendering.
    static bool isRendered(const HtmlElement& element);
    // True when the element renders nothing of itself or its contents.
    static bool hidesContent(const HtmlElement& element);
};

}  // namespace korvelin
