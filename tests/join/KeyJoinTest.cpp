/*
 * Checks KeyJoin against a slow reference join built here on utf8proc. referenceKey folds one key
 * cell, referenceJoin compares every row pair and lays out the rows of each mode, and both the
 * product's write and the reference grid, replayed, go through the same ResultDocument and
 * CsvWriter, so the texts must match byte for byte. GridSink records written rows as a Grid and
 * replay feeds a Grid back into any RowSink. The predicted sizes and the match counts are checked
 * against the reference grids, a small join pins the reference by hand, and a last test covers
 * refused column choices and the cell limit.
 */
#include "join/KeyJoin.h"

#include <gtest/gtest.h>

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

#include "ListedTables.h"
#include "base/Utf8.h"
#include "join/CsvWriter.h"
#include "join/ResultDocument.h"

namespace korvelin {
namespace {

using test::fillView;
using test::Rows;

using Cell = std::optional<std::string>;  // nullopt: a filler
using Grid = std::vector<std::vector<Cell>>;
// The filler: a nullopt Cell, kept apart from an empty-string cell, so a grid shows where a row
// has no partner rather than empty text.
const Cell F = std::nullopt;

// rowStart must come before cell or filler in each row, since both write into grid.back().
class GridSink final : public RowSink {
public:
    void rowStart() override { grid.emplace_back(); }
    void cell(std::string_view text) override { grid.back().emplace_back(std::string(text)); }
    void filler() override { grid.back().push_back(F); }
    void rowEnd() override {}
    Grid grid;
};

// Makes the same RowSink calls a join would, so the reference grid passes through the very writers
// the product's output does.
void replay(const Grid& grid, RowSink& sink) {
    for (const auto& row : grid) {
        sink.rowStart();
        for (const auto& cell : row) {
            if (cell) {
                sink.cell(*cell);
            } else {
                sink.filler();
            }
        }
        sink.rowEnd();
    }
}

struct Table {
    int columns;
    Rows rows;
};

// Each code point of `text` with its bytes; a byte that starts no UTF-8
// sequence comes alone, as -1.
template <class Each>
void forEachPoint(std::string_view text, Each each) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        utf8proc_int32_t point = -1;
        // utf8proc_iterate gives the bytes it read, or a negative error on an invalid sequence;
        // taking one byte on error keeps the loop moving, so "\xE2\x80 " yields two lone bytes as
        // -1, then the space.
        const utf8proc_ssize_t n =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &point);
        const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 1;
        each(n > 0 ? point : -1, text.substr(i, length));
        i += length;
    }
}

// The words of `text`, split at ASCII white space and at Unicode's space
// separators, joined by single spaces.
std::string words(std::string_view text) {
    std::string spaced;
    forEachPoint(text, [&](utf8proc_int32_t point, std::string_view bytes) {
        // ASCII white space is left for the stream below to split; only non-ASCII space separators
        // such as U+00A0 or U+3000 become a space here. A lone invalid byte (-1) fails the first
        // test and is copied as it stands.
        const bool separator = point > 0x7F && utf8proc_category(point) == UTF8PROC_CATEGORY_ZS;
        spaced += separator ? std::string_view(" ") : bytes;
    });
    std::istringstream split(spaced);
    std::string word, key;
    while (split >> word) key += (key.empty() ? "" : " ") + word;
    return key;
}

using NormalForm = utf8proc_uint8_t* (*)(const utf8proc_uint8_t*);

std::string normalised(const std::string& text, NormalForm form) {
    // utf8proc's normalising calls return a malloc'd, NUL-terminated buffer, freed here with
    // std::free; a null result fails the test and yields an empty string.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> out(
        form(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str())), &std::free);
    if (!out) ADD_FAILURE() << "the reference could not normalise " << text;
    return out ? std::string(reinterpret_cast<const char*>(out.get())) : std::string();
}

// Full case folding, one code point at a time.
std::string caseFolded(const std::string& text) {
    std::string folded;
    forEachPoint(text, [&](utf8proc_int32_t point, std::string_view) {
        utf8proc_int32_t mapped[4];
        int boundary = UTF8PROC_BOUNDCLASS_START;
        // With only the CASEFOLD flag a point is folded but not decomposed, which is why
        // referenceKey decomposes first; U+00DF comes back as two points, "ss". Every point here
        // is valid, since referenceKey calls this only on valid text.
        const utf8proc_ssize_t n =
            utf8proc_decompose_char(point, mapped, 4, UTF8PROC_CASEFOLD, &boundary);
        for (utf8proc_ssize_t k = 0; k < n; ++k)
            Utf8::append(folded, static_cast<char32_t>(mapped[k]));
    });
    return folded;
}

