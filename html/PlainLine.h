#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
    // Whether no character was laid out yet.
    bool empty() const { return out_.empty(); }
    void lineBreak() {
        out_ += '\n';
        space_ = false;
        lineStart_ = true;
    }
    // The lines, finished as every rendered text is (see finish).
    std::string take(bool validUtf8);
    // The same, handed over by swapping buffers with `into`, whose old
    // contents go: neither allocates again for the next texts.
    void takeInto(std::string& into, bool validUtf8, bool moved = true) {
        finish(out_, validUtf8, moved);
        into.swap(out_);
        clear();
    }
    // The lines finished in place, as take() finishes them; they stand
    // until the next clear().
    std::string_view finished(bool validUtf8, bool moved = true) {
        finish(out_, validUtf8, moved);
        return out_;
    }
    // Starts again with no text, keeping the memory.
    void clear() {
        out_.clear();
        space_ = false;
        lineStart_ = true;
    }

    // Rendered text is UTF-8 whatever the markup held, and characters kept
    // out of the reader's way are put back (`moved`: the text may hold
    // some).
    static void finish(std::string& text, bool validUtf8, bool moved = true);

private:
    std::string out_;
    bool space_ = false;
    bool lineStart_ = true;
};

}  // namespace korvelin
