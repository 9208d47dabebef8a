#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace korvelin::fuzz {

// A strict UTF-8 reader of our own, written apart from the decoders under
// test so that their output is judged by code that does not share their
// mistakes.
struct Utf8 {
    // The code points of `bytes`, or nothing when the bytes are not
    // well-formed UTF-8: a stray or missing continuation byte, an overlong
    // form, a surrogate or a value past U+10FFFF.
    static std::optional<std::u32string> decode(std::string_view bytes);
    // Whether `bytes` are well-formed UTF-8, without building anything.
    static bool isValid(std::string_view bytes);
    // Appends code point `c` (at most U+10FFFF) to `out` as UTF-8.
    static void append(std::string& out, char32_t c);
};

}  // namespace korvelin::fuzz
