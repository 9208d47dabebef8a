#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// The one UTF-8 encoder and validator every layer uses.
struct Utf8 {
    // Appends the encoding of `code`: one to four bytes. Callers pass code
    // points up to U+10FFFF; surrogates are encoded as given (the decoders
    // that could meet them replace them first).
    static void append(std::string& out, char32_t code);
    // The same at `to`, which has room for four bytes; the end of it.
    static char* put(char* to, char32_t code);
    // Whether `bytes` are well-formed UTF-8: no stray or missing continuation
    // byte, no overlong form, no surrogate, nothing past U+10FFFF.
    static bool isValid(std::string_view bytes);
    // The length of the well-formed sequence that starts at `p`, whose
    // first byte is 0x80 or more, before `end`; 0 where none does.
    static std::size_t sequenceAt(const unsigned char* p, const unsigned char* end);
};

}  // namespace korvelin