// The rules written the slow, obvious way, and by another road than the
// product's single pass: the characters that show nothing go first, then
// the text is normalised (NFC, or NFKC for compatibility forms), case folded
// as Unicode defines a caseless match (folded after decomposing, and for
// compatibility forms folded again after they are decomposed, since those
// can yield capitals), and its words joined by single spaces. Text that is
// not UTF-8 is its words as it stands. Every row of file #1 is compared with
// every row of file #2.
std::string referenceKey(const std::string& text, KeyFolding folding) {
    std::string shown;
    bool valid = true;
    forEachPoint(text, [&](utf8proc_int32_t point, std::string_view bytes) {
        if (point < 0) {
            valid = false;
        } else if (!utf8proc_get_property(point)->ignorable) {
            shown += bytes;
        }
    });
    // One invalid byte anywhere skips normalising and folding altogether: "\x80 x  \x80" keys as
    // "\x80 x \x80".
    if (!valid) return words(text);
    const NormalForm form = folding.compatible ? utf8proc_NFKC : utf8proc_NFC;
    std::string normal = normalised(shown, form);
    if (folding.ignoreCase) {
        normal = normalised(caseFolded(normalised(shown, utf8proc_NFD)), form);
        if (folding.compatible) normal = normalised(caseFolded(normal), form);
    }
    return words(normal);
}

Cell cellOf(const Table& t, std::size_t row, int column) {
    const auto& cells = t.rows[row];
    // Columns count from 1; a column past a short row's cells reads as an empty string, so {"k"}
    // gives "" for column 2. The result is never nullopt, which lets callers dereference it.
    return static_cast<std::size_t>(column) <= cells.size() ? cells[column - 1] : std::string();
}

// keys1[p] pairs with keys2[p]; both hold column numbers counted from 1.
struct Keys {
    std::vector<int> keys1;
    std::vector<int> keys2;
    KeyFolding folding;
};

Grid referenceJoin(const Table& t1, const Table& t2, const Keys& k, KeyJoinMode mode) {
    const auto isKey = [](const std::vector<int>& keys, int c) {
        return std::find(keys.begin(), keys.end(), c) != keys.end();
    };
    const auto matches = [&](std::size_t i, std::size_t j) {
        for (std::size_t p = 0; p < k.keys1.size(); ++p) {
            const std::string key = referenceKey(*cellOf(t1, i, k.keys1[p]), k.folding);
            // Every key pair must agree, and an empty left key fails at once, so an empty or blank
            // cell never matches, not even another empty one.
            if (key.empty() || referenceKey(*cellOf(t2, j, k.keys2[p]), k.folding) != key)
                return false;
        }
        return true;
    };
    const auto left = [&](std::size_t i) {
        std::vector<Cell> row;
        for (int c = 1; c <= t1.columns; ++c) row.push_back(cellOf(t1, i, c));
        return row;
    };
    // Only file #2's non-key columns are added, as its key cells already stand in file #1's key
    // columns.
    const auto right = [&](std::size_t j, std::vector<Cell>& row) {
        for (int c = 1; c <= t2.columns; ++c) {
            if (!isKey(k.keys2, c)) row.push_back(cellOf(t2, j, c));
        }
    };
    const auto pair = [&](std::size_t i, std::size_t j) {
        auto row = left(i);
        right(j, row);
        return row;
    };
    // File #2's row without a partner, under file #1's columns: its key
    // cells in the key columns they pair with, fillers elsewhere.
    const auto alone2 = [&](std::size_t j) {
        std::vector<Cell> row;
        for (int c = 1; c <= t1.columns; ++c) {
            const auto at = std::find(k.keys1.begin(), k.keys1.end(), c);
            // In SmallJoinByHand the file #2 row {"y", " k3 ", "2"}, keyed 1 to 2, becomes {" k3
            // ", F, "y", "2"}.
            row.push_back(at == k.keys1.end() ? F : cellOf(t2, j, k.keys2[at - k.keys1.begin()]));
        }
        right(j, row);
        return row;
    };

    Grid grid;
    // These two modes walk file #2 outside, so rows come in file #2's order with each row's
    // partners in file #1's order; AntiRight gives the unmatched row whole, in file #2's own
    // layout.
    if (mode == KeyJoinMode::Right || mode == KeyJoinMode::AntiRight) {
        for (std::size_t j = 0; j < t2.rows.size(); ++j) {
            bool matched = false;
            for (std::size_t i = 0; i < t1.rows.size(); ++i) {
                if (!matches(i, j)) continue;
                matched = true;
                if (mode == KeyJoinMode::Right) grid.push_back(pair(i, j));
            }
            if (matched) continue;
            if (mode == KeyJoinMode::Right) {
                grid.push_back(alone2(j));
            } else {
                std::vector<Cell> row;
                for (int c = 1; c <= t2.columns; ++c) row.push_back(cellOf(t2, j, c));
                grid.push_back(row);
            }
        }
        return grid;
    }
    // Marks each file #2 row matched by any file #1 row, so Full can add the rest after every file
    // #1 row.
    std::vector<bool> used(t2.rows.size(), false);
    for (std::size_t i = 0; i < t1.rows.size(); ++i) {
        bool matched = false;
        for (std::size_t j = 0; j < t2.rows.size(); ++j) {
            if (!matches(i, j)) continue;
            matched = used[j] = true;
            if (mode != KeyJoinMode::AntiLeft) grid.push_back(pair(i, j));
        }
        // Inner drops an unmatched row; Left and Full pad it with a filler per non-key column of
        // file #2, and AntiLeft gives file #1's row alone.
        if (matched || mode == KeyJoinMode::Inner) continue;
        auto row = left(i);
        if (mode != KeyJoinMode::AntiLeft) {
            for (int c = 1; c <= t2.columns; ++c) {
                if (!isKey(k.keys2, c)) row.push_back(F);
            }
        }
        grid.push_back(row);
    }
    if (mode == KeyJoinMode::Full) {
        for (std::size_t j = 0; j < t2.rows.size(); ++j) {
            if (!used[j]) grid.push_back(alone2(j));
        }
    }
    return grid;
}

