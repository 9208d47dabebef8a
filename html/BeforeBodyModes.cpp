/*
 * Builds the part of the tree that comes before the body by following the parser's early insertion
 * modes. Each handler checks mode_, inserts the html, head or body element that the mode implies
 * when the token does not bring its own, and moves mode_ on. It returns true when the caller must
 * hand the same token over again in the new mode. headElement is shared with the later modes.
 * Raw-text and template contents are taken straight from in_ by moving pos_, without tokens.
 * Markup whose tree the builder cannot be sure to match throws through decline, so that the full
 * parser builds it instead.
 */
#include "html/BeforeBodyModes.h"

#include <optional>
#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "html/BuilderDeclined.h"
#include "html/DoctypeQuirks.h"
#include "html/TagNames.h"

namespace korvelin::builder {

// Whether a doctype puts the page in quirks mode, which matters only where a
// table meets an open paragraph.
TreeConstruction::Quirks BeforeBodyModes::quirksOf(std::string_view doctype) {
    return DoctypeQuirks::of(doctype) == DoctypeQuirks::Mode::Yes ? Quirks::Yes : Quirks::No;
}

void BeforeBodyModes::doctype() {
    const std::string_view body = readDoctype();
    // The doctype is read before the mode test, so that a late doctype is still passed over in the
    // input even though it changes nothing.
    if (mode_ != Mode::Initial) return;  // ignored past the start
    setQuirks(quirksOf(body));
    mode_ = Mode::BeforeHtml;
}

// Content reached with no doctype puts the page in quirks mode. The result is always true, so the
// token is handled again in before html.
bool BeforeBodyModes::leaveInitial() {
    setQuirks(Quirks::Yes);
    mode_ = Mode::BeforeHtml;
    return true;
}

// An html start tag is inserted and used up. Any other tag gets an implied html element and is
// handed over again in before head.
bool BeforeBodyModes::startBeforeHtml(const HtmlToken& t) {
    if (t.tag == GUMBO_TAG_HTML) {
        insert(t);
        mode_ = Mode::BeforeHead;
        return false;
    }
    insert(nullptr, GUMBO_TAG_HTML);
    mode_ = Mode::BeforeHead;
    return true;
}

// head_ is kept because after head puts late head elements back under this element.
bool BeforeBodyModes::startBeforeHead(const HtmlToken& t) {
    if (t.tag == GUMBO_TAG_HEAD) {
        head_ = insert(t);
        mode_ = Mode::InHead;
        return false;
    }
    head_ = insert(nullptr, GUMBO_TAG_HEAD);
    mode_ = Mode::InHead;
    return true;
}

// Noscript is declined in the head. A second head start tag is dropped. Any tag that is not a head
// element closes the head, which must be the current node for pop to remove it, and is handed over
// again.
bool BeforeBodyModes::startInHead(const HtmlToken& t) {
    if (t.tag == GUMBO_TAG_NOSCRIPT) decline("noscript in the head");
    if (t.tag == GUMBO_TAG_HEAD) return false;
    if (headElement(t)) return false;
    pop();
    mode_ = Mode::AfterHead;
    return true;
}

bool BeforeBodyModes::startAfterHead(const HtmlToken& t) {
    if (t.tag == GUMBO_TAG_HEAD) return false;
    if (t.tag == GUMBO_TAG_BODY) {
        insert(t);
        mode_ = Mode::InBody;
        return false;
    }
    if (t.tag == GUMBO_TAG_BASE || t.tag == GUMBO_TAG_BASEFONT || t.tag == GUMBO_TAG_BGSOUND ||
        t.tag == GUMBO_TAG_LINK || t.tag == GUMBO_TAG_META || t.tag == GUMBO_TAG_NOFRAMES ||
        t.tag == GUMBO_TAG_SCRIPT || t.tag == GUMBO_TAG_STYLE || t.tag == GUMBO_TAG_TITLE ||
        t.tag == GUMBO_TAG_TEMPLATE) {
        // head_ is pushed for this one element only, so that insert places it under the head and
        // not the html element. In "<head></head><title>", for example, the title ends up in the
        // head.
        stack_.push_back({head_, GUMBO_TAG_HEAD});
        headElement(t);
        stack_.pop_back();
        return false;
    }
    insert(nullptr, GUMBO_TAG_BODY);
    mode_ = Mode::InBody;
    return true;
}

// End tags other than head, body or html are dropped here. Those three imply the html element and
// are handed over again.
bool BeforeBodyModes::endBeforeHtml(GumboTag tag) {
    if (tag != GUMBO_TAG_HEAD && tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) return false;
    insert(nullptr, GUMBO_TAG_HTML);
    mode_ = Mode::BeforeHead;
    return true;
}

bool BeforeBodyModes::endBeforeHead(GumboTag tag) {
    if (tag != GUMBO_TAG_HEAD && tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) return false;
    head_ = insert(nullptr, GUMBO_TAG_HEAD);
    mode_ = Mode::InHead;
    return true;
}

// </head> closes the head and is used up. </body> and </html> close it and are handed over again.
// Any other end tag is dropped.
bool BeforeBodyModes::endInHead(GumboTag tag) {
    if (tag == GUMBO_TAG_HEAD) {
        pop();
        mode_ = Mode::AfterHead;
        return false;
    }
    if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) return false;
    pop();
    mode_ = Mode::AfterHead;
    return true;
}

