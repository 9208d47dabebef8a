#pragma once
#include <string>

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
    // Rewrites them in place; false when the text has none.
    static bool repair(std::string& text);
};

}  // namespace korvelin
