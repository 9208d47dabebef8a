#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korvelin {

// The content of a noscript element is raw text in a browser, where
// scripting is on: `<td>a<noscript></td><td>b</noscript>c` is one cell. The
// full parser reads with scripting off, where that content is markup. Its
// '<' and '&' written as references make it the same one text to both.
class NoscriptText {
public:
    // Escapes the text at these spans, [begin, end) in ascending order and
    // apart (the tree builder's noscriptTexts).
    static void escapeAt(std::string& text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& spans);
};

}  // namespace korvelin
