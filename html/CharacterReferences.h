#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvelin::builder {

// Character references in text and attribute values, decoded as the parser
// decodes them: a NUL, a surrogate or a value past the last code point as
// U+FFFD, control characters and noncharacters as they are.
class CharacterReferences {
public:
    // Appends in[from, to) to `out` with its character references decoded.
    static void decode(std::string_view in, std::size_t from, std::size_t to, std::string& out,
                       bool attribute);

private:
    // Decodes the reference at in[at] == '&' into `out`; returns where the
    // text goes on.
    static std::size_t reference(std::string_view in, std::size_t at, std::size_t to,
                                 std::string& out, bool attribute);
    static std::size_t numeric(std::string_view in, std::size_t i, std::size_t to,
                               std::string& out);
};

}  // namespace korvelin::builder
