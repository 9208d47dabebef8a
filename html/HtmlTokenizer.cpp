#include "html/HtmlTokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "base/Ascii.h"
#include "base/ByteBlocks.h"
#include "html/BuilderDeclined.h"
#include "html/CharacterReferences.h"
#include "html/TagNames.h"

namespace korvelin::builder {

using Span = HtmlTree::Span;

namespace {

// What ends an attribute's name: white space, '/', '>' or '='.
bool endsAttributeName(char c) {
    static constexpr auto kEnds = [] {
        std::array<bool, 256> ends{};
        for (const char e : {' ', '\t', '\n', '\f', '\r', '/', '>', '='})
            ends[static_cast<unsigned char>(e)] = true;
        return ends;
    }();
    return kEnds[static_cast<unsigned char>(c)];
}

// What ends a tag's name: white space, '/' or '>'.
bool endsTagName(char c) {
    static constexpr auto kEnds = [] {
        std::array<bool, 256> ends{};
        for (const char e : {' ', '\t', '\n', '\f', '\r', '/', '>'})
            ends[static_cast<unsigned char>(e)] = true;
        return ends;
    }();
    return kEnds[static_cast<unsigned char>(c)];
}

// Where the first '<' from `at` is; the end when there is none. Most text
// runs of a data page are short: their first block is looked at in place,
// and only a longer run goes to memchr.
std::size_t nextLt(std::string_view in, std::size_t at) {
    if (at + ByteBlocks::kSize <= in.size()) {
        const std::size_t k =
            ByteBlocks::first(ByteBlocks::equal(ByteBlocks::load(in.data() + at), '<'));
        if (k < ByteBlocks::kSize) return at + k;
        at += ByteBlocks::kSize;
    }
    const void* found = std::memchr(in.data() + at, '<', in.size() - at);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - in.data())
                 : in.size();
}

}  // namespace

std::size_t HtmlTokenizer::textRunEndAfter(std::size_t from) const {
    const std::size_t n = in_.size();
    std::size_t lt = from;
    for (;;) {
        lt = nextLt(in_, lt);
        if (lt + 1 >= n) return n;
        if (startsMarkup(in_[lt + 1])) return lt;
        ++lt;
    }
}

void HtmlTokenizer::comment() {
    const std::size_t from = pos_ + 4;
    if (from < in_.size() && (in_[from] == '>' || in_.compare(from, 2, "->") == 0)) {
        decline("an abruptly closed comment");
    }
    const std::size_t end = in_.find("-->", from);
    if (end == std::string_view::npos) decline("a comment that runs to the end");
    if (in_.substr(from, end - from).find("--!") != std::string_view::npos) {
        decline("a comment closed with --!>");
    }
    pos_ = end + 3;
}

void HtmlTokenizer::bogusComment(std::size_t from) {
    const std::size_t end = in_.find('>', from);
    pos_ = end == std::string_view::npos ? in_.size() : end + 1;
}

bool HtmlTokenizer::isDoctype() const {
    static constexpr std::string_view kWord = "<!doctype";
    if (in_.size() - pos_ < kWord.size()) return false;
    for (std::size_t k = 0; k < kWord.size(); ++k) {
        if (Ascii::lower(in_[pos_ + k]) != kWord[k]) return false;
    }
    return true;
}

std::string_view HtmlTokenizer::readDoctype() {
    // Every doctype ends at its first '>'.
    const std::size_t end = in_.find('>', pos_);
    if (end == std::string_view::npos) decline("a doctype that runs to the end");
    std::string_view rest = in_.substr(pos_ + 9, end - pos_ - 9);
    while (!rest.empty() && Ascii::isSpace(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && Ascii::isSpace(rest.back())) rest.remove_suffix(1);
    pos_ = end + 1;
    return rest;
}

void HtmlTokenizer::readAnyTag(HtmlToken& t) {
    const std::size_t n = in_.size();
    std::size_t i = pos_ + 1;
    t.end = in_[i] == '/';
    if (t.end) ++i;
    t.selfClosing = false;
    t.attributes.clear();
    t.text.clear();
    const std::size_t nameStart = i;
    while (i < n && !endsTagName(in_[i])) ++i;
    const std::string_view name = in_.substr(nameStart, i - nameStart);
    // The text goes on after a name that ends before its last eight bytes.
    t.tag = i + 8 <= n ? TagNames::lookupPadded(name, recentName_) : TagNames::lookup(name);
    if (t.tag != GUMBO_TAG_UNKNOWN) {
        t.name = {};
    } else {
        nameUnknown(t, name);
    }
    // Most tags end with their name.
    if (i < n && in_[i] == '>') {
        pos_ = i + 1;
        return;
    }
    pos_ = readAttributes(t, i);
}

void HtmlTokenizer::nameUnknown(HtmlToken& t, std::string_view name) {
    if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        t.name = name;
    } else {
        t.lowered = Ascii::lowerCase(name);
        t.name = t.lowered;
    }
}

std::size_t HtmlTokenizer::readAttributes(HtmlToken& t, std::size_t i) {
    const std::size_t n = in_.size();
    for (;;) {
        while (i < n && Ascii::isSpace(in_[i])) ++i;
        if (i >= n) decline("a tag that runs to the end");
        const char c = in_[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/') {
            ++i;
            if (i < n && in_[i] == '>') {
                t.selfClosing = true;
                ++i;
                break;
            }
            continue;
        }
        if (c == '=') decline("an attribute name starting with =");
        i = readAttribute(t, i);
    }
    return i;
}

