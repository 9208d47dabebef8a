/*
 * Reads a file's bytes and returns them as UTF-8. A file whose first byte is 0xFF or 0xFE goes
 * through Utf16ToUtf8; any other file comes back unchanged. Utf16ToUtf8 reads two-byte units in
 * the chosen byte order, joins surrogate pairs into one code point and writes U+FFFD for anything
 * left unpaired.
 */
#include "join/ReadFileText.h"

#include <cstdint>

#include "base/Utf8.h"
#include "platform/Files.h"

namespace korvelin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<char32_t>(a << 8 | b) : static_cast<char32_t>(b << 8 | a);
    };
    std::string out;
    out.reserve(units * 3 / 2 + 3);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        // A pair joins into one code point. For example, D83D then DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, and the low unit is then skipped.
        if (isHighSurrogate(u) && i + 1 < units && isLowSurrogate(unit(i + 1))) {
            Utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            Utf8::append(out, kReplacement);
        } else {
            Utf8::append(out, u);
        }
    }
    // units left out the odd last byte, so it is added here as one replacement character.
    if (bytes.size() % 2 != 0) Utf8::append(out, kReplacement);
    return out;
}

Result<std::string> ReadFileText(const std::string& path) {
    auto content = Files::readAll(path);
    if (!content) return content;
    const std::string& bytes = content.value();
    // Returns before bytes[0] is read, which needs at least one byte.
    if (bytes.empty()) return std::string();
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first != 0xFF && first != 0xFE) return content;
    const bool bigEndian =
        first == 0xFE && bytes.size() >= 2 && static_cast<unsigned char>(bytes[1]) == 0xFF;
    return Utf16ToUtf8(bytes, bigEndian);
}

}  // namespace korvelin
