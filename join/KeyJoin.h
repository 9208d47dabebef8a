#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ListViewData.h"
#include "base/Result.h"
#include "base/TextPool.h"
#include "join/KeyFolding.h"
#include "join/RowSink.h"

namespace korvelin {

// Which rows a join by value keeps besides the matched pairs, in the order
// the page lists them.
enum class KeyJoinMode {
    Inner,      // "Matching rows only"
    Left,       // "Every row of file #1"
    Full,       // "Every row of both files"
    Right,      // "Every row of file #2"
    AntiLeft,   // "Rows of file #1 without a match"
    AntiRight,  // "Rows of file #2 without a match"
};

// Rows of file #1 matched with rows of file #2 by the values of their key
// columns: a row pair matches when each key column of file #1 matches its
// partner in file #2 (KeyFolding says when two cells match). Only data rows
// take part: a view's header rows are never keys. A row with an empty key
// cell matches nothing: blank cells are missing values, not a shared value.
//
// A joined row is file #1's cells followed by file #2's cells without its key
// columns, as in the side-by-side join. After each row of file #1 (in list
// order) comes one joined row per matching row of file #2, in file #2's
// order, so duplicates on both sides give every pair.
//
// Unmatched rows: Inner drops them; Left keeps file #1's, with a filler for
// each of file #2's columns in the result; Full also adds file #2's after
// all of file #1's, in file #2's order, with fillers for file #1's columns
// except its key columns, which show file #2's key cells as they stand (so
// the joined key columns stay filled for every row). Right is led by file
// #2: each of its rows with its matches in file #1's order, or alone as in
// Full. The anti joins keep one file's rows without a match, with that
// file's columns only (file #2's key columns included).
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

    // Results larger than this, and than twice the cells of the two tables
    // together, are refused: keys that match many rows on both sides
    // multiply them, and the list views, the document and the preview would
    // need gigabytes while the join seemed to hang. A match of rows one to
    // one stays within twice its tables, however large they are.
    static constexpr std::uint64_t kMaxCells = 20'000'000;

    // Checks the key columns (1-based, paired in order) against the views'
    // column counts and builds the index of file #2's keys.
    static Result<KeyJoin> prepare(const ListViewData& view1, std::vector<int> keys1,
                                   const ListViewData& view2, std::vector<int> keys2,
                                   KeyFolding folding = {});
    static Result<KeyJoin> prepare(const ListViewData& view1, int common1,
                                   const ListViewData& view2, int common2) {
        return prepare(view1, std::vector<int>{common1}, view2, std::vector<int>{common2});
    }

    // The result's columns for `mode`, given the views' column counts and
    // how many key columns pair.
    static std::uint64_t width(KeyJoinMode mode, int columns1, int columns2, std::size_t keys);

    // How the rows fared, whatever the mode keeps: rows of file #1 with at
    // least one match and without, and rows of file #2 that no row matched.
    struct Counts {
        std::uint64_t matched1 = 0;
        std::uint64_t unmatched1 = 0;
        std::uint64_t unmatched2 = 0;
    };
    Counts counts() const;

    Size size(KeyJoinMode mode) const;
    // An error naming the cell count when `size` is over the bound above,
    // for tables of `tableCells` cells together.
    static Status checkLimit(const Size& size, std::uint64_t tableCells = 0);

    // The body rows into `sink`.
    void write(KeyJoinMode mode, RowSink& sink) const;

private:
    KeyJoin(const ListViewData& view1, std::vector<int> keys1, const ListViewData& view2,
            std::vector<int> keys2, KeyFolding folding);

    static constexpr std::int32_t kNoGroup = -1;

    // Rows sharing one key, each file's chained in list order through
    // next1_ and next2_; a file without such a row has count 0.
    struct Chain {
        std::int32_t first = 0;
        std::int32_t last = 0;
        std::uint32_t count = 0;
    };
    struct Group {
        Chain rows1;
        Chain rows2;
    };

    // The key of a row: one column's key, or for several the keys of each
    // with their lengths ahead of them; "" when any is empty.
    std::string_view rowKey(const ListViewData& view, int row, const std::vector<int>& keys,
                            std::string& scratch, std::string& part) const;
    void index();
    std::int32_t groupOf1(int row) const { return group1_[static_cast<std::size_t>(row)]; }
    bool matched2(int row) const;
    // File #2's columns in a joined row: all but its key columns.
    std::uint64_t rightColumns() const;

    void writeLeft(RowSink& sink, int row) const;
    void writeRight(RowSink& sink, int row, bool withKeys = false) const;
    // File #2's unmatched row under file #1's columns: its keys in file #1's
    // key columns, fillers in the others.
    void writeUnmatched2(RowSink& sink, int row) const;
    std::uint64_t leftBytes(int row) const;
    std::uint64_t rightBytes(int row, bool withKeys = false) const;
    std::uint64_t unmatched2Bytes(int row) const;

    const ListViewData* view1_;
    const ListViewData* view2_;
    std::vector<int> keys1_;
    std::vector<int> keys2_;
    std::vector<bool> isKey2_;  // by column of file #2 (from 1)
    KeyFolding folding_;
    int first1_;  // each view's first data row, past its header rows
    int first2_;
    std::vector<Group> groups_;
    // By row (from 1): the next row of its group, 0 at the end.
    std::vector<std::int32_t> next1_;
    std::vector<std::int32_t> next2_;
    // By row: its group, or kNoGroup for an empty key or (file #1) no match.
    std::vector<std::int32_t> group1_;
    std::vector<std::int32_t> group2_;
    TextPool keys_;  // file #2's keys that differ from their cell text
};

}  // namespace korvelin
