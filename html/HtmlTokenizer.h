#pragma once
#include <gumbo.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Ascii.h"
#include "base/ByteBlocks.h"
#include "html/CharacterReferences.h"
#include "html/HtmlTree.h"
#include "html/TagNames.h"

namespace korvelin::builder {

struct HtmlToken {
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    bool end = false;
    bool selfClosing = false;
    // The name of a tag the parser does not know, in lower case: the text's
    // own, or `lowered` where that has upper-case letters. Empty for a tag
    // it knows, whose name TagNames gives.
    std::string_view name;
    std::string lowered;
    // Attribute names and values, as spans of `text`.
    std::vector<std::pair<HtmlTree::Span, HtmlTree::Span>> attributes;
    std::string text;
};

// The tokenizer half of the compact tree builder: reads tags, comments,
// doctypes and raw text from the text at pos_, declining what the parser's
// tokenizer would recover from in ways it does not follow.
class HtmlTokenizer {
protected:
    explicit HtmlTokenizer(std::string_view in) : in_(in) {}

    // Where the text run from pos_ ends: at the next '<' that starts markup,
    // or at the end of the text.
    std::size_t textRunEnd() const {
        // Most text runs of a data page are short: their first block is
        // looked at in line.
        if (pos_ + ByteBlocks::kSize < in_.size()) {
            const std::size_t k =
                ByteBlocks::first(ByteBlocks::equal(ByteBlocks::load(in_.data() + pos_), '<'));
            if (k < ByteBlocks::kSize && startsMarkup(in_[pos_ + k + 1])) return pos_ + k;
        }
        return textRunEndAfter(pos_);
    }
    // Whether in_[from, to) holds an '&'. A short run, as most are, is
    // looked at in one block, read on past its end where the text goes on.
    bool holdsAmpersand(std::size_t from, std::size_t to) const {
        using B = ByteBlocks;
        if (to - from <= B::kSize && from + B::kSize <= in_.size()) {
            const unsigned ampersands = B::bitsOf(B::equal(B::load(in_.data() + from), '&'));
            return (ampersands & ((1u << (to - from)) - 1)) != 0;
        }
        return in_.substr(from, to - from).find('&') != std::string_view::npos;
    }
    // Whether a '<' followed by `c` starts markup.
    static bool startsMarkup(char c) {
        return Ascii::isAlpha(c) || c == '/' || c == '!' || c == '?';
    }
    // Where the text run that goes on at `from` ends.
    std::size_t textRunEndAfter(std::size_t from) const;

    void comment();
    // A comment that ends at the first '>' (or at the end of the text).
    void bogusComment(std::size_t from);
    bool isDoctype() const;
    // Moves past the doctype at pos_; returns what stands between
    // "<!doctype" and its '>', less the white space around it.
    std::string_view readDoctype();
    // Reads the tag at pos_ into `t`; pos_ moves past its '>'. The start
    // and end tags of a table's cells and rows, most of the tags of a data
    // page, as they are mostly written, are known at a look, in line.
    void readTag(HtmlToken& t) {
        if (pos_ + 5 <= in_.size()) {
            const char* name = in_.data() + pos_ + 1;
            const bool end = name[0] == '/';
            name += end ? 1 : 0;
            if (name[0] == 't' && (name[1] == 'd' || name[1] == 'h' || name[1] == 'r') &&
                name[2] == '>') {
                t.end = end;
                t.selfClosing = false;
                t.attributes.clear();
                t.text.clear();
                t.tag = name[1] == 'd'   ? GUMBO_TAG_TD
                        : name[1] == 'h' ? GUMBO_TAG_TH
                                         : GUMBO_TAG_TR;
                t.name = {};
                pos_ = static_cast<std::size_t>(name + 3 - in_.data());
                return;
            }
        }
        readAnyTag(t);
    }
    // The same for any tag.
    void readAnyTag(HtmlToken& t);
    // Where the end tag "</name" that closes raw text from pos_ starts;
    // npos when the text runs to the end.
    std::size_t rawTextEnd(std::string_view name) const;
    // The same for a script's text, whose escaped parts can hold "</script>".
    std::size_t scriptEnd() const;
    // Whether `name` (lower case) stands at `at`, ended as a tag name is.
    bool endsName(std::size_t at, std::string_view name) const;

    void decode(std::size_t from, std::size_t to, std::string& out, bool attribute);

    std::string_view in_;
    std::size_t pos_ = 0;
    // Where the text has numeric references past the last code point.
    std::vector<CharacterReferences::Span> oversized_;
    TagNames::Recent recentName_;

private:
    // The name of a tag the parser does not know, in lower case.
    [[gnu::noinline]] static void nameUnknown(HtmlToken& t, std::string_view name);
    // Reads the rest of a tag from in_[i], after its name; returns where the
    // text goes on, past the tag's '>'.
    [[gnu::noinline]] std::size_t readAttributes(HtmlToken& t, std::size_t i);
    // Reads the attribute whose name starts at in_[i]; returns where the tag
    // goes on.
    std::size_t readAttribute(HtmlToken& t, std::size_t i);
    // Reads the value after '=' at in_[i] into t.text.
    std::size_t readValue(HtmlToken& t, std::size_t i);
};

}  // namespace korvelin::builder
