#include "html/ControlCharacters.h"

#include <cstring>

#include "base/Utf8.h"

namespace korvelin {
namespace {

bool isProtected(unsigned code) {
    return (code >= 0x01 && code <= 0x08) || code == 0x0B || (code >= 0x0E && code <= 0x1F) ||
           (code >= 0x7F && code <= 0x9F);
}

// U+10FF00 + c in UTF-8: F4 8F, then 0xBC–0xBE, then a continuation byte.
void appendShifted(std::string& out, unsigned code) {
    Utf8::append(out, 0x10FF00 + code);
}

bool isShifted(const std::string& s, std::size_t i) {
    return i + 3 < s.size() && static_cast<unsigned char>(s[i]) == 0xF4 &&
           static_cast<unsigned char>(s[i + 1]) == 0x8F &&
           static_cast<unsigned char>(s[i + 2]) >= 0xBC &&
           static_cast<unsigned char>(s[i + 2]) <= 0xBE;
}

}  // namespace

bool ControlCharacters::protect(std::string& utf8) {
    bool any = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (isShifted(utf8, i)) return false;
        if ((c < 0x20 && isProtected(c)) || c == 0x7F ||
            (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F &&
             static_cast<unsigned char>(utf8[i + 1]) >= 0x80)) {
            any = true;
        }
    }
    if (!any) return false;
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c < 0x20 && isProtected(c)) || c == 0x7F) {
            appendShifted(out, c);
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            appendShifted(out, static_cast<unsigned char>(utf8[i + 1]));
            ++i;
        } else {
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
        if (isShifted(utf8, i)) {
            const unsigned cp = ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
                                (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
            const unsigned code = cp & 0xFF;  // low bits of U+10FF00 + c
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
