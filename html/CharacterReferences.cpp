#include "html/CharacterReferences.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/Ascii.h"
#include "base/ByteBlocks.h"
#include "base/Utf8.h"
#include "html/BuilderDeclined.h"
#include "html/NamedCharacterReferences.h"

namespace korvelin::builder {
namespace {

bool isAlnum(char c) {
    static constexpr auto kAlnum = [] {
        std::array<bool, 256> alnum{};
        for (std::size_t b = 0; b < alnum.size(); ++b)
            alnum[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        return alnum;
    }();
    return kAlnum[static_cast<unsigned char>(c)];
}

// What windows-1252 has at 0x80 to 0x9F; 0 where it has nothing.
constexpr std::uint32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The references data pages hold most, named with their semicolon, known
// without a search of two thousand names.
std::optional<std::string_view> commonReference(std::string_view name) {
    switch (name.size()) {
        case 3:
            if (name == "lt;") return "<";
            if (name == "gt;") return ">";
            break;
        case 4:
            if (name == "amp;") return "&";
            if (name == "deg;") return "\xc2\xb0";
            if (name == "reg;") return "\xc2\xae";
            break;
        case 5:
            if (name == "nbsp;") return "\xc2\xa0";
            if (name == "quot;") return "\"";
            if (name == "euro;") return "\xe2\x82\xac";
            if (name == "copy;") return "\xc2\xa9";
            break;
        case 6:
            if (name == "mdash;") return "\xe2\x80\x94";
            if (name == "ndash;") return "\xe2\x80\x93";
            if (name == "times;") return "\xc3\x97";
            if (name == "laquo;") return "\xc2\xab";
            if (name == "raquo;") return "\xc2\xbb";
            break;
        case 7:
            if (name == "eacute;") return "\xc3\xa9";
            if (name == "hellip;") return "\xe2\x80\xa6";
            if (name == "middot;") return "\xc2\xb7";
            break;
        default:
            break;
    }
    return NamedCharacterReferences::find(name);
}

}  // namespace

void CharacterReferences::decode(std::string_view in, std::size_t from, std::size_t to,
                                 std::string& out, bool attribute, std::vector<Span>& oversized) {
    const std::size_t start = out.size();
    out.resize(start + decodedBound(to - from));
    char* const end = decode(in, from, to, out.data() + start, attribute, oversized);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* CharacterReferences::decode(std::string_view in, std::size_t from, std::size_t to, char* out,
                                  bool attribute, std::vector<Span>& oversized) {
    using B = ByteBlocks;
    std::size_t i = from;
    while (i < to) {
        if (i + B::kSize <= in.size()) {
            // A block is copied whole (reading on past the run where the
            // text goes on), and the part of it up to its first '&', or to
            // the run's end, kept.
            const B::Block block = B::load(in.data() + i);
            std::memcpy(out, &block, sizeof block);
            const std::size_t k = std::min(B::first(B::equal(block, '&')), to - i);
            out += k;
            i += k;
            if (i == to) break;
            if (k == B::kSize) continue;
        } else {
            while (i < to && in[i] != '&') *out++ = in[i++];
            if (i == to) break;
        }
        i = reference(in, i, to, out, attribute, oversized);
    }
    return out;
}

std::size_t CharacterReferences::lineFeedEnd(std::string_view in, std::size_t at, std::size_t to) {
    char text[kRoom];
    char* end = text;
    std::vector<Span> oversized;
    const std::size_t after = reference(in, at, to, end, false, oversized);
    return end - text == 1 && text[0] == '\n' ? after : 0;
}

// A numeric reference whose digits start at in[i] (after "&#").
std::size_t CharacterReferences::numeric(std::string_view in, std::size_t i, std::size_t to,
                                         char*& out, bool& tooLarge) {
    const bool hex = i < to && (in[i] == 'x' || in[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    // Every digit is read, however many: a value past the last code point
    // (even one past 2^32) stands for U+FFFD, and nothing after it is lost.
    std::uint32_t cp = 0;
    tooLarge = false;
    while (i < to) {
        const char c = in[i];
        std::uint32_t d;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (hex && Ascii::lower(c) >= 'a' && Ascii::lower(c) <= 'f') {
            d = static_cast<std::uint32_t>(Ascii::lower(c) - 'a' + 10);
        } else {
            break;
        }
        if (!tooLarge) cp = cp * (hex ? 16 : 10) + d;
        if (cp > 0x10FFFF) tooLarge = true;
        ++i;
    }
    if (i == digits) decline("a numeric character reference without digits");
    if (tooLarge) cp = 0xFFFD;
    // Code points 0x80 to 0x9F stand for what windows-1252 has there.
    if (cp >= 0x80 && cp <= 0x9F && kWindows1252[cp - 0x80] != 0) {
        cp = kWindows1252[cp - 0x80];
    }
    // NUL and surrogates stand for U+FFFD; control characters and
    // noncharacters are the parser's text as they are (a page's "&#13;").
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    out = Utf8::put(out, cp);
    return i < to && in[i] == ';' ? i + 1 : i;
}

std::size_t CharacterReferences::reference(std::string_view in, std::size_t at, std::size_t to,
                                           char*& out, bool attribute,
                                           std::vector<Span>& oversized) {
    std::size_t i = at + 1;
    if (i < to && in[i] == '#') {
        bool tooLarge = false;
        const std::size_t end = numeric(in, i + 1, to, out, tooLarge);
        if (tooLarge) oversized.emplace_back(at, end);
        return end;
    }
    std::size_t end = i;
    while (end < to && isAlnum(in[end]) && end - i < kLongestName) ++end;
    if (end == i) {
        *out++ = '&';
        return i;
    }
    const auto put = [&out](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    if (end < to && in[end] == ';') {
        // name plus semicolon, looked up in place
        if (const auto text = commonReference(in.substr(i, end - i + 1))) {
            put(*text);
            return end + 1;
        }
    }
    // The legacy references are read without their semicolon too, the
    // longest that fits; in an attribute value not when a letter, digit
    // or "=" follows ("?a=1&copy=2" is a query, not a copyright sign).
    for (std::size_t len = std::min<std::size_t>(end - i, 8); len > 0; --len) {
        const auto text = NamedCharacterReferences::find(in.substr(i, len));
        if (!text) continue;
        const std::size_t after = i + len;
        if (attribute && after < to && (isAlnum(in[after]) || in[after] == '=')) break;
        put(*text);
        return after;
    }
    // Not a reference: the text stands as it is.
    put(in.substr(at, end - at));
    return end;
}

}  // namespace korvelin::builder
