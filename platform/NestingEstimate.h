#pragma once
#include <cstddef>
#include <string_view>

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
};

}  // namespace korvelin
