#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvelin::builder {

// Character references in text and attribute values, decoded as a browser
// decodes them: a NUL, a surrogate or a value past the last code point as
// U+FFFD, control characters and noncharacters as they are.
class CharacterReferences {
    // The longest name looked for after an '&'.
    static constexpr std::size_t kLongestName = 40;
    // Room past what a decoding has written that it may write into: the
    // text of a name that stands for nothing (with its '&'), or a block of
    // text copied whole.
    static constexpr std::size_t kRoom = kLongestName + 24;

public:
    // [begin, end) of a numeric reference past the last code point in the
    // input: the full parser misreads those, so its text is repaired there.
    using Span = std::pair<std::size_t, std::size_t>;

    // Appends in[from, to) to `out` with its character references decoded;
    // adds the numeric references past the last code point to `oversized`.
    static void decode(std::string_view in, std::size_t from, std::size_t to, std::string& out,
                       bool attribute, std::vector<Span>& oversized);
    // The same at `out`, which has room for decodedBound of the run's size;
    // the end of what it wrote.
    static char* decode(std::string_view in, std::size_t from, std::size_t to, char* out,
                        bool attribute, std::vector<Span>& oversized);
    // The most a run of `size` bytes takes decoded, with room to spare for
    // the decoding's blocks: a reference is no longer decoded than written
    // but "&nGt;" and "&nLt;", which take six bytes for five.
    static constexpr std::size_t decodedBound(std::size_t size) { return size + size / 5 + kRoom; }

    // Where the text goes on after the reference at in[at] == '&' when it
    // stands for a line feed alone ("&#10;", "&NewLine;"); 0 otherwise.
    static std::size_t lineFeedEnd(std::string_view in, std::size_t at, std::size_t to);

private:
    // Decodes the reference at in[at] == '&' at `out`, which has kRoom
    // bytes of room, and moves it past; returns where the text goes on.
    static std::size_t reference(std::string_view in, std::size_t at, std::size_t to, char*& out,
                                 bool attribute, std::vector<Span>& oversized);
    static std::size_t numeric(std::string_view in, std::size_t i, std::size_t to, char*& out,
                               bool& tooLarge);
};

}  // namespace korvelin::builder
