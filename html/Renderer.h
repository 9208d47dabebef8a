#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "html/InlineStyle.h"
#include "html/PlainLine.h"
#include "html/TextTransform.h"

// The pieces of innerText's rendering that lay text out into lines, kept apart from its
// walk (InnerText.cpp); for that walk alone.
namespace korvelin::innertext {

// Lays text out into lines. Everything a walk renders comes through these
// few calls, so that a recording of them (LayoutRecording) can be played into
// another renderer later.
class Renderer {
public:
    std::string take(bool validUtf8) {
        PlainLine::finish(out_, validUtf8);
        return std::move(out_);
    }

    // Collapsible white space: one pending space.
    void space() { pendingSpace_ = true; }

    void word(std::string_view word) {
        flushBreaks();
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        pendingSpace_ = false;
        out_ += word;
        atLineStart_ = false;
    }

    // Text whose white space is kept (inside pre).
    void preserved(std::string_view text) {
        if (text.empty()) return;
        flushBreaks();
        // A collapsible space before kept white space ends no line: it stays.
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        out_ += text;
        atLineStart_ = out_.back() == '\n';
        pendingSpace_ = false;
    }

    // Text that a rendering adds of itself ("\n" for br, "\t" after a cell).
    void literal(char c) {
        flushBreaks();
        out_ += c;
        atLineStart_ = true;
        pendingSpace_ = false;
    }

    // An image, a form control or invisible text: no text, but it stands
    // between white space. It does not keep the blank lines of an otherwise
    // empty block around it.
    void atomic() {
        if (breaks_ > 0) {
            atomQueued_ = true;
            pendingSpace_ = false;
            return;
        }
        if (pendingSpace_ && !atLineStart_) out_ += ' ';
        pendingSpace_ = false;
        atLineStart_ = false;
    }

    void requireBreaks(int count) {
        pendingSpace_ = false;
        atomQueued_ = false;
        if (out_.empty()) return;  // no blank lines in front of the text
        breaks_ = std::max(breaks_, count);
    }

private:
    void flushBreaks() {
        if (breaks_ == 0) return;
        out_.append(static_cast<std::size_t>(breaks_), '\n');
        breaks_ = 0;
        atLineStart_ = !atomQueued_;
        atomQueued_ = false;
    }

    std::string out_;
    int breaks_ = 0;
    bool pendingSpace_ = false;
    bool atLineStart_ = true;
    bool atomQueued_ = false;  // an atom sits after the pending line breaks
};

// What an element hands down to its contents.
struct Context {
    WhiteSpace whiteSpace = WhiteSpace::Collapse;
    CaseTransform transform = CaseTransform::None;
    // The language its lang attribute, or an ancestor's, names.
    TextTransform::Language language = TextTransform::Language::Other;
    // False inside svg, except within its text and foreignObject elements.
    bool textRenders = true;
    bool visible = true;
    // Chromium gives the text of an option as written, white space
    // collapsed, whatever the styles in and around it say; a cell inside
    // one has a text of its own all the same.
    bool inOption = false;
    bool operator==(const Context&) const = default;
};

// Text whose white space collapses: a run of it is one space, dropped at
// the start and end of a line. Where line breaks are kept (pre-line), each
// is a line break of its own, and the spaces around it go.
template <class Sink>
void emitCollapsed(Sink& sink, std::string_view text, bool keepBreaks) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (keepBreaks && text[i] == '\n') {
            sink.literal('\n');
            ++i;
        } else if (PlainLine::collapsible(text[i])) {
            sink.space();
            while (i < n && PlainLine::collapsible(text[i]) && !(keepBreaks && text[i] == '\n')) ++i;
        } else {
            std::size_t end = i + 1;
            while (end < n && !PlainLine::collapsible(text[end])) ++end;
            sink.word(text.substr(i, end - i));
            i = end;
        }
    }
}

// What a text node gives, in the case its context asks for. Invisible text
// takes its place on the line like an image, without characters.
template <class Sink>
void emitText(Sink& sink, std::string_view text, const Context& here, TextTransform& cases) {
    text = cases.apply(text, here.transform, here.language);
    if (!here.visible) {
        const bool kept = here.whiteSpace != WhiteSpace::Collapse && !text.empty();
        if (!PlainLine::onlySpace(text) || kept) sink.atomic();
        return;
    }
    if (here.whiteSpace == WhiteSpace::Preserve) {
        sink.preserved(text);
        return;
    }
    emitCollapsed(sink, text, here.whiteSpace == WhiteSpace::PreserveBreaks);
}

}  // namespace korvelin::innertext
