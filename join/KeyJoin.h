#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ListViewData.h"
#include "base/Result.h"
#include "base/TextPool.h"
#include "join/RowSink.h"

namespace korvelin {

// Which rows a join by value keeps besides the matched pairs.
enum class KeyJoinMode {
    Inner,  // "Matching rows only"
    Left,   // "Every row of file #1"
    Full,   // "Every row of both files"
};

// Rows of file #1 matched with rows of file #2 by the value of a common column
// in each. Only data rows take part: a view's header rows are never keys. After each row of file #1
// (in list order) comes one output row per row of file #2 with an equal key, in file #2's order, so
// duplicates on both sides give every pair. An output row is file #1's C1 cells followed by file
// #2's cells without its common column, as in the side-by-side join.
//
// Unmatched rows: Inner drops them; Left keeps file #1's, with a filler for
// each of file #2's C2 − 1 columns; Full also appends file #2's after all of
// file #1's, in file #2's order, with fillers for file #1's columns except its
// common column, which shows file #2's key cell as it stands (so the joined
// key column stays filled for every row).
//
// Keys are the cell texts with every run of white space (ASCII white space and
// U+00A0, which HTML tables use for padding) made one space and trimmed; they
// are otherwise compared exactly, so case and leading zeros count. An empty
// key matches nothing: blank cells are missing values, not a shared value.
//
// File #2's keys are hashed once when the join is prepared, and the same
// index serves counting and writing, so a caller can learn the result's size,
// refuse it or reserve for it, and then write it without matching twice. The
// index holds views into the list views' storage: both must outlive it and
// stay unchanged.
class KeyJoin {
public:
    // The size of a result, in every unit a caller may need to check or reserve.
    struct Size {
        std::uint64_t rows = 0;
        std::uint64_t cells = 0;          // data and filler cells
        std::uint64_t documentBytes = 0;  // the whole ResultDocument text
    };

    // Results larger than this are refused: the list views, the document and
    // the preview would need gigabytes, and the join would seem to hang.
    static constexpr std::uint64_t kMaxCells = 20'000'000;

    // Checks the common columns (1-based) against the views' column counts
    // and builds the index of file #2's keys.
    static Result<KeyJoin> prepare(const ListViewData& view1, int common1,
                                   const ListViewData& view2, int common2);

    // How the rows fared, whatever the mode keeps: rows of file #1 with at
    // least one match and without, and rows of file #2 that no row matched.
    struct Counts {
        std::uint64_t matched1 = 0;
        std::uint64_t unmatched1 = 0;
        std::uint64_t unmatched2 = 0;
    };
    Counts counts() const;

    // A cell's key: its text with white space folded; "" matches nothing.
    static std::string_view keyOf(std::string_view cell, std::string& scratch);

    Size size(KeyJoinMode mode) const;
    // An error naming the cell count when `size` is over kMaxCells.
    static Status checkLimit(const Size& size);

    // The body rows into `sink`.
    void write(KeyJoinMode mode, RowSink& sink) const;

private:
    KeyJoin(const ListViewData& view1, int common1, const ListViewData& view2, int common2);

    static constexpr std::int32_t kNoGroup = -1;

    // Rows of file #2 sharing one key, chained in list order through next2_.
    struct Group {
        std::int32_t first = 0;
        std::int32_t last = 0;
        std::uint32_t count = 0;
        bool matched = false;  // some row of file #1 has this key
    };

    void writeLeft(RowSink& sink, int row) const;
    void writeRight(RowSink& sink, int row) const;
    std::uint64_t leftBytes(int row) const;
    std::uint64_t rightBytes(int row) const;

    const ListViewData* view1_;
    const ListViewData* view2_;
    int common1_;
    int common2_;
    int first1_;  // each view's first data row, past its header rows
    int first2_;
    std::vector<Group> groups_;
    std::vector<std::int32_t>
        next2_;  // by row of file #2 (from 1): next row of its group, 0 at the end
    std::vector<std::int32_t>
        group2_;  // by row of file #2: its group, or kNoGroup for an empty key
    std::vector<std::int32_t> group1_;  // by row of file #1: the group it matches, or kNoGroup
    TextPool keys_;                     // file #2's keys that differ from their cell text
};

}  // namespace korvelin
