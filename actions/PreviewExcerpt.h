#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvelin {

// What the preview page shows of a result document. A browser view lays out
// a table of a few thousand rows at once, but one of a hundred thousand rows
// takes minutes and gigabytes and may kill its render process; so a large
// result is previewed by its first rows, with one line above the table that
// says how many are shown. Saving always writes the whole document.
struct PreviewExcerpt {
    // At most this many rows, and this many bytes of rows, are previewed.
    static constexpr std::size_t kMaxRows = 1000;
    static constexpr std::size_t kMaxRowBytes = 192u << 10;

    std::string html;  // the document itself when it is within the bounds
    std::size_t shownRows = 0;
    std::size_t totalRows = 0;

    bool partial() const { return shownRows < totalRows; }

    // The first rows of `document` that fit both bounds, each row whole,
    // closed as the document closes its table.
    static PreviewExcerpt of(std::string_view document, std::size_t maxRows = kMaxRows,
                             std::size_t maxRowBytes = kMaxRowBytes);
    // "Showing the first 1,000 of 214,000 rows. Save Results writes all of them."
    static std::string note(std::size_t shown, std::size_t total);
};

}  // namespace korvelin
