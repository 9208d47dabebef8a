#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace korvelin {

class TableStream;

// Bounds that keep a hostile or broken file from hanging the program or
// eating the machine's memory. With the defaults a file of up to 100 MB is
// loaded or refused within about 10 s of processor time and 1 GB of memory;
// a larger one takes time and memory in proportion to its size, and is
// refused at once when the machine's free memory cannot hold its reading.
struct HtmlLimits {
    // The largest file read, in bytes; 0, the default, reads any file whose
    // reading the machine's free memory holds: readBytesPerFileByte times
    // its size, as the compact builder's reading costs at its peak when it
    // streams the tables (the text and the walk's cells: about twice a
    // generated page, three and a half times a dense table of short cells).
    // A larger file is refused before it is read, with those figures.
    std::size_t maxFileBytes = 0;
    std::size_t readBytesPerFileByte = 4;
    // An ordinary file of this size or more is read from a mapping of it
    // when its bytes are the text as they stand (UTF-8 or ASCII, with LF
    // line breaks and no control characters): the pages read are handed
    // back as the tables stream out, and the file is never held whole.
    std::size_t mapFilesFrom = std::size_t{4} << 20;
    // A file that states no size (system files that read on for ever) is
    // read up to this much at most.
    std::size_t maxUnsizedFileBytes = std::size_t{100} << 20;
    // The memory taken as free; 0 asks the machine (see Memory::available).
    std::uint64_t freeMemoryBytes = 0;
    // freeMemoryBytes, or what the machine says now; 0 when it cannot tell.
    std::uint64_t freeMemory() const;
    // Deeper nesting than this makes the parser crawl (its scope checks walk
    // the whole stack of open elements); browsers flatten past 512 levels.
    std::size_t maxDepth = 1000;
    // Memory of the parse tree: at most maxTreeBytesPerByte times the text,
    // but never less than minTreeBytes nor more than maxTreeBytes. Real pages
    // cost the parser 10 to 25 times their size; a file of little but bare
    // tags costs 45 times, and is refused before it eats the machine.
    std::size_t maxTreeBytes = std::size_t{768} << 20;
    std::size_t minTreeBytes = std::size_t{640} << 20;
    std::size_t maxTreeBytesPerByte = 32;
    // The largest text the full parser is given: what its tree budget above
    // holds at 32 bytes a byte, and what it reads (some 10 MB/s) well within
    // its time bound. A larger text the compact builder declines is refused
    // at once rather than after a parse of a minute and gigabytes.
    std::size_t maxParserTextBytes = std::size_t{24} << 20;
    // What the table walk may store for one file: rows of nested tables count
    // again in every enclosing table, so a tiny file can ask for billions.
    // A plain table takes at least four bytes a cell ("<td>"), so a larger
    // file may store one cell for every four of its bytes, as far as the
    // free memory holds them (see cellBudget).
    std::size_t maxCells = 20'000'000;
    // The text the walk may store for one file, counted at every position:
    // up to maxCellTextBytesPerByte times the file's text, never less than
    // minCellTextBytes nor more than maxCellTextBytes, or than twice the text
    // of a file past minCellTextBytes. Ordinary pages store less than their size (nesting
    // and spans bring a little back); a small file of spanned cells asking
    // for a gigabyte is refused as it is read.
    std::size_t maxCellTextBytes = std::size_t{1} << 30;
    std::size_t minCellTextBytes = std::size_t{256} << 20;
    std::size_t maxCellTextBytesPerByte = 4;
    // The parser compares every attribute of an element with each earlier
    // one; this bounds that work (see NestingEstimate::Scan), which ordinary
    // markup never comes near: some 6,000 short attributes on one element do.
    std::uint64_t maxAttributeWork = 100'000'000;
    // How long the parser may run: a base plus a share per megabyte of text,
    // at most 6 s for the largest text it is given, so that reading,
    // decoding, the compact builder's attempt and the table walk still fit
    // in 10 s. Markup that makes the parser crawl without nesting visibly
    // deep (tags whose implied ends keep elements open, thousands of
    // attributes on one element, end tags that match nothing under a deep
    // stack) is then refused in seconds, while a slow machine still reads
    // any legitimate text of that size about three times over in that time.
    double maxParseSeconds = 3.0;
    double maxParseSecondsPerMB = 0.125;
    // Whether plain markup is read by the compact tree builder (see
    // HtmlTreeBuilder) before the full parser is asked; off only to measure
    // or test the full parser on its own.
    bool compactBuilder = true;
    // Whether the compact builder keeps only the text of each plain table
    // cell once it closes (see HtmlTreeBuilder::build): what the table walk
    // reads, in a fraction of the memory. Off where the whole tree is read.
    bool foldCells = true;
    // Makes what a document's tables go to while the compact builder reads
    // it (see TableStream), for a text of the given size; none by default,
    // and the tables then stay in the tree.
    std::function<std::unique_ptr<TableStream>(const HtmlLimits&, std::size_t textBytes)>
        tableStream;

    // The full parser's tree budget for a text of `textBytes` (UTF-8).
    std::size_t treeBudget(std::size_t textBytes) const;
    // The compact builder's: the same, and for a text larger than the full
    // parser reads, the same per byte past its ceiling as far as half of
    // `freeBytes` of memory goes.
    std::size_t compactTreeBudget(std::size_t textBytes, std::uint64_t freeBytes) const;
    // The walk's bound on stored cells for a text of `textBytes`, with
    // `freeBytes` of memory free as the walk starts: past maxCells, one for
    // every four bytes of text, as far as the memory holds the walk's records.
    std::size_t cellBudget(std::size_t textBytes, std::uint64_t freeBytes) const;
    // What the walk holds for a cell at its peak: its place, its record, its
    // text's view and a share of the texts.
    static constexpr std::size_t kWalkBytesPerCell = 48;
    // The walk's bound on stored cell text for a text of `textBytes`.
    std::size_t cellTextBudget(std::size_t textBytes) const;
    // The full parser's time bound for a text of `textBytes`, in seconds.
    double parseSeconds(std::size_t textBytes) const;
};

}  // namespace korvelin
