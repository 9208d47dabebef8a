/*
 * Folds white space: each run of ASCII spaces and no-break spaces becomes one space, with none at
 * either end. folded() skips the copy when the text is already in that form.
 */
#include "base/SpaceFolding.h"

namespace korvelin {
namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes of the white space character at `i` (1, or 2 for U+00A0), or 0.
std::size_t spaceAt(std::string_view text, std::size_t i) {
    if (isAsciiSpace(text[i])) return 1;
    // U+00A0 is the two bytes C2 A0 in UTF-8; a C2 not followed by A0 is not white space.
    if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') return 2;
    return 0;
}

}  // namespace

bool SpaceFolding::isFolded(std::string_view text) {
    bool lastSpace = true;  // a leading space is not folded
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (lastSpace) return false;
            lastSpace = true;
        } else if (isAsciiSpace(c) || (c == '\xC2' && spaceAt(text, i) == 2)) {
            return false;
        } else {
            lastSpace = false;
        }
    }
    // The text ends folded unless its last character was a space: "a " is rejected here, while "
    // a" is rejected at its first character.
    return !lastSpace || text.empty();
}

void SpaceFolding::foldInto(std::string_view text, std::string& out) {
    out.clear();
    bool pendingSpace = false;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = spaceAt(text, i)) {
            // A space before any kept character is dropped, and one after is held until another
            // character follows, so trailing white space never reaches out.
            pendingSpace = !out.empty();
            i += n;
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += text[i++];
    }
}

std::string SpaceFolding::fold(std::string_view text) {
    std::string out;
    foldInto(text, out);
    return out;
}

std::string_view SpaceFolding::folded(std::string_view text, std::string& scratch) {
    if (isFolded(text)) return text;
    foldInto(text, scratch);
    return scratch;
}

}  // namespace korvelin
