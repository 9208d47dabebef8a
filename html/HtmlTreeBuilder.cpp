/*
 * Turns HTML text into an HtmlTree in one pass. Builder takes each text run and each piece of
 * markup from the tokenizer and hands it to the handler for the current insertion mode. It loops
 * while a handler asks for the token to be handled again in the mode it switched to. build first
 * runs attempt with cell folding or a table stream, when either is asked for. If that attempt
 * throws ReadAgainWhole, build resets the stream and runs a plain whole-tree attempt, recording
 * why. attempt turns a decline, a refusal or a memory failure into an Outcome with the reason and
 * the line where reading stopped, keeping the side lists gathered up to then.
 */
#include "html/HtmlTreeBuilder.h"

#include <algorithm>
#include <new>

#include "base/Ascii.h"
#include "html/BuilderDeclined.h"
#include "html/PlainCells.h"

namespace korvelin {

using builder::BuilderDeclined;
using builder::decline;
using builder::HtmlToken;

namespace {

// Start tags the builder leaves to the full parser wherever they appear.
constexpr TagSet kDeclinedStart{
    GUMBO_TAG_FRAMESET, GUMBO_TAG_FRAME, GUMBO_TAG_IMAGE, GUMBO_TAG_MENUITEM,
    GUMBO_TAG_RB,       GUMBO_TAG_RP,    GUMBO_TAG_RT,    GUMBO_TAG_RTC,
};

}  // namespace

// The tokens of the text, each handed to the insertion mode of the moment.
class HtmlTreeBuilder::Builder : builder::PlainCells {
public:
    // foldCells_ and stream_ belong to a base class, not to Builder, so they are set in the body
    // once the base is built.
    Builder(std::string_view in, std::size_t budget, std::size_t maxDepth,
            const std::atomic<bool>* cancel, bool foldCells, TableStream* stream, bool screened)
        : PlainCells(in, budget, maxDepth, cancel), screened_(screened) {
        foldCells_ = foldCells;
        stream_ = stream;
        // A screened text was read as it stands, with nothing moved.
        moved_ = !screened;
    }

    // Only a pointer is kept: the Passed must outlive the run, as the reference attempt receives
    // does.
    void tellPassed(const Passed* passed) { passed_ = passed; }
    // Where the build is in the text.
    std::size_t position() const { return pos_; }
    // Each of these hands its list over by move, leaving the builder's own empty, so only the
    // first call returns the entries; attempt calls each at most once.
    std::vector<builder::CharacterReferences::Span> oversizedReferences() {
        return std::move(oversized_);
    }
    std::vector<std::pair<std::size_t, std::size_t>> noscriptTexts() {
        return std::move(noscripts_);
    }
    std::vector<std::size_t> paragraphsClosed() { return std::move(paragraphsClosed_); }
    std::vector<std::size_t> isindexTags() { return std::move(isindexTags_); }
    // Rare: kept out of line, so that the tag handlers stay small.
    [[gnu::noinline, gnu::cold]] void noteIsindex(std::size_t nameEnd) {
        isindexTags_.push_back(nameEnd);
    }

