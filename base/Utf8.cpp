/*
 * Encodes code points as UTF-8 and checks byte strings for well-formed UTF-8. isValid walks the
 * bytes, skipping ASCII runs, and hands each byte of 0x80 or more to sequenceAt, which decodes one
 * sequence and rejects any malformed one.
 */
#include "base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace korvelin {

void Utf8::append(std::string& out, char32_t code) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(put(bytes, code) - bytes));
}

char* Utf8::put(char* to, char32_t code) {
    if (code < 0x80) {
        *to++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *to++ = static_cast<char>(0xC0 | (code >> 6));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (code >> 12));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (code >> 18));
        *to++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return to;
}

bool Utf8::isValid(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Plain ASCII is most of any HTML file: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A set top bit in any of the eight bytes ends the fast skip; the byte-wise steps
            // below then find that byte.
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = sequenceAt(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

std::size_t Utf8::sequenceAt(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    std::size_t length = 0;
    unsigned min = 0;
    // C0 and C1 are left out: they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by `end` counts as malformed.
    if (static_cast<std::size_t>(end - p) < length) return 0;
    // Keeps the lead byte's payload bits: five for length 2, four for 3, three for 4. For C3 A9, 3
    // << 6 | 0x29 gives 0xE9.
    unsigned code = c & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3Fu);
    }
    // `min` rejects overlong forms such as E0 80 80, which decodes to 0.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace korvelin