bool BeforeBodyModes::endAfterHead(GumboTag tag) {
    if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) return false;
    insert(nullptr, GUMBO_TAG_BODY);
    mode_ = Mode::InBody;
    return true;
}

// In the first three modes, leading white space is dropped and the mode moves on only when other
// text follows. In "  x" before the head, for example, "  " is dropped, a head is inserted, and
// "x" is handed over again in in head.
bool BeforeBodyModes::textBeforeBody(Span head, Span rest) {
    switch (mode_) {
        case Mode::Initial:
            if (rest.size == 0) return false;
            return leaveInitial();
        case Mode::BeforeHtml:
            if (rest.size == 0) return false;
            insert(nullptr, GUMBO_TAG_HTML);
            mode_ = Mode::BeforeHead;
            return true;
        case Mode::BeforeHead:
            if (rest.size == 0) return false;
            head_ = insert(nullptr, GUMBO_TAG_HEAD);
            mode_ = Mode::InHead;
            return true;
        case Mode::InHead:
            insertText(head);
            if (rest.size == 0) return false;
            pop();
            mode_ = Mode::AfterHead;
            return true;
        case Mode::AfterHead:
            insertText(head);
            if (rest.size == 0) return false;
            insert(nullptr, GUMBO_TAG_BODY);
            mode_ = Mode::InBody;
            return true;
        // Text in a later mode is not handled by this class.
        default:
            decline("text in an unexpected insertion mode");
    }
}

// Walks the remaining modes in order until the body is open. An empty page, for example, gets
// quirks mode, then html, then head, then the head closed, then body.
void BeforeBodyModes::endOfFile() {
    for (;;) {
        switch (mode_) {
            case Mode::Initial:
                leaveInitial();
                continue;
            case Mode::BeforeHtml:
                insert(nullptr, GUMBO_TAG_HTML);
                mode_ = Mode::BeforeHead;
                continue;
            case Mode::BeforeHead:
                head_ = insert(nullptr, GUMBO_TAG_HEAD);
                mode_ = Mode::InHead;
                continue;
            case Mode::InHead:
                pop();
                mode_ = Mode::AfterHead;
                continue;
            case Mode::AfterHead:
                insert(nullptr, GUMBO_TAG_BODY);
                mode_ = Mode::InBody;
                continue;
            default:
                return;
        }
    }
}

// False for any other tag, so the caller goes on with its own rules.
bool BeforeBodyModes::headElement(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_BGSOUND:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
            insertVoid(t);
            return true;
        case GUMBO_TAG_TITLE:
            rawText(t, Raw::Rcdata);
            return true;
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_STYLE:
            rawText(t, Raw::Rawtext);
            return true;
        case GUMBO_TAG_SCRIPT:
            rawText(t, Raw::Script);
            return true;
        case GUMBO_TAG_TEMPLATE:
            templateElement(t);
            return true;
        default:
            return false;
    }
}

