/*
 * A strict UTF-8 decoder whose one scanning loop serves both decode, which collects the points,
 * and isValid, which discards them, together with the matching encoder.
 */
#include "Utf8.h"

namespace korvelin::fuzz {

namespace {

// Calls `emit` with each code point; false at the first ill-formed sequence.
template <typename Emit>
bool scan(std::string_view bytes, Emit&& emit) {
    // The lead byte gives the length and its payload bits. smallest is the least value that length
    // may carry, which refuses overlong forms: C0 80 builds 0, below 0x80. E2 82 AC builds 2, then
    // 0x82, then 0x20AC. A lead byte from 80 to BF or from F8 to FF falls to the last branch.
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t value = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07u;
            smallest = 0x10000;
        } else {
            return false;
        }
        // Checked before any continuation byte is read, so a sequence cut short is refused instead
        // of read past the end.
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        if (value < smallest || value > 0x10FFFF) return false;
        if (value >= 0xD800 && value <= 0xDFFF) return false;
        emit(value);
        i += length;
    }
    return true;
}

}  // namespace

std::optional<std::u32string> Utf8::decode(std::string_view bytes) {
    std::u32string out;
    if (!scan(bytes, [&](char32_t c) { out.push_back(c); })) return std::nullopt;
    return out;
}

bool Utf8::isValid(std::string_view bytes) {
    return scan(bytes, [](char32_t) {});
}

// Writes one to four bytes depending on the range, each continuation byte carrying six bits:
// 0x20AC gives E2 82 AC.
void Utf8::append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace korvelin::fuzz
