#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteBlocks.h"
#include "base/ByteBuffer.h"

namespace korvelin {

// Words of texts laid out on lines as normal flow lays them out: a run of
// white space is one space, dropped at the start of a line and at its end.
// What an element holding only text, inline elements and line breaks
// renders, as most cells of a data table do. The texts may come in any
// pieces: cut anywhere, they lay out the same.
class PlainLine {
public:
    // White space that collapses in normal flow. A form feed or vertical tab
    // is not among it: a browser keeps them as characters.
    static bool collapsible(char c) {
        constexpr std::uint64_t kSpaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
        const auto b = static_cast<unsigned char>(c);
        return b <= ' ' && (kSpaces >> b & 1) != 0;
    }

    static bool onlySpace(std::string_view text) {
        for (const char c : text) {
            if (!collapsible(c)) return false;
        }
        return true;
    }

    void text(std::string_view text);
    // The same for a text with sixteen bytes readable from its start (a run
    // inside the page it was read from): a short one, as most are, is
    // looked at, and copied, in one block.
    void textReadOn(std::string_view text) {
        using B = ByteBlocks;
        if (text.empty() || text.size() > B::kSize) return this->text(text);
        const B::Block block = B::load(text.data());
        const unsigned all = (1u << text.size()) - 1;
        const unsigned low = B::bitsOf(B::below(block, ' ' + 1)) & all;
        const unsigned spaces = B::bitsOf(B::equal(block, ' ')) & all;
        // Words a single space apart, with no other white space or control
        // character: laid out as they stand.
        const unsigned ends = 1u | 1u << (text.size() - 1);
        if (low != spaces || (spaces & ends) != 0 || (spaces & (spaces >> 1)) != 0)
            return this->text(text);
        if (space_ && !lineStart_) out_.put(' ');
        space_ = lineStart_ = false;
        out_.put(block, text.size());
    }
    // Whether no character was laid out yet.
    bool empty() const { return out_.size() == start_; }
    void lineBreak() {
        out_.put('\n');
        space_ = false;
        lineStart_ = true;
    }
    // The lines, finished as every rendered text is (see finish).
    std::string take(bool validUtf8);
    // The same, into `into`, whose old contents go and whose memory is kept
    // for the next texts.
    void takeInto(std::string& into, bool validUtf8, bool moved = true) {
        into.assign(out_.view().substr(start_));
        finish(into, validUtf8, moved);
        dropText();
    }
    // The lines finished in place, as take() finishes them; they stand
    // until the next clear(), at their place in all().
    std::string_view finished(bool validUtf8, bool moved = true) {
        // Most lines need nothing done: they are looked at where they are.
        if (!moved && validUtf8) return out_.view().substr(start_);
        return finishedHere(validUtf8, moved);
    }
    // Starts again with no text, keeping the memory.
    void clear() {
        out_.clear();
        startText();
    }
    // Starts a text of its own after the ones laid out before, which stay
    // as they stand (in all()).
    void startText() {
        start_ = out_.size();
        space_ = false;
        lineStart_ = true;
    }
    // Drops the text started last.
    void dropText() {
        out_.truncate(start_);
        startText();
    }
    // Where the text started last begins in all(), and all the texts since
    // the last clear().
    std::size_t start() const { return start_; }
    std::string_view all() const { return out_.view(); }

    // Rendered text is UTF-8 whatever the markup held, and characters kept
    // out of the reader's way are put back (`moved`: the text may hold
    // some).
    static void finish(std::string& text, bool validUtf8, bool moved = true);

private:
    std::string_view finishedHere(bool validUtf8, bool moved);

    // The lines so far, written at a cursor: a cell's few short texts are
    // each copied without a call.
    ByteBuffer out_;
    std::size_t start_ = 0;  // of the text laid out now
    bool space_ = false;
    bool lineStart_ = true;
};

}  // namespace korvelin
