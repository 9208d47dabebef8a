#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvelin {

// How deep the elements of an HTML text will nest once parsed, estimated from
// its tags alone in one quick pass. It follows the parser's common implied
// end tags (a new li closes the open li, a block closes an open p, a cell
// closes the open cell, …) so that ordinary sloppy markup is not taken for
// deep nesting, and errs on the deep side otherwise. Used to refuse, before
// parsing, a text whose nesting would make the parser crawl.
class NestingEstimate {
public:
    // The estimated deepest nesting, or `cap` + 1 as soon as it passes `cap`.
    static std::size_t of(std::string_view html, std::size_t cap);

    // The same pass, which also weighs the attributes: the parser compares
    // each attribute of an element with every earlier one, so thousands on
    // one element make it crawl.
    struct Scan {
        std::size_t depth = 0;           // as of()
        std::size_t mostAttributes = 0;  // on one start tag
        // Sum over start tags with more than kFewAttributes attributes of
        // n * (n + name bytes) / 2: the parser's comparisons, in bytes.
        std::uint64_t attributeWork = 0;
        // Where the name of each isindex start or end tag outside svg and
        // math ends, in order (see ParserInput::renameIsindex).
        std::vector<std::size_t> isindexTags;
    };
    static constexpr std::size_t kFewAttributes = 32;
    static Scan scan(std::string_view html, std::size_t cap);
};

}  // namespace korvelin
