#include "html/HtmlTokenizer.h"

#include <cstring>

#include "base/Ascii.h"
#include "html/BuilderDeclined.h"
#include "html/CharacterReferences.h"
#include "html/TagNames.h"

namespace korvelin::builder {

using Span = HtmlTree::Span;

std::size_t HtmlTokenizer::textRunEnd() const {
    const std::size_t n = in_.size();
    std::size_t lt = pos_;
    for (;;) {
        const void* found = std::memchr(in_.data() + lt, '<', n - lt);
        lt = found ? static_cast<std::size_t>(static_cast<const char*>(found) - in_.data()) : n;
        if (lt + 1 >= n) return n;
        const char c = in_[lt + 1];
        if (Ascii::isAlpha(c) || c == '/' || c == '!' || c == '?') return lt;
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

void HtmlTokenizer::readTag(HtmlToken& t) {
    const std::size_t n = in_.size();
    std::size_t i = pos_ + 1;
    t.end = in_[i] == '/';
    if (t.end) ++i;
    t.selfClosing = false;
    t.name.clear();
    t.attributes.clear();
    t.text.clear();
    while (i < n && !Ascii::isSpace(in_[i]) && in_[i] != '/' && in_[i] != '>') {
        t.name += Ascii::lower(in_[i]);
        ++i;
    }
    t.tag = TagNames::lookup(t.name);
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
    pos_ = i;
}

std::size_t HtmlTokenizer::readAttribute(HtmlToken& t, std::size_t i) {
    const std::size_t n = in_.size();
    const std::size_t nameStart = i;
    while (i < n && !Ascii::isSpace(in_[i]) && in_[i] != '/' && in_[i] != '>' && in_[i] != '=') {
        if (in_[i] == '"' || in_[i] == '\'' || in_[i] == '<') {
            decline("a quote or < in an attribute name");
        }
        ++i;
    }
    if (i >= n) decline("a tag that runs to the end");
    Span name{static_cast<std::uint32_t>(t.text.size()), 0};
    for (std::size_t k = nameStart; k < i; ++k) t.text += Ascii::lower(in_[k]);
    name.size = static_cast<std::uint32_t>(t.text.size() - name.begin);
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
        const std::size_t close = in_.find(c, i + 1);
        if (close == std::string_view::npos) decline("an unclosed attribute value");
        decode(i + 1, close, t.text, true);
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

std::size_t HtmlTokenizer::rawTextEnd(std::string_view name) const {
    const std::size_t n = in_.size();
    std::size_t search = pos_;
    while (true) {
        const std::size_t lt = in_.find("</", search);
        if (lt == std::string_view::npos) decline("a raw text element that runs to the end");
        std::size_t k = lt + 2;
        bool same = true;
        for (const char c : name) {
            if (k >= n || Ascii::lower(in_[k]) != c) {
                same = false;
                break;
            }
            ++k;
        }
        if (same && k < n && (Ascii::isSpace(in_[k]) || in_[k] == '/' || in_[k] == '>')) {
            return lt;
        }
        search = lt + 2;
    }
}

void HtmlTokenizer::decode(std::size_t from, std::size_t to, std::string& out, bool attribute) {
    CharacterReferences::decode(in_, from, to, out, attribute, oversized_);
}

}  // namespace korvelin::builder