std::size_t HtmlTokenizer::readAttribute(HtmlToken& t, std::size_t i) {
    const std::size_t n = in_.size();
    const std::size_t nameStart = i;
    // A quote or '<' in a name is a slip a browser keeps as part of the name.
    while (i < n && !endsAttributeName(in_[i])) ++i;
    if (i >= n) decline("a tag that runs to the end");
    Span name{static_cast<std::uint32_t>(t.text.size()), static_cast<std::uint32_t>(i - nameStart)};
    t.text.append(in_.data() + nameStart, name.size);
    for (char& c : std::span(t.text).subspan(name.begin)) c = Ascii::lower(c);
    while (i < n && Ascii::isSpace(in_[i])) ++i;
    if (i >= n) decline("a tag that runs to the end");
    Span value{static_cast<std::uint32_t>(t.text.size()), 0};
    const bool valued = in_[i] == '=';
    if (valued) {
        i = readValue(t, i + 1);
        value.size = static_cast<std::uint32_t>(t.text.size() - value.begin);
    }
    // A repeated attribute is dropped; the first one counts.
    const std::string_view newName(t.text.data() + name.begin, name.size);
    bool repeated = false;
    for (const auto& [oldName, oldValue] : t.attributes) {
        if (std::string_view(t.text.data() + oldName.begin, oldName.size) == newName) {
            repeated = true;
            break;
        }
    }
    // The parser carries the name of a repeated attribute without a value
    // over into the next attribute's name.
    if (repeated && !valued) decline("a repeated attribute without a value");
    if (!repeated) t.attributes.push_back({name, value});
    if (t.attributes.size() > 256) decline("a tag with very many attributes");
    return i;
}

std::size_t HtmlTokenizer::readValue(HtmlToken& t, std::size_t i) {
    const std::size_t n = in_.size();
    while (i < n && Ascii::isSpace(in_[i])) ++i;
    if (i >= n) decline("a tag that runs to the end");
    const char c = in_[i];
    if (c == '"' || c == '\'') {
        const void* found = std::memchr(in_.data() + i + 1, c, n - i - 1);
        if (found == nullptr) decline("an unclosed attribute value");
        const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - in_.data());
        // Most values hold no reference: they are taken as they stand.
        if (std::memchr(in_.data() + i + 1, '&', close - i - 1) == nullptr) {
            t.text.append(in_.data() + i + 1, close - i - 1);
        } else {
            decode(i + 1, close, t.text, true);
        }
        return close + 1;
    }
    if (c == '>') decline("an attribute without a value after =");
    const std::size_t valueStart = i;
    while (i < n && !Ascii::isSpace(in_[i]) && in_[i] != '>') {
        const char v = in_[i];
        if (v == '"' || v == '\'' || v == '<' || v == '=' || v == '`') {
            decline("a quote, <, = or ` in an unquoted attribute value");
        }
        ++i;
    }
    decode(valueStart, i, t.text, true);
    return i;
}

bool HtmlTokenizer::endsName(std::size_t at, std::string_view name) const {
    const std::size_t n = in_.size();
    if (at + name.size() >= n) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (Ascii::lower(in_[at + k]) != name[k]) return false;
    }
    const char after = in_[at + name.size()];
    return Ascii::isSpace(after) || after == '/' || after == '>';
}

std::size_t HtmlTokenizer::rawTextEnd(std::string_view name) const {
    for (std::size_t lt = in_.find("</", pos_); lt != std::string_view::npos;
         lt = in_.find("</", lt + 2)) {
        if (endsName(lt + 2, name)) return lt;
    }
    return std::string_view::npos;
}

// A script's text as a browser's tokenizer reads it: "<!--" starts an
// escaped part, which "-->" ends; in it, "<script" starts a doubly escaped
// part, in which "</script" does not end the script but goes back to the
// escaped part. Old pages hide their scripts from older browsers this way.
std::size_t HtmlTokenizer::scriptEnd() const {
    const std::size_t n = in_.size();
    bool escaped = false;
    bool doubled = false;
    int dashes = 0;  // of the run of '-' just read, in an escaped part
    std::size_t i = pos_;
    while (i < n) {
        if (!escaped) {
            const std::size_t lt = in_.find('<', i);
            if (lt == std::string_view::npos) return lt;
            if (in_.compare(lt + 1, 1, "/") == 0 && endsName(lt + 2, "script")) return lt;
            i = lt + 1;
            if (in_.compare(i, 3, "!--") == 0) {
                escaped = true;
                dashes = 2;
                i += 3;
            }
            continue;
        }
        const char c = in_[i++];
        if (c == '-') {
            ++dashes;
            continue;
        }
        if (c == '>' && dashes >= 2) {
            escaped = doubled = false;
        } else if (c == '<' && !doubled) {
            if (in_.compare(i, 1, "/") == 0 && endsName(i + 1, "script")) return i - 1;
            if (endsName(i, "script")) doubled = true;
        } else if (c == '<' && in_.compare(i, 1, "/") == 0 && endsName(i + 1, "script")) {
            doubled = false;
        }
        dashes = 0;
    }
    return std::string_view::npos;
}

void HtmlTokenizer::decode(std::size_t from, std::size_t to, std::string& out, bool attribute) {
    CharacterReferences::decode(in_, from, to, out, attribute, oversized_);
}

}  // namespace korvelin::builder
