#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The records the table walk keeps while it walks: of each table, of the rows
// and row slots it lays cells out in, and of the runs of texts it lays out.
namespace korvelin::walk {

struct TableState {
    enum class Head : std::uint8_t { NotYet, Open, Done };
    int number = 0;
    int rows = 0;
    bool firstRowHeads = false;  // its first row is its own and lists th cells only
    bool bodyRow = false;        // an own row outside a thead came
    Head head = Head::NotYet;    // its first thead, when that comes before any body row
    int headRows = 0;            // own rows of that thead from row 1 on, without a gap
    std::size_t depth = 0;       // of its element, to tell its own caption
    bool captioned = false;      // its first caption was read
    std::string label;           // its caption's text, or else its id
};

// One row of one table: a tr counts as a row of every table around it. A
// table's slots are made in the order of its rows, so their row numbers are
// not kept.
struct RowSlot {
    std::uint32_t table;  // index into the tables, in number order
    std::uint32_t cells;
};

// A slot of a row being walked.
struct OpenSlot {
    std::uint32_t slot;
    std::uint32_t row;  // its row number in its table
};

// The texts the walk lays out, in the order it lays them out, come in runs
// of positions of one row slot. A spanned cell is one text, however many
// positions it fills: a run of slot kRepeat after it holds the count of
// further positions. Most rows' texts come whole, one row after the other:
// a stretch (slot marked kStretch) holds `count` such slots from the one it
// names on, each with all of its texts, spans written out.
struct Run {
    std::uint32_t slot;
    std::uint32_t count;
};
constexpr std::uint32_t kRepeat = 0xFFFF'FFFFu;
constexpr std::uint32_t kStretch = 0x8000'0000u;
constexpr std::uint32_t kMaxSlots = kStretch - 1;

inline bool isStretch(const Run& run) {
    return run.slot != kRepeat && (run.slot & kStretch) != 0;
}

// The slots of a stretch: firstOf to lastOf.
inline std::uint32_t firstOf(const Run& stretch) {
    return stretch.slot & ~kStretch;
}
inline std::uint32_t lastOf(const Run& stretch) {
    return firstOf(stretch) + stretch.count - 1;
}

// A cell's rowspan reaching down into later rows of its row group.
struct Span {
    std::uint32_t position;
    std::uint32_t count;
    std::uint32_t text;
    std::uint32_t firstRow;  // the row holding the cell, in its group's count
    std::uint32_t lastRow;   // the last row it reaches, or kToGroupEnd
};

// Positions of one row that spans from above take.
struct Cover {
    std::uint32_t position;
    std::uint32_t count;
    std::uint32_t text;
};

// A table or row group: rowspans reach no further than the one holding the row.
struct SpanGroup {
    std::size_t spansBegin;  // its spans are the rest of the span stack
    std::uint32_t rows = 0;
};

// A tr being walked. Its cells are laid out once, and that layout is what
// every table it is a row of gets.
struct OpenRow {
    std::size_t slotsBegin;  // its slots in the open slots
    std::size_t slotsEnd;
    std::size_t coverBegin;  // its covers, sorted by position
    std::size_t coverEnd;
    std::size_t coverAt;       // the first cover the cursor has not passed
    std::size_t depth;         // element depth of the tr: its own cells are one deeper
    std::size_t group;         // index of its row group, or npos outside any table
    std::uint32_t index = 0;   // its place in the row group
    std::uint32_t cursor = 0;  // positions laid out so far
    bool dataCells = false;
    bool headerCells = false;
};

}  // namespace korvelin::walk
