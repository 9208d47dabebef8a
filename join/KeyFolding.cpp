#include "join/KeyFolding.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "base/SpaceFolding.h"

namespace korvelin {
namespace {

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool isSpace(utf8proc_int32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\v' || cp == '\f' || cp == '\r' ||
           (cp > 0x7F && utf8proc_category(cp) == UTF8PROC_CATEGORY_ZS);
}

// `text` (valid UTF-8) with its white space runs made one space, trimmed.
void foldSpaces(std::string_view text, std::string& out) {
    out.clear();
    bool pendingSpace = false;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
        const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 1;
        if (n > 0 && isSpace(cp)) {
            pendingSpace = !out.empty();
        } else {
            if (pendingSpace) out += ' ';
            pendingSpace = false;
            out.append(text.substr(i, length));
        }
        i += length;
    }
}

}  // namespace

std::string_view KeyFolding::key(std::string_view cell, std::string& scratch) const {
    if (!isAscii(cell)) return unicodeKey(cell, scratch);
    // ASCII text is its own normal form; only its spaces and, when asked,
    // its case change.
    std::string_view folded = SpaceFolding::folded(cell, scratch);
    if (!ignoreCase) return folded;
    std::size_t upper = 0;
    while (upper < folded.size() && !(folded[upper] >= 'A' && folded[upper] <= 'Z')) ++upper;
    if (upper == folded.size()) return folded;
    if (folded.data() != scratch.data()) scratch.assign(folded);
    for (std::size_t i = upper; i < scratch.size(); ++i) {
        if (scratch[i] >= 'A' && scratch[i] <= 'Z') scratch[i] = static_cast<char>(scratch[i] + 32);
    }
    return scratch;
}

std::string_view KeyFolding::unicodeKey(std::string_view cell, std::string& scratch) const {
    // IGNORE drops the default-ignorable characters (zero-width ones, the
    // soft hyphen, U+FEFF) before composing, so letters around them meet.
    int options = UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_IGNORE;
    if (compatible) options |= UTF8PROC_COMPAT;
    if (ignoreCase) options |= UTF8PROC_CASEFOLD;
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(cell.data()),
                                            static_cast<utf8proc_ssize_t>(cell.size()), &mapped,
                                            static_cast<utf8proc_option_t>(options));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    // Text the library refuses (not UTF-8) is compared as it stands.
    const std::string_view normal = n >= 0 ? std::string_view(reinterpret_cast<const char*>(mapped),
                                                              static_cast<std::size_t>(n))
                                           : cell;
    foldSpaces(normal, scratch);
    return scratch;
}

}  // namespace korvelin
