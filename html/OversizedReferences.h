#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korvelin {

// Numeric character references past the last code point ("&#x80000000;",
// a hundred nines) stand for U+FFFD. The full parser reads their digits into
// an int that overflows, and then loses the text after them or swallows the
// next '<'; so before it parses a text, such references are written as the
// character they stand for. Where references are not decoded (comments,
// script, style and the other raw text elements, CDATA sections) the text
// stays as it is.
class OversizedReferences {
public:
    // Rewrites them in place; false when the text has none. Where the text
    // is decoded is told from its markup roughly (svg and math, select
    // lists, tables and raw text elements), for a text that the compact
    // tree builder declined.
    static bool repair(std::string& text);
    // Rewrites the references at these spans, [begin, end) in ascending
    // order: the ones the tree builder decoded, where it knew exactly.
    static void repairAt(std::string& text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& spans);
};

}  // namespace korvelin
