#include "html/ControlCharacters.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/ByteBlocks.h"
#include "base/Utf8.h"

namespace korvelin {
namespace {

constexpr unsigned kShift = 0x10FF00;
constexpr unsigned kEscape = 0xA0;  // U+10FFA0: past the shifted controls

bool isProtected(unsigned code) {
    return (code >= 0x01 && code <= 0x08) || code == 0x0B || (code >= 0x0E && code <= 0x1F) ||
           (code >= 0x7F && code <= 0x9F);
}

unsigned char byteAt(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// A raw control character at i: one byte, or C2 80–9F.
bool isControlAt(std::string_view s, std::size_t i) {
    const unsigned char c = byteAt(s, i);
    if (c < 0x20 || c == 0x7F) return isProtected(c);
    return c == 0xC2 && i + 1 < s.size() && byteAt(s, i + 1) >= 0x80 && byteAt(s, i + 1) <= 0x9F;
}

// A code point of the block U+10FF00–U+10FFFF at i, in UTF-8: F4 8F, then
// 0xBC–0xBF, then a continuation byte.
bool isInBlock(std::string_view s, std::size_t i) {
    return i + 3 < s.size() && byteAt(s, i) == 0xF4 && byteAt(s, i + 1) == 0x8F &&
           byteAt(s, i + 2) >= 0xBC && byteAt(s, i + 2) <= 0xBF;
}

// The low byte of the block code point at i.
unsigned blockCode(std::string_view s, std::size_t i) {
    return ((byteAt(s, i + 2) & 0x03u) << 6) | (byteAt(s, i + 3) & 0x3Fu);
}

bool blockValue(std::uint64_t cp) {
    return cp >= kShift && cp <= 0x10FFFF;
}

// A numeric character reference at i ("&#1114881", "&#x10ff01;") that a
// parser may read as a code point of the block. Besides the value itself,
// its value modulo 2^32 counts: the full parser's arithmetic wraps there.
// Marking a reference that ends up as something else costs nothing, as
// restore() drops a mark that meets no block character.
bool referencesBlock(std::string_view s, std::size_t i) {
    if (byteAt(s, i) != '&' || i + 2 >= s.size() || s[i + 1] != '#') return false;
    std::size_t at = i + 2;
    const bool hex = s[at] == 'x' || s[at] == 'X';
    if (hex) ++at;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    std::uint32_t wrapped = 0;
    const std::size_t digits = at;
    for (; at < s.size(); ++at) {
        const unsigned char c = byteAt(s, at);
        unsigned d = 0;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            d = (c | 0x20) - 'a' + 10;
        } else {
            break;
        }
        value = std::min<std::uint64_t>(value * base + d, 0x110000);
        wrapped = wrapped * base + d;
    }
    return at > digits && (blockValue(value) || blockValue(wrapped));
}

// A noncharacter at i, in UTF-8: U+FDD0–U+FDEF, or the last two code points
// of a plane.
bool isNoncharacterAt(std::string_view s, std::size_t i) {
    const unsigned char c = byteAt(s, i);
    if (c == 0xEF) {
        return i + 2 < s.size() && ((byteAt(s, i + 1) == 0xB7 && byteAt(s, i + 2) >= 0x90 &&
                                     byteAt(s, i + 2) <= 0xAF) ||
                                    (byteAt(s, i + 1) == 0xBF && byteAt(s, i + 2) >= 0xBE));
    }
    return c >= 0xF0 && i + 3 < s.size() && (byteAt(s, i + 1) & 0x0F) == 0x0F &&
           byteAt(s, i + 2) == 0xBF && byteAt(s, i + 3) >= 0xBE;
}

void appendEscape(std::string& out) {
    Utf8::append(out, kShift + kEscape);
}

}  // namespace

namespace {

// Looks at the byte at `i`, one that could start what scan() looks for,
// with the sequence it starts; returns where the text goes on after them.
std::size_t lookAt(std::string_view utf8, std::size_t i, ControlCharacters::Found& found) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    const unsigned char c = bytes[i];
    // The letters of Latin and most other scripts, and most punctuation
    // past ASCII: two or three bytes that can be no control character,
    // noncharacter, surrogate or overlong form.
    if (c >= 0xC3 && c <= 0xDF && i + 1 < n && (bytes[i + 1] & 0xC0) == 0x80) return i + 2;
    if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE) && i + 2 < n && (bytes[i + 1] & 0xC0) == 0x80 &&
        (bytes[i + 2] & 0xC0) == 0x80) {
        return i + 3;
    }
    if (c >= 0x80) {
        const std::size_t length = Utf8::sequenceAt(bytes + i, bytes + n);
        found.valid = found.valid && length > 0;
        if (c == 0xC2) found.needed = isControlAt(utf8, i);
        if (c == 0xEF || c >= 0xF0) found.unread = found.unread || isNoncharacterAt(utf8, i);
        if (c >= 0xF0) found.needed = found.needed || isInBlock(utf8, i);
        return i + std::max<std::size_t>(length, 1);
    }
    if (c == 0) {
        found.unread = true;
    } else if (c < 0x20 || c == 0x7F) {
        found.needed = isControlAt(utf8, i);
    } else if (c == '#' && i > 0) {
        // A numeric reference is found by its '#', rarer in pages than the
        // '&' of every named one.
        found.needed = referencesBlock(utf8, i - 1);
    }
    return i + 1;
}

}  // namespace

