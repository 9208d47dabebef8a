#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// Texts as a reader sees them: every run of white space (ASCII white space
// and U+00A0, which HTML tables use for padding) is one space, and there is
// none at either end. Keys and column names are compared in this form.
struct SpaceFolding {
    // True when `text` is already folded, so it needs no copy; most cells are.
    static bool isFolded(std::string_view text);
    // `text` folded into `out`, which is replaced.
    static void foldInto(std::string_view text, std::string& out);
    static std::string fold(std::string_view text);
    // `text` itself when folded, else its folded form in `scratch`.
    static std::string_view folded(std::string_view text, std::string& scratch);
};

}  // namespace korvelin