void BeforeBodyModes::rawText(const HtmlToken& t, Raw kind) {
    insert(t);
    // A line break right after <textarea> is not content.
    if (t.tag == GUMBO_TAG_TEXTAREA && pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
    // Without its end tag, the text runs to the end of the page.
    const std::size_t found = kind == Raw::Script ? scriptEnd() : rawTextEnd(TagNames::name(t.tag));
    // The text position is taken before the end tag, and the end tag itself is read only when one
    // was found, so pos_ never moves past in_.size().
    const std::size_t end = found == std::string_view::npos ? in_.size() : found;
    // The last argument is true only for Rcdata, that is, title and any textarea passed in with
    // that kind.
    insertText(addText(pos_, end, kind == Raw::Rcdata));
    pos_ = end;
    if (found != std::string_view::npos) {
        HtmlToken closing;
        readTag(closing);
    }
    pop();
}

// begin is taken before rawText moves pos_. The span recorded is the content alone, without the
// start or end tag.
void BeforeBodyModes::noscript(const HtmlToken& t) {
    const std::size_t begin = pos_;
    const std::size_t end = rawTextEnd(TagNames::name(t.tag));
    if (end == std::string_view::npos) decline("a noscript that runs to the end");
    rawText(t, Raw::Rawtext);
    noscripts_.emplace_back(begin, end);
}

// The element is inserted and closed right away, so the tree holds an empty template and its
// contents never become nodes.
void BeforeBodyModes::templateElement(const HtmlToken& t) {
    insert(t);
    skipTemplateContents();
    pop();
}

// The parser keeps one list of open formatting elements across a template's
// contents and the page around it: a cell, caption, object, applet or marquee
// puts a marker on it that only its own closing takes off. Contents whose
// such elements open and close in strict pairs leave the list as it was; for
// any other contents (a cell left open, one closed by a row) the builder,
// which passes the contents over, cannot tell what is left on it.
class BeforeBodyModes::CellMarkers {
public:
    // Takes a tag of the contents; false when it breaks the pairs.
    bool follow(const HtmlToken& t) {
        // Table is tracked as well, so that a cell inside a nested table pairs with that table and
        // not with the outer cell.
        static constexpr TagSet kMarkers{GUMBO_TAG_TD,     GUMBO_TAG_TH,     GUMBO_TAG_CAPTION,
                                         GUMBO_TAG_APPLET, GUMBO_TAG_OBJECT, GUMBO_TAG_MARQUEE,
                                         GUMBO_TAG_TABLE};
        // What closes an open cell or caption implicitly.
        static constexpr TagSet kClosesCell{
            GUMBO_TAG_TD,    GUMBO_TAG_TH,      GUMBO_TAG_TR,  GUMBO_TAG_TBODY,    GUMBO_TAG_THEAD,
            GUMBO_TAG_TFOOT, GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TABLE};
        // Only the innermost tracked element counts. A cell inside an open table is therefore not
        // treated as open, even if an outer cell is.
        const bool inCell =
            !open_.empty() && (open_.back() == GUMBO_TAG_TD || open_.back() == GUMBO_TAG_TH ||
                               open_.back() == GUMBO_TAG_CAPTION);
        if (t.end) {
            // Untracked end tags pass through. A tracked end tag, or one that would close a cell,
            // must match the top exactly. In "<td><b></td>", </td> pops the td. In "<td></tr>",
            // </tr> meets a td on top and breaks the pairs.
            if (!kMarkers[t.tag] && !(inCell && kClosesCell[t.tag])) return true;
            if (open_.empty() || open_.back() != t.tag) return false;
            open_.pop_back();
            return true;
        }
        // A cell, row or section start inside an open cell would close it implicitly. Table is the
        // exception, because it nests.
        if (inCell && kClosesCell[t.tag] && t.tag != GUMBO_TAG_TABLE) return false;
        if (kMarkers[t.tag]) open_.push_back(t.tag);
        return true;
    }
    bool balanced() const { return open_.empty(); }

private:
    std::vector<GumboTag> open_;
};

void BeforeBodyModes::skipTemplateContents() {
    // The contents are tokenized as the parser tokenizes them, so that its
    // end tag is found where the parser finds it: not inside a comment,
    // script, style or other raw text, nor inside a nested template.
    static constexpr TagSet kRawText{GUMBO_TAG_SCRIPT,   GUMBO_TAG_STYLE,   GUMBO_TAG_XMP,
                                     GUMBO_TAG_IFRAME,   GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES,
                                     GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE};
    HtmlToken tag;
    std::size_t depth = 1;
    CellMarkers markers;
    for (;;) {
        work(1);
        // When no markup is left, the template runs to the end of the page and nothing is
        // declined.
        pos_ = textRunEnd();
        if (pos_ >= in_.size()) return;  // open to the end, as the parser has it
        const char c = in_[pos_ + 1];
        // Comments, doctypes and bogus comments are consumed whole, so a "</template>" inside them
        // is not taken as the end tag.
        if (c == '!') {
            if (in_.compare(pos_, 4, "<!--") == 0) {
                comment();
            } else if (isDoctype()) {
                readDoctype();
            } else {
                bogusComment(pos_ + 2);
            }
            continue;
        }
        if (c == '?') {
            bogusComment(pos_ + 1);
            continue;
        }
        // An end-tag opening with no letter after it becomes a bogus comment. A bare "</>", or
        // "</" at the end of the input, is declined instead.
        if (c == '/' && (pos_ + 2 >= in_.size() || !Ascii::isAlpha(in_[pos_ + 2]))) {
            if (pos_ + 2 >= in_.size() || in_[pos_ + 2] == '>') decline("an odd end tag");
            bogusComment(pos_ + 2);
            continue;
        }
        readTag(tag);
        // depth counts nested templates, so only the end tag that matches the first template stops
        // the skip. Template tags are kept out of the marker check.
        if (tag.tag == GUMBO_TAG_TEMPLATE) {
            if (tag.end) {
                --depth;
            } else {
                ++depth;
            }
            if (depth == 0) {
                if (!markers.balanced()) decline("a template whose cells are left open");
                return;
            }
            continue;
        }
        if (!markers.follow(tag)) decline("a template whose cells are left open");
        if (tag.end) continue;
        if (tag.tag == GUMBO_TAG_PLAINTEXT || tag.tag == GUMBO_TAG_SVG ||
            tag.tag == GUMBO_TAG_MATH) {
            decline("a template holding plaintext, svg or math");
        }
        // A raw-text element's content is jumped over up to its end tag, and that end tag is read,
        // so a "</template>" inside a script or style stays text.
        if (kRawText[tag.tag]) {
            const std::size_t end =
                tag.tag == GUMBO_TAG_SCRIPT ? scriptEnd() : rawTextEnd(TagNames::name(tag.tag));
            if (end == std::string_view::npos) decline("a template that runs to the end");
            pos_ = end;
            readTag(tag);
        }
    }
}

}  // namespace korvelin::builder
