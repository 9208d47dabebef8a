#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace korvelin::builder {

// The characters the tree builder leaves to the full parser, looked for in
// the whole text before it starts: control characters other than white
// space (the parser makes them U+FFFD), a NUL or carriage return, and
// noncharacters.
class UnreadCharacters {
public:
    struct Found {
        std::size_t at;
        const char* what;
    };
    // The first of them; `passed`, when set, is told now and then that the
    // text before a position was looked at, and at the end that all of it was.
    static std::optional<Found> first(std::string_view text,
                                      const std::function<void(std::size_t)>* passed);
};

}  // namespace korvelin::builder
