#pragma once
#include <cstddef>
#include <cstdint>

namespace korvelin {

// Bounds that keep a hostile or broken file from hanging the program or
// eating the machine's memory. The defaults pass any legitimate file of a few
// hundred megabytes.
struct HtmlLimits {
    std::size_t maxFileBytes = std::size_t{512} << 20;
    // Deeper nesting than this makes the parser crawl (its scope checks walk
    // the whole stack of open elements); browsers flatten past 512 levels.
    std::size_t maxDepth = 1000;
    // Memory of the parse tree: at most maxTreeBytesPerByte times the text,
    // but never less than minTreeBytes nor more than maxTreeBytes. Real pages
    // cost the parser 10 to 25 times their size; a file of little but bare
    // tags costs 45 times, and is refused before it eats the machine.
    std::size_t maxTreeBytes = std::size_t{3} << 30;
    std::size_t minTreeBytes = std::size_t{640} << 20;
    std::size_t maxTreeBytesPerByte = 32;
    // What the table walk may store for one file: rows of nested tables count
    // again in every enclosing table, so a tiny file can ask for billions.
    std::size_t maxCells = 20'000'000;
    std::size_t maxCellTextBytes = std::size_t{1} << 30;
    // The parser compares every attribute of an element with each earlier
    // one; this bounds that work (see NestingEstimate::Scan), which ordinary
    // markup never comes near: some 6,000 short attributes on one element do.
    std::uint64_t maxAttributeWork = 100'000'000;
    // How long the parser may run: a base plus a share per megabyte of text.
    // Markup that makes the parser crawl without nesting visibly deep (tags
    // whose implied ends keep elements open, thousands of attributes on one
    // element) is then refused in seconds, while a slow machine still reads
    // any legitimate file several times over in that time.
    double maxParseSeconds = 4.0;
    double maxParseSecondsPerMB = 0.25;
    // Whether plain markup is read by the compact tree builder (see
    // HtmlTreeBuilder) before the full parser is asked; off only to measure
    // or test the full parser on its own.
    bool compactBuilder = true;

    // The full parser's tree budget for a text of `textBytes` (UTF-8).
    std::size_t treeBudget(std::size_t textBytes) const;
    // The full parser's time bound for a text of `textBytes`, in seconds.
    double parseSeconds(std::size_t textBytes) const;
};

}  // namespace korvelin
