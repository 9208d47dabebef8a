#include "html/PlainCells.h"

#include <algorithm>

#include "base/Ascii.h"
#include "html/BuilderDeclined.h"
#include "html/InlineStyle.h"

namespace korvelin::builder {

bool PlainCells::PlainCell::text(std::string_view run, bool readOn) {
    if (blockDone && !PlainLine::onlySpace(run)) return false;
    if (readOn) {
        line.textReadOn(run);
    } else {
        line.text(run);
    }
    return true;
}

bool PlainCells::PlainCell::tag(const HtmlToken& t) {
    // Inline elements whose start and end tags the builder handles as any
    // other element's, or as a formatting element's without a furthest
    // block, and which lay out their contents on the line.
    static constexpr TagSet kPlainInline{
        GUMBO_TAG_A,    GUMBO_TAG_ABBR,   GUMBO_TAG_B,      GUMBO_TAG_BIG,  GUMBO_TAG_CITE,
        GUMBO_TAG_CODE, GUMBO_TAG_DFN,    GUMBO_TAG_EM,     GUMBO_TAG_FONT, GUMBO_TAG_I,
        GUMBO_TAG_KBD,  GUMBO_TAG_MARK,   GUMBO_TAG_S,      GUMBO_TAG_SAMP, GUMBO_TAG_SMALL,
        GUMBO_TAG_SPAN, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_SUB,  GUMBO_TAG_SUP,
        GUMBO_TAG_TIME, GUMBO_TAG_TT,     GUMBO_TAG_U,      GUMBO_TAG_VAR,
    };
    if (blockDone || !plainAttributes(t)) return false;
    if (t.end) {
        if (depth == 0 || t.tag != open[depth - 1]) return false;
        --depth;
        if (inBlock && depth == 0) blockDone = true;
        return true;
    }
    if (t.tag == GUMBO_TAG_BR && !inBlock) {
        line.lineBreak();
        return true;
    }
    if ((t.tag == GUMBO_TAG_DIV || t.tag == GUMBO_TAG_P) && depth == 0 && !inBlock &&
        line.empty()) {
        inBlock = true;
        open[depth++] = t.tag;
        return true;
    }
    // The same formatting element twice, or a link in a link, is left to
    // the rules that rearrange them.
    if (!kPlainInline[t.tag] || depth == kDeepest ||
        std::find(open.begin(), open.begin() + depth, t.tag) != open.begin() + depth)
        return false;
    open[depth++] = t.tag;
    return true;
}

void PlainCells::readPlainCell(Id cell) {
    if (stack_.size() + PlainCell::kDeepest > maxDepth()) return;
    const GumboTag cellTag = currentTag();
    if (!readPlainContents(cellTag)) return;
    setPlainText(cell, plainLine_);
    const HtmlToken& t = token_;
    if (t.end && t.tag == cellTag && endCurrentCell(cell)) return;
    return t.end ? endTag(t) : startTag(t);
}

bool PlainCells::readPlainContents(GumboTag cellTag) {
    const std::size_t start = pos_;
    const std::size_t oversized = oversized_.size();
    const std::size_t textEnd = textEnd_;
    plainLine_.startText();
    PlainCell plain(plainLine_);
    const std::size_t n = in_.size();
    for (;;) {
        const std::size_t from = pos_;
        const std::size_t lt = textRunEnd();
        if (lt > from) {
            const std::string_view run = plainRun(from, lt);
            // A decoded run has room past its end, and one read as it
            // stands the page's text after it.
            const bool readOn = run.data() != in_.data() + from || from + ByteBlocks::kSize <= n;
            if (!plain.text(run, readOn)) break;
            textEnd_ = lt;
        }
        if (lt >= n) break;
        pos_ = lt;
        const char c = in_[lt + 1];
        if (c == '!' && in_.compare(lt, 4, "<!--") == 0) {
            comment();
            counted();
            continue;
        }
        if (!(Ascii::isAlpha(c) || (c == '/' && lt + 2 < n && Ascii::isAlpha(in_[lt + 2])))) break;
        tagStart_ = lt;
        readTag(token_);
        counted();
        if (plain.depth == 0 && closesCell(token_, cellTag)) return true;
        if (!plain.tag(token_)) break;
    }
    pos_ = start;
    oversized_.resize(oversized);
    textEnd_ = textEnd;
    plainLine_.dropText();
    return false;
}

bool PlainCells::closesCell(const HtmlToken& t, GumboTag cellTag) {
    if (t.end) return t.tag == cellTag || t.tag == GUMBO_TAG_TR || t.tag == GUMBO_TAG_TABLE;
    return t.tag == GUMBO_TAG_TD || t.tag == GUMBO_TAG_TH || t.tag == GUMBO_TAG_TR;
}

std::string_view PlainCells::plainRun(std::size_t from, std::size_t to) {
    const std::string_view run = in_.substr(from, to - from);
    if (!holdsAmpersand(from, to)) return run;
    plainRun_.clear();
    plainRun_.wrote(CharacterReferences::decode(
        in_, from, to, plainRun_.room(CharacterReferences::decodedBound(to - from)), false,
        oversized_));
    return plainRun_.view();
}

bool PlainCells::plainNamedAttributes(const HtmlToken& t) {
    for (const auto& [name, value] : t.attributes) {
        const std::string_view n(t.text.data() + name.begin, name.size);
        if (n == "hidden") return false;
        if (n == "style" &&
            !InlineStyle::keepsLayout(std::string_view(t.text.data() + value.begin, value.size)))
            return false;
    }
    return true;
}

bool PlainCells::cellTagAt(std::size_t at) const {
    if (at + 4 > in_.size() || in_[at + 1] != 't' || (in_[at + 2] != 'd' && in_[at + 2] != 'h'))
        return false;
    const char after = in_[at + 3];
    return after == '>' || Ascii::isSpace(after);
}

bool PlainCells::readPlainRow() {
    const Id row = current();
    if (mode_ != Mode::InRow || foreignOpen() ||
        stack_.size() + 1 + PlainCell::kDeepest > maxDepth() || !holdsCells(row))
        return false;
    heldRow_ = row;
    const std::size_t n = in_.size();
    const std::size_t first = pos_;
    for (;;) {
        const std::size_t from = pos_;
        const std::size_t lt = textRunEnd();
        // White space between cells is dropped, as nothing reads it; any
        // other text goes in front of the table.
        if (lt > from && !PlainLine::onlySpace(in_.substr(from, lt - from))) break;
        if (lt > from) textEnd_ = lt;
        pos_ = lt;
        if (lt >= n || !cellTagAt(lt) || !holdPlainCell()) break;
    }
    if (heldCount_ == 0) {
        heldRow_ = kNone;
        return pos_ != first;
    }
    if (pos_ >= n || endsRow()) return true;
    placeHeldCells();
    return pos_ != first;
}

bool PlainCells::holdPlainCell() {
    const std::size_t start = pos_;
    tagStart_ = start;
    readTag(token_);
    counted();
    if (token_.selfClosing || !plainAttributes(token_)) {
        pos_ = start;
        return false;
    }
    if (held_.size() == heldCount_) held_.emplace_back();
    HeldCell& held = held_[heldCount_];
    // Most cells have no attributes: their tag is all there is to copy.
    if (token_.attributes.empty()) {
        held.token.tag = token_.tag;
        held.token.end = false;
        held.token.selfClosing = false;
        held.token.attributes.clear();
        held.token.text.clear();
    } else {
        held.token = token_;
    }
    const GumboTag cellTag = token_.tag;
    if (!readPlainContents(cellTag)) {
        pos_ = start;
        return false;
    }
    const std::string_view text = plainLine_.finished(true, moved_);
    held.begin = static_cast<std::uint32_t>(plainLine_.start());
    held.size = static_cast<std::uint32_t>(text.size());
    ++heldCount_;
    // The tag that closed the cell: its own end tag is done with; any other
    // is read again, as the next cell's or as what ends the row.
    if (!(token_.end && token_.tag == cellTag)) pos_ = tagStart_;
    return true;
}

bool PlainCells::endsRow() {
    const std::size_t n = in_.size();
    const std::size_t at = pos_;
    // The reading of the row may stop at text, which is no tag.
    if (in_[at] != '<') return false;
    const char c = at + 1 < n ? in_[at + 1] : '\0';
    if (!(Ascii::isAlpha(c) || (c == '/' && at + 2 < n && Ascii::isAlpha(in_[at + 2]))))
        return false;
    tagStart_ = at;
    readTag(token_);
    // In a row, each of these closes it, or is dropped; none puts anything
    // in it.
    static constexpr TagSet kRowEnds{GUMBO_TAG_TR, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
                                     GUMBO_TAG_TFOOT};
    const HtmlToken& t = token_;
    if (!kRowEnds[t.tag] && !(t.end && t.tag == GUMBO_TAG_TABLE)) {
        pos_ = at;
        return false;
    }
    t.end ? endTag(t) : startTag(t);
    counted();
    return true;
}

void PlainCells::placeHeldCells() {
    for (std::size_t i = 0; i < heldCount_; ++i) {
        const HeldCell& held = held_[i];
        inRow(held.token);
        const Id cell = current();
        plainCandidate_ = kNone;
        setPlainText(cell, plainLine_.all().substr(held.begin, held.size));
        if (!endCurrentCell(cell)) decline("a held cell that does not close as it was read");
    }
    dropHeldCells();
}

}  // namespace korvelin::builder