    // The text is either screened here first or, when the caller already screened it, room is only
    // reserved.
    HtmlTree run() {
        // What the text was found to hold already need not be looked for.
        if (screened_) {
            reserve();
        } else {
            screen();
        }
        const std::size_t n = in_.size();
        // Each round handles one text run and then at most one piece of markup at the '<' that
        // ends it.
        while (pos_ < n) {
            const std::size_t start = pos_;
            const std::size_t lt = textRunEnd();
            if (lt > start) {
                text(textRun(start, lt));
                textEnd_ = lt;
            }
            // A run that reaches the end of the text leaves no markup to read.
            if (lt >= n) break;
            pos_ = lt;
            tagStart_ = lt;
            // In a row, readPlainRow may take the row's markup itself; only when it does not is
            // the markup read token by token.
            if (mode_ != Mode::InRow || !readPlainRow()) {
                markup();
                counted();
            }
            // Runs until plainCandidate_ is kNone, folding each candidate cell through
            // readPlainCell when foldsPlainly allows.
            while (plainCandidate_ != kNone) {
                const Id cell = plainCandidate_;
                plainCandidate_ = kNone;
                if (foldsPlainly(cell)) readPlainCell(cell);
            }
        }
        // The tree is finished, then streaming is ended, and the budget is checked last, so a tree
        // that grew past it while closing still declines.
        endOfFile();
        endStreaming();
        checkBudget();
        return std::move(tree_);
    }

private:
    // pos_ stands at a '<' that textRunEnd found to start markup; the character after it picks the
    // kind.
    void markup() {
        const char c = in_[pos_ + 1];
        if (c == '!') {
            if (in_.compare(pos_, 4, "<!--") == 0) return comment();
            // CDATA sections are read only when the current node is in the svg or math namespace;
            // elsewhere "<![CDATA[" falls through to a bogus comment.
            if (foreignOpen() && tree_.ns(current()) != GUMBO_NAMESPACE_HTML &&
                in_.compare(pos_, 9, "<![CDATA[") == 0) {
                return cdata();
            }
            if (isDoctype()) return doctype();
            return bogusComment(pos_ + 2);
        }
        // "<?xml …?>" and the like are comments to HTML.
        if (c == '?') return bogusComment(pos_ + 1);
        // "</" followed by something other than a letter, or by the end of the text, is never an
        // end tag.
        if (c == '/' && (pos_ + 2 >= in_.size() || !Ascii::isAlpha(in_[pos_ + 2]))) {
            if (pos_ + 2 >= in_.size()) decline("an end tag without a name");
            // "</>" is dropped, but the parser then misreads the name of an
            // unknown element that follows.
            if (in_[pos_ + 2] == '>') decline("an empty end tag");
            // For example "</ x>" becomes a comment whose text starts after "</" and ends at the
            // '>'.
            return bogusComment(pos_ + 2);
        }
        // readTag moves pos_ past the tag's '>' before its handler runs.
        readTag(token_);
        if (token_.end) {
            endTag(token_);
        } else {
            startTag(token_);
        }
    }

    // Leading white space is split off as `head` because several modes treat it differently from
    // the rest. For example "  ab" before the body gives head of size 2 and rest "ab".
    // textBeforeBody then returns true to have rest handled again in the mode it switched to.
    void text(Span span) {
        if (foreignText()) return insertText(span);
        // Ends when the span is used up or a handler returns without asking for more.
        while (span.size > 0) {
            std::size_t space = 0;
            const std::string_view s = tree_.view(span);
            while (space < s.size() && Ascii::isSpace(s[space])) ++space;
            const Span head{span.begin, static_cast<std::uint32_t>(space)};
            const Span rest{static_cast<std::uint32_t>(span.begin + space),
                            static_cast<std::uint32_t>(span.size - space)};
            switch (mode_) {
                case Mode::Initial:
                case Mode::BeforeHtml:
                case Mode::BeforeHead:
                case Mode::InHead:
                case Mode::AfterHead:
                    if (!textBeforeBody(head, rest)) return;
                    span = rest;
                    break;
                case Mode::InBody:
                case Mode::InCaption:
                case Mode::InCell:
                    return textInBody(span);
                case Mode::InTable:
                case Mode::InTableBody:
                case Mode::InRow:
                    return textInTable(span, rest);
                case Mode::InColumnGroup:
                    if (!textInColumnGroup(head, rest)) return;
                    span = rest;
                    break;
                case Mode::AfterBody:
                case Mode::AfterAfterBody:
                    // span is not narrowed here: when textAfterBody switches to InBody, the whole
                    // span, white space included, is handled again there.
                    if (!textAfterBody(span, rest)) return;
                    break;
                case Mode::InSelect:
                case Mode::InSelectInTable:
                    return insertText(span);
            }
        }
    }