ControlCharacters::Found ControlCharacters::scan(std::string_view utf8) {
    Found found;
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n && !found.needed) {
        if (i + ByteBlocks::kSize > n) {
            i = lookAt(utf8, i, found);
            continue;
        }
        // A block of ASCII without a byte that could start one of these is
        // passed over; in any other, each such byte is looked at in turn
        // (white space among them, as it takes fewer steps to look at than
        // to leave out).
        using B = ByteBlocks;
        const B::Block block = B::load(utf8.data() + i);
        unsigned bytes =
            B::bitsOf(B::below(block, 0x20) | B::atLeast(block, 0x7F) | B::equal(block, '#'));
        const std::size_t start = i;
        i += B::kSize;
        while (bytes != 0) {
            const auto at = static_cast<std::size_t>(std::countr_zero(bytes));
            const std::size_t after = lookAt(utf8, start + at, found);
            if (found.needed) {
                i = after;  // the rest is checked as UTF-8 from here
                break;
            }
            const std::size_t passed = after - start;
            bytes = passed >= B::kSize ? 0 : bytes & (~0u << passed);
            i = std::max(i, after);
        }
    }
    // Whether the rest is UTF-8 still counts where it stopped early.
    if (found.valid && i < n) found.valid = Utf8::isValid(utf8.substr(i));
    return found;
}

bool ControlCharacters::protect(std::string& utf8) {
    // Most pages hold none of these: one pass that only looks, then the
    // text is left as it is.
    const bool any = needed(utf8);
    if (!any) return false;
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = byteAt(utf8, i);
        if (isControlAt(utf8, i)) {
            if (c == 0xC2) {
                Utf8::append(out, kShift + byteAt(utf8, i + 1));
                ++i;
            } else {
                Utf8::append(out, kShift + c);
            }
        } else if (isInBlock(utf8, i)) {
            appendEscape(out);
            out.append(utf8, i, 4);
            i += 3;
        } else {
            if (c == '&' && referencesBlock(utf8, i)) appendEscape(out);
            out += utf8[i];
        }
    }
    utf8.swap(out);
    return true;
}

void ControlCharacters::restore(std::string& utf8) {
    if (std::memchr(utf8.data(), 0xF4, utf8.size()) == nullptr) return;
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (isInBlock(utf8, i)) {
            const unsigned code = blockCode(utf8, i);
            if (code == kEscape) {
                // The page's own character follows (or, in raw text, the
                // "&" of its reference): kept as it is.
                i += 4;
                if (isInBlock(utf8, i)) {
                    out.append(utf8, i, 4);
                    i += 3;
                } else {
                    --i;
                }
                continue;
            }
            if (isProtected(code)) {
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else {
                    out += static_cast<char>(0xC2);
                    out += static_cast<char>(code);
                }
                i += 3;
                continue;
            }
        }
        out += utf8[i];
    }
    utf8.swap(out);
}

}  // namespace korvelin
