#include "html/UnreadCharacters.h"

#include <algorithm>

#include "base/ByteBlocks.h"

namespace korvelin::builder {

std::optional<UnreadCharacters::Found> UnreadCharacters::first(
    std::string_view text, const std::function<void(std::size_t)>* passed) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::size_t kTell = std::size_t{16} << 20;
    std::size_t told = passed != nullptr ? kTell : n;
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= told) {
            (*passed)(i);
            told = i + kTell;
        }
        // Blocks without a byte that could start one of these, most of a
        // page, are passed over whole (up to the next place to tell).
        const std::size_t stop = std::min(n, told);
        while (i + ByteBlocks::kSize <= stop) {
            using B = ByteBlocks;
            const B::Block block = B::load(p + i);
            const B::Block controls = B::below(block, 0x20) & ~B::anyOf(block, '\t', '\n', '\f');
            const B::Block rare =
                controls | B::anyOf(block, 0x7F, 0xC2, 0xEF) | B::atLeast(block, 0xF0);
            const std::size_t k = B::first(rare);
            i += k;
            if (k < B::kSize) break;  // the rare byte is looked at below
        }
        if (i >= n) break;
        const unsigned char c = p[i];
        if (c >= 0x80) {
            if (c == 0xC2 && i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F) {
                return Found{i, "a control character"};
            }
            if (c == 0xEF && i + 2 < n &&
                ((p[i + 1] == 0xB7 && p[i + 2] >= 0x90 && p[i + 2] <= 0xAF) ||
                 (p[i + 1] == 0xBF && p[i + 2] >= 0xBE))) {
                return Found{i, "a noncharacter"};
            }
            if (c >= 0xF0 && i + 3 < n && (p[i + 1] & 0x0F) == 0x0F && p[i + 2] == 0xBF &&
                p[i + 3] >= 0xBE) {
                return Found{i, "a noncharacter"};
            }
            continue;
        }
        // Control characters other than white space become U+FFFD in the
        // parser (the reader moves them out of its way beforehand, unless
        // the text already uses the code points it moves them to).
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F) {
            return Found{i, "a NUL, carriage return or control character"};
        }
    }
    // All of it was looked at: what was read since the last telling goes
    // back too, rather than stay until the build comes by.
    if (passed != nullptr) (*passed)(n);
    return std::nullopt;
}

}  // namespace korvelin::builder