    void startTag(const HtmlToken& t) override {
        if (foreignOpen()) return foreignStartTag(t);
        // These tags decline in every mode, even where the handler would ignore them.
        if (kDeclinedStart[t.tag]) {
            decline(std::string("a <") + gumbo_normalized_tagname(t.tag) + "> element");
        }
        // tagStart_ + 1 skips the '<', so the recorded position is where "isindex" ends.
        if (t.tag == GUMBO_TAG_ISINDEX) noteIsindex(tagStart_ + 1 + kIsindexLength);
        // A second html start tag adds its attributes to the first one.
        // Before the head the parser goes on from it in a mode of its own
        // choosing (white space after it lands in the head).
        if (t.tag == GUMBO_TAG_HTML && mode_ == Mode::BeforeHead) {
            decline("a second <html> before the head");
        }
        // In any later mode the html tag adds its attributes to the element second on the open
        // stack, and is otherwise dropped.
        if (t.tag == GUMBO_TAG_HTML && mode_ != Mode::Initial && mode_ != Mode::BeforeHtml) {
            mergeAttributes(stack_[1].id, t);
            return;
        }
        // Each call may switch the mode and return true to have the same tag handled again.
        while (startIn(t)) {
        }
    }

    // True to handle the tag again in the mode the rules switched to.
    bool startIn(const HtmlToken& t) {
        switch (mode_) {
            case Mode::Initial:
                return leaveInitial();
            case Mode::BeforeHtml:
                return startBeforeHtml(t);
            case Mode::BeforeHead:
                return startBeforeHead(t);
            case Mode::InHead:
                return startInHead(t);
            case Mode::AfterHead:
                return startAfterHead(t);
            case Mode::InBody:
                inBody(t);
                return false;
            case Mode::InTable:
                return inTable(t);
            case Mode::InCaption:
                return inCaption(t);
            case Mode::InColumnGroup:
                return startInColumnGroup(t);
            case Mode::InTableBody:
                return inTableBody(t);
            case Mode::InRow:
                return inRow(t);
            case Mode::InCell:
                return inCell(t);
            case Mode::AfterBody:
            // After the body, any start tag sends the builder back into the body and is handled
            // again there.
            case Mode::AfterAfterBody:
                mode_ = Mode::InBody;
                return true;
            case Mode::InSelect:
                return inSelect(t);
            case Mode::InSelectInTable:
                return inSelectInTable(t);
        }
        return false;
    }

    void endTag(const HtmlToken& t) override {
        if (foreignOpen()) {
            // An end tag inside foreign content whose current node is HTML would need the parser's
            // own recovery.
            if (tree_.ns(current()) == GUMBO_NAMESPACE_HTML) decline("HTML inside svg or math");
            return foreignEndTag();
        }
        if (t.tag == GUMBO_TAG_ISINDEX) noteIsindex(tagStart_ + 2 + kIsindexLength);
        // </br> is a br, without its attributes, in every mode.
        if (t.tag == GUMBO_TAG_BR) {
            // A fresh token, so the end tag's attributes are not carried over.
            HtmlToken br;
            br.tag = GUMBO_TAG_BR;
            return startTag(br);
        }
        // Templates are closed where they open (their contents are passed
        // over), so a template end tag here closes none and is dropped; in
        // the modes that do not drop stray end tags it still counts.
        if (t.tag == GUMBO_TAG_TEMPLATE) {
            // In Initial the tag still ends that mode, and after the body it still sends the
            // builder back into the body, though nothing is closed.
            if (mode_ == Mode::Initial) leaveInitial();
            if (mode_ == Mode::AfterBody || mode_ == Mode::AfterAfterBody) mode_ = Mode::InBody;
            return;
        }
        while (endIn(t)) {
        }
    }

