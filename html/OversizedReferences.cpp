#include "html/OversizedReferences.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "base/Ascii.h"

namespace korvelin {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    const char l = Ascii::lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// Where the oversized reference at text[at] == '&' ends, or 0 when the
// reference there is none.
std::size_t oversizedEnd(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != '#') return 0;
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    std::uint64_t value = 0;
    bool large = false;
    const std::size_t digits = i;
    for (int d; i < text.size() && (d = digitValue(text[i], hex)) >= 0; ++i) {
        if (!large) value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (value > 0x10FFFF) large = true;
    }
    if (i == digits || !large) return 0;
    return i < text.size() && text[i] == ';' ? i + 1 : i;
}

// Where the raw text opened by the start tag at text[at] ends (past its end
// tag's '<'), or `at` when no raw text element starts there.
std::size_t skipUndecoded(std::string_view text, std::size_t at) {
    static constexpr std::array<std::string_view, 6> kRaw{"script", "style",   "xmp",
                                                          "iframe", "noembed", "noframes"};
    if (text.compare(at, 4, "<!--") == 0) {
        const std::size_t end = text.find("-->", at + 4);
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    if (text.compare(at, 9, "<![CDATA[") == 0) {
        const std::size_t end = text.find("]]>", at + 9);
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    for (const std::string_view name : kRaw) {
        if (at + 1 + name.size() >= text.size() ||
            !Ascii::equalsNoCase(text.substr(at + 1, name.size()), name)) {
            continue;
        }
        const char after = text[at + 1 + name.size()];
        if (!Ascii::isSpace(after) && after != '>' && after != '/') continue;
        // The first "</name" ends it, whatever its case.
        for (std::size_t lt = text.find("</", at + 1); lt != std::string_view::npos;
             lt = text.find("</", lt + 2)) {
            if (Ascii::equalsNoCase(text.substr(lt + 2, name.size()), name)) return lt + 1;
        }
        return text.size();
    }
    if (at + 10 <= text.size() && Ascii::equalsNoCase(text.substr(at + 1, 9), "plaintext")) {
        return text.size();
    }
    return at;
}

}  // namespace

bool OversizedReferences::repair(std::string& text) {
    // Most texts have no numeric reference of six or more digits.
    bool suspect = false;
    for (std::size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
        std::size_t n = 0;
        while (i + n < text.size() && (Ascii::isAlpha(text[i + n]) || (text[i + n] >= '0' && text[i + n] <= '9'))) ++n;
        if (n >= 6) {
            suspect = true;
            break;
        }
    }
    if (!suspect) return false;
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next = text.find_first_of("<&", i);
        if (next == std::string::npos) break;
        out.append(text, i, next - i);
        if (text[next] == '<') {
            const std::size_t end = skipUndecoded(text, next);
            const std::size_t to = end > next ? end : next + 1;
            out.append(text, next, to - next);
            i = to;
            continue;
        }
        if (const std::size_t end = oversizedEnd(text, next); end != 0) {
            out += kReplacement;
            changed = true;
            i = end;
            continue;
        }
        out += '&';
        i = next + 1;
    }
    if (i < text.size()) out.append(text, i, std::string::npos);
    if (changed) text = std::move(out);
    return changed;
}

}  // namespace korvelin