std::string documentOf(const std::function<void(RowSink&)>& rows) {
    ResultDocument document;
    // The document is framed by begin and end around the rows, and take hands over its text.
    document.begin();
    rows(document);
    document.end();
    return document.take();
}

std::string csvOf(const std::function<void(RowSink&)>& rows) {
    CsvWriter writer;
    rows(writer);
    return writer.take();
}

constexpr KeyJoinMode kModes[] = {KeyJoinMode::Inner,    KeyJoinMode::Left,
                                  KeyJoinMode::Full,     KeyJoinMode::Right,
                                  KeyJoinMode::AntiLeft, KeyJoinMode::AntiRight};
// Plain, case folded, compatibility forms, both.
constexpr KeyFolding kFoldings[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// The join against the reference in every kind and under every folding,
// byte for byte through both text sinks, with its predicted size and its
// counts against what was written.
TEST(KeyJoin, MatchesTheReferenceInEveryMode) {
    const std::string nbsp = "\xC2\xA0";
    struct Case {
        const char* name;
        Table t1;
        std::vector<int> keys1;
        Table t2;
        std::vector<int> keys2;
        // The matched pairs under each of kFoldings, counted by hand: the
        // reference must show the differences the case is about.
        std::array<std::size_t, 4> pairs;
    };
    // The first case's 8 pairs: K1 is twice in file #1 and three times in file #2, 6 pairs, and K2
    // once by twice, 2 more.
    const Case cases[] = {
        {"duplicates on both sides give every pair in order",
         {2, {{"K1", "a"}, {"K2", "b"}, {"K1", "c"}, {"X", "d"}, {"K2", "e"}}},
         {1},
         {3,
          {{"r1", "K1", "p"},
           {"r2", "K1", "q"},
           {"r3", "Y", "s"},
           {"r4", "K2", "t"},
           {"r5", "K1", "u"}}},
         {2},
         {8, 8, 8, 8}},
        {"empty and blank keys match nothing, not even each other",
         {2, {{"", "a"}, {"  ", "b"}, {nbsp, "c"}, {"k", "d"}, {"\u200B", "e"}, {"\u3000", "f"}}},
         {1},
         {2,
          {{"", "p"},
           {" \t\n", "q"},
           {nbsp + " ", "r"},
           {"k", "s"},
           {"\u00AD\u200B", "t"},
           {"\u2007", "u"}}},
         {1},
         {1, 1, 1, 1}},
        {"white space runs and U+00A0 fold, everything else counts",
         {1, {{" a  b\t"}, {"E-1002"}, {"007"}, {"x" + nbsp + nbsp + "y"}, {"ab"}, {"a\r\nb"}}},
         {1},
         {2,
          {{"p", "a b"},
           {"q", "e-1002"},
           {"r", "7"},
           {"s", "x y"},
           {"t", "a" + nbsp + "b"},
           {"u", "E-1002 "},
           {"v", "a\xC2"},
           {"w",
            "\xC2\xA0"
            "007\v"}}},
         {2},
         {7, 8, 7, 8}},
        {"every Unicode space separator folds as a space does",
         {1, {{"a\u2007b"}, {"\u3000c\u202F\u2003d "}, {"e" + nbsp + "\u2003f"}, {"g h"}}},
         {1},
         {2, {{"p", "a b"}, {"q", "c d"}, {"r", "e f"}, {"s", "g\u3000\u3000h"}, {"t", "ab"}}},
         {2},
         {4, 4, 4, 4}},
        {"characters that show nothing are dropped, not taken for spaces",
         {1, {{"a\u200Bb"}, {"\uFEFFcd"}, {"e\u00ADf"}, {"g\u200C\u200Dh\u2060"}, {"i j"}}},
         {1},
         {2, {{"p", "ab"}, {"q", "cd"}, {"r", "ef"}, {"s", "gh"}, {"t", "a b"}, {"u", "i\u200Bj"}}},
         {2},
         {4, 4, 4, 4}},
        {"a combining accent composes, across an invisible character too",
         {1, {{"e\u0301"}, {"caf\u00E9"}, {"E\u0301"}, {"\u00C9"}, {"e\u200B\u0301"}}},
         {1},
         {2, {{"p", "\u00E9"}, {"q", "cafe\u0301"}, {"r", "e"}}},
         {2},
         {3, 5, 3, 5}},
        {"case matters unless it is ignored, by full case folding",
         {1, {{"ABC"}, {"Stra\u00DFe"}, {"STRASSE"}, {"\u03A3\u0391\u03A3"}}},
         {1},
         {2, {{"p", "abc"}, {"q", "strasse"}, {"r", "ABC"}, {"s", "\u03C3\u03B1\u03C2"}}},
         {2},
         {1, 5, 1, 5}},
        {"compatibility forms match only when asked",
         {1, {{"\uFF11\uFF12\uFF13"}, {"\uFB01le"}, {"\uFF26\uFF49\uFF4C\uFF45"}}},
         {1},
         {2, {{"p", "123"}, {"q", "file"}, {"r", "FILE"}}},
         {2},
         {0, 2, 2, 5}},
        {"two key columns: both parts match, none empty, none run into the next",
         {3,
          {{"A", "n1", "1"},
           {"A", "n2", "2"},
           {"B", "n3", "1"},
           {"A", "n4", "1"},
           {"A", "n5", ""},
           {"", "n6", "1"},
           {"AB", "n7", "C"},
           {"A", "n8", "\u200B"}}},
         {1, 3},
         {3,
          {{"A", "1", "v1"},
           {"A", "2", "v2"},
           {"B", "2", "v3"},
           {"A", "1", "v4"},
           {"A", "", "v5"},
           {"a", "1", "v6"},
           {"A", "BC", "v7"},
           {"AB", "C", "v8"},
           {"A", nbsp, "v9"}}},
         {1, 2},
         {6, 8, 6, 8}},
        {"three key columns paired in order, one part differing",
         {4,
          {{"x", "y", "z", "a"}, {"x", "y", "Z", "b"}, {"x", "y", "z", "c"}, {"x", "Y", "z", "d"}}},
         {1, 2, 3},
         {4,
          {{"p", "z", "y", "x"},
           {"q", "z", "y", "x "},
           {"r", "z", "y", "w"},
           {"s", "z", "Y", "x"}}},
         {4, 3, 2},
         {5, 12, 5, 12}},
        {"file #2 of only its common column adds no cells",
         {3, {{"a", "1", "x"}, {"b", "2", "y"}}},
         {2},
         {1, {{"2"}, {"3"}, {"2"}}},
         {1},
         {2, 2, 2, 2}},
        {"a narrow file #1 and a wide file #2, common column last",
         {1, {{"k1"}, {"k2"}}},
         {1},
         {4, {{"a", "b", "c", "k2"}, {"d", "e", "f", "k9"}, {"<&>", "", "\"q\",", "k1"}}},
         {4},
         {2, 2, 2, 2}},
        {"rows shorter than the table read as empty cells",
         {3, {{"k"}, {"k", "b"}}},
         {1},
         {3, {{"x"}, {"y", "k"}, {"z", "k", "c"}}},
         {2},
         {4, 4, 4, 4}},
        {"file #1 without rows", {2, {}}, {1}, {2, {{"a", "b"}, {"c", "d"}}}, {2}, {0, 0, 0, 0}},
        {"file #2 without rows", {2, {{"a", "b"}}}, {2}, {3, {}}, {1}, {0, 0, 0, 0}},
    };
    for (const auto& tc : cases) {
        ListViewData view1, view2;
        fillView(view1, tc.t1.columns, tc.t1.rows);
        fillView(view2, tc.t2.columns, tc.t2.rows);
        for (std::size_t f = 0; f < std::size(kFoldings); ++f) {
            const Keys keys{tc.keys1, tc.keys2, kFoldings[f]};
            // One prepared join per folding serves all six modes, so write and size are called on
            // it again and again.
            auto join = KeyJoin::prepare(view1, keys.keys1, view2, keys.keys2, keys.folding);
            ASSERT_TRUE(join.ok()) << tc.name << ": " << join.error();
            // The hand count proves the reference tells the foldings apart where a case expects it
            // to.
            EXPECT_EQ(referenceJoin(tc.t1, tc.t2, keys, KeyJoinMode::Inner).size(), tc.pairs[f])
                << tc.name << ", folding " << f;
            for (const KeyJoinMode mode : kModes) {
                SCOPED_TRACE(std::string(tc.name) + ", folding " + std::to_string(f) + ", mode " +
                             std::to_string(static_cast<int>(mode)));
                const Grid expected = referenceJoin(tc.t1, tc.t2, keys, mode);
                auto mine = [&](RowSink& sink) { join.value().write(mode, sink); };
                auto theirs = [&](RowSink& sink) { replay(expected, sink); };
                const std::string document = documentOf(mine);
                EXPECT_EQ(document, documentOf(theirs));
                EXPECT_EQ(csvOf(mine), csvOf(theirs));

                // The size is asked for without writing and must equal the reference's rows and
                // cells and the length of the document just written.
                const KeyJoin::Size size = join.value().size(mode);
                std::uint64_t cells = 0;
                for (const auto& row : expected) cells += row.size();
                EXPECT_EQ(size.rows, expected.size());
                EXPECT_EQ(size.cells, cells);
                EXPECT_EQ(size.documentBytes, document.size());
            }
            const KeyJoin::Counts counts = join.value().counts();
            const auto rows = [&](KeyJoinMode mode) {
                return static_cast<std::uint64_t>(referenceJoin(tc.t1, tc.t2, keys, mode).size());
            };
            // AntiLeft gives one row per unmatched file #1 row and AntiRight one per unmatched
            // file #2 row, so their row counts are the counts to expect.
            EXPECT_EQ(counts.unmatched1, rows(KeyJoinMode::AntiLeft)) << tc.name;
            EXPECT_EQ(counts.matched1 + counts.unmatched1, tc.t1.rows.size()) << tc.name;
            EXPECT_EQ(counts.unmatched2, rows(KeyJoinMode::AntiRight)) << tc.name;
        }
    }
}

// The reference itself, pinned by hand on one small join, so that a rule
// misread in both places still shows.
TEST(KeyJoin, SmallJoinByHand) {
    // " k1" matches "k1" since spaces fold, and the empty key of row "d" matches nothing.
    const Table t1{2, {{"k1", "a"}, {"k2", "b"}, {" k1", "c"}, {"", "d"}}};
    const Table t2{3, {{"x", "k1", "1"}, {"y", " k3 ", "2"}, {"z", "k1", "3"}, {"w", "", "4"}}};
    ListViewData view1, view2;
    fillView(view1, t1.columns, t1.rows);
    fillView(view2, t2.columns, t2.rows);
    const Grid matched = {{"k1", "a", "x", "1"},
                          {"k1", "a", "z", "3"},
                          {" k1", "c", "x", "1"},
                          {" k1", "c", "z", "3"}};
    Grid left = matched;
    // Left keeps file #1's order: the two "k1" pairs, then "k2" alone, then the " k1" pairs, then
    // the empty key.
    left.insert(left.begin() + 2, {"k2", "b", F, F});
    left.push_back({"", "d", F, F});
    Grid full = left;
    full.push_back({" k3 ", F, "y", "2"});
    full.push_back({"", F, "w", "4"});
    // Right follows file #2's order instead, each row's partners in file #1's order.
    const Grid right = {{"k1", "a", "x", "1"}, {" k1", "c", "x", "1"}, {" k3 ", F, "y", "2"},
                        {"k1", "a", "z", "3"}, {" k1", "c", "z", "3"}, {"", F, "w", "4"}};
    const std::pair<KeyJoinMode, Grid> cases[] = {
        {KeyJoinMode::Inner, matched},
        {KeyJoinMode::Left, left},
        {KeyJoinMode::Full, full},
        {KeyJoinMode::Right, right},
        {KeyJoinMode::AntiLeft, {{"k2", "b"}, {"", "d"}}},
        {KeyJoinMode::AntiRight, {{"y", " k3 ", "2"}, {"w", "", "4"}}},
    };

    // The single-column prepare; the reference gets a default KeyFolding to compare with it.
    auto join = KeyJoin::prepare(view1, 1, view2, 2);
    ASSERT_TRUE(join.ok());
    for (const auto& [mode, expected] : cases) {
        GridSink sink;
        join.value().write(mode, sink);
        EXPECT_EQ(sink.grid, expected) << "mode " << static_cast<int>(mode);
        EXPECT_EQ(sink.grid, referenceJoin(t1, t2, {{1}, {2}, {}}, mode));
    }
}

TEST(KeyJoin, RefusesMissingColumnsAndOversizedResults) {
    ListViewData view1, view2;
    fillView(view1, 2, {{"a", "b"}});
    fillView(view2, 3, {{"a", "b", "c"}});
    ListViewData empty;
    struct Case {
        const ListViewData* v1;
        std::vector<int> c1;
        const ListViewData* v2;
        std::vector<int> c2;
        const char* message;
    };
    const Case cases[] = {
        {&view1, {0}, &view2, {1}, "File #1 has no column 0"},
        {&view1, {3}, &view2, {1}, "File #1 has no column 3 to match by; its table has 2 columns."},
        {&view1, {2}, &view2, {4}, "File #2 has no column 4"},
        {&view1, {1}, &empty, {1}, "File #2 has no column 1 to match by; its table has 0 columns."},
        {&view1, {1}, &view2, {1, 2}, "Choose as many common columns for file #2 as for file #1"},
        // A column twice would be one key column counted as two.
        {&view1, {1, 1}, &view2, {1, 2}, "File #1's column 1 is chosen twice"},
        {&view1, {1, 2}, &view2, {3, 3}, "File #2's column 3 is chosen twice"},
    };
    for (const auto& tc : cases) {
        auto join = KeyJoin::prepare(*tc.v1, tc.c1, *tc.v2, tc.c2);
        ASSERT_FALSE(join.ok()) << tc.message;
        // Only the start of each message is fixed, so the text after it may change.
        EXPECT_TRUE(join.error().starts_with(tc.message)) << join.error();
    }

    KeyJoin::Size size;
    size.rows = 1'000'001;
    size.cells = KeyJoin::kMaxCells;
    // Exactly kMaxCells passes whatever the row count; one cell more is refused with both numbers
    // shown, with thousands separators.
    EXPECT_TRUE(KeyJoin::checkLimit(size).ok());
    size.cells += 1;
    const Status refused = KeyJoin::checkLimit(size);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("20,000,001 cells in 1,000,001 rows"), std::string::npos)
        << refused.error();
    // Past the fixed bound, a result within twice its tables is still joined.
    size.cells = 30'000'000;
    // The second argument allows twice its value: 30,000,000 cells pass against 15,000,000, while
    // 14,999,999 allows 29,999,998 and refuses.
    EXPECT_TRUE(KeyJoin::checkLimit(size, 15'000'000).ok());
    const Status multiplied = KeyJoin::checkLimit(size, 14'999'999);
    ASSERT_FALSE(multiplied.ok());
    EXPECT_NE(multiplied.error().find("at most 29,999,998 cells"), std::string::npos)
        << multiplied.error();
}

}  // namespace
}  // namespace korvelin