    // True to handle the tag again in the mode the rules switched to.
    bool endIn(const HtmlToken& t) {
        switch (mode_) {
            case Mode::Initial:
                return leaveInitial();
            case Mode::BeforeHtml:
                return endBeforeHtml(t.tag);
            case Mode::BeforeHead:
                return endBeforeHead(t.tag);
            case Mode::InHead:
                return endInHead(t.tag);
            case Mode::AfterHead:
                return endAfterHead(t.tag);
            case Mode::InBody:
                return endInBody(t);
            case Mode::InTable:
                return endInTable(t);
            case Mode::InCaption:
                return endInCaption(t);
            case Mode::InColumnGroup:
                return endInColumnGroup(t.tag);
            case Mode::InTableBody:
                return endInTableBody(t);
            case Mode::InRow:
                return endInRow(t);
            case Mode::InCell:
                return endInCell(t);
            case Mode::AfterBody:
            case Mode::AfterAfterBody:
                return endAfterBody(t.tag);
            case Mode::InSelect:
                return endInSelect(t.tag);
            case Mode::InSelectInTable:
                return endInSelectInTable(t.tag);
        }
        return false;
    }

    // Whether the caller already screened the text; chosen once, in the constructor and at the
    // start of run.
    bool screened_;
};

HtmlTreeBuilder::Outcome HtmlTreeBuilder::build(std::string_view text, std::size_t budget,
                                                const std::atomic<bool>* cancel,
                                                std::size_t maxDepth, bool foldCells,
                                                TableStream* stream, const Passed& passed,
                                                bool screened) {
    // "" marks a first attempt; it becomes the reason only when the text is read a second time.
    const char* why = "";
    // Without folding or streaming nothing can ask for a second reading, so one plain attempt
    // suffices.
    if (foldCells || stream != nullptr) {
        try {
            return attempt(text, budget, cancel, maxDepth, foldCells, stream, why, passed,
                           screened);
        } catch (const builder::ReadAgainWhole& again) {
            // The consumer of the stream drops what it was handed before the text is read again.
            if (stream != nullptr) stream->reset();
            why = again.why;
        }
    }
    // The retry turns folding and streaming off, so it cannot throw ReadAgainWhole itself.
    return attempt(text, budget, cancel, maxDepth, false, nullptr, why, passed, screened);
}

HtmlTreeBuilder::Outcome HtmlTreeBuilder::attempt(std::string_view text, std::size_t budget,
                                                  const std::atomic<bool>* cancel,
                                                  std::size_t maxDepth, bool foldCells,
                                                  TableStream* stream, const char* readWhole,
                                                  const Passed& passed, bool screened) {
    Outcome outcome;
    outcome.readWhole = readWhole;
    std::size_t at = 0;
    try {
        Builder builder(text, budget, maxDepth, cancel, foldCells, stream, screened);
        if (passed) builder.tellPassed(&passed);
        // The inner catch reads the position and the lists while the builder still exists, then
        // rethrows. ReadAgainWhole is caught by neither handler here and reaches build.
        try {
            outcome.tree = builder.run();
            outcome.oversizedReferences = builder.oversizedReferences();
            outcome.noscriptTexts = builder.noscriptTexts();
            outcome.paragraphsClosed = builder.paragraphsClosed();
            outcome.isindexTags = builder.isindexTags();
        } catch (...) {
            at = builder.position();
            outcome.noscriptTexts = builder.noscriptTexts();
            outcome.paragraphsClosed = builder.paragraphsClosed();
            outcome.isindexTags = builder.isindexTags();
            throw;
        }
    } catch (const BuilderDeclined& d) {
        (d.refused ? outcome.refused : outcome.declined) = d.why;
    } catch (const std::bad_alloc&) {
        outcome.declined = "not enough memory";
        outcome.outOfMemory = true;
    }
    if (!outcome.tree) {
        at = std::min(at, text.size());
        outcome.declinedLine =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    }
    return outcome;
}

}  // namespace korvelin
