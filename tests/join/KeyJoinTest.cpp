#include "join/KeyJoin.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "ListedTables.h"
#include "join/CsvWriter.h"
#include "join/ResultDocument.h"

namespace korvelin {
namespace {

using test::fillView;
using test::Rows;

using Cell = std::optional<std::string>;  // nullopt: a filler
using Grid = std::vector<std::vector<Cell>>;
const Cell F = std::nullopt;

class GridSink final : public RowSink {
public:
    void rowStart() override { grid.emplace_back(); }
    void cell(std::string_view text) override { grid.back().emplace_back(std::string(text)); }
    void filler() override { grid.back().push_back(F); }
    void rowEnd() override {}
    Grid grid;
};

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

// The rules written the slow, obvious way: a key is the words of the cell
// (U+00A0 counting as a space) joined by single spaces, and every row of file
// #1 is compared with every row of file #2.
std::string referenceKey(std::string text) {
    for (std::size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;)
        text.replace(at, 2, " ");
    std::istringstream words(text);
    std::string word, key;
    while (words >> word) key += (key.empty() ? "" : " ") + word;
    return key;
}

Cell cellOf(const Table& t, std::size_t row, int column) {
    const auto& cells = t.rows[row];
    return static_cast<std::size_t>(column) <= cells.size() ? cells[column - 1] : std::string();
}

Grid referenceJoin(const Table& t1, int c1, const Table& t2, int c2, KeyJoinMode mode) {
    Grid grid;
    auto left = [&](std::size_t i) {
        std::vector<Cell> row;
        for (int c = 1; c <= t1.columns; ++c) row.push_back(cellOf(t1, i, c));
        return row;
    };
    auto right = [&](std::size_t j, std::vector<Cell>& row) {
        for (int c = 1; c <= t2.columns; ++c) {
            if (c != c2) row.push_back(cellOf(t2, j, c));
        }
    };
    std::vector<bool> used(t2.rows.size(), false);
    for (std::size_t i = 0; i < t1.rows.size(); ++i) {
        const std::string key = referenceKey(*cellOf(t1, i, c1));
        bool matched = false;
        for (std::size_t j = 0; j < t2.rows.size(); ++j) {
            if (key.empty() || referenceKey(*cellOf(t2, j, c2)) != key) continue;
            matched = used[j] = true;
            auto row = left(i);
            right(j, row);
            grid.push_back(row);
        }
        if (!matched && mode != KeyJoinMode::Inner) {
            auto row = left(i);
            row.insert(row.end(), static_cast<std::size_t>(t2.columns - 1), F);
            grid.push_back(row);
        }
    }
    if (mode == KeyJoinMode::Full) {
        for (std::size_t j = 0; j < t2.rows.size(); ++j) {
            if (used[j]) continue;
            std::vector<Cell> row;
            for (int c = 1; c <= t1.columns; ++c) row.push_back(c == c1 ? cellOf(t2, j, c2) : F);
            right(j, row);
            grid.push_back(row);
        }
    }
    return grid;
}

std::string documentOf(const std::function<void(RowSink&)>& rows) {
    ResultDocument document;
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

constexpr KeyJoinMode kModes[] = {KeyJoinMode::Inner, KeyJoinMode::Left, KeyJoinMode::Full};

// The join against the reference, byte for byte through both text sinks, and
// its predicted size against what was written.
TEST(KeyJoin, MatchesTheReferenceInEveryMode) {
    const std::string nbsp = "\xC2\xA0";
    struct Case {
        const char* name;
        Table t1;
        int c1;
        Table t2;
        int c2;
    };
    const Case cases[] = {
        {"duplicates on both sides give every pair in order",
         {2, {{"K1", "a"}, {"K2", "b"}, {"K1", "c"}, {"X", "d"}, {"K2", "e"}}},
         1,
         {3,
          {{"r1", "K1", "p"},
           {"r2", "K1", "q"},
           {"r3", "Y", "s"},
           {"r4", "K2", "t"},
           {"r5", "K1", "u"}}},
         2},
        {"empty and blank keys match nothing, not even each other",
         {2, {{"", "a"}, {"  ", "b"}, {nbsp, "c"}, {"k", "d"}}},
         1,
         {2, {{"", "p"}, {" \t\n", "q"}, {nbsp + " ", "r"}, {"k", "s"}}},
         1},
        {"white space runs and U+00A0 fold, everything else counts",
         {1, {{" a  b\t"}, {"E-1002"}, {"007"}, {"x" + nbsp + nbsp + "y"}, {"ab"}, {"a\r\nb"}}},
         1,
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
         2},
        {"file #2 of only its common column adds no cells",
         {3, {{"a", "1", "x"}, {"b", "2", "y"}}},
         2,
         {1, {{"2"}, {"3"}, {"2"}}},
         1},
        {"a narrow file #1 and a wide file #2, common column last",
         {1, {{"k1"}, {"k2"}}},
         1,
         {4, {{"a", "b", "c", "k2"}, {"d", "e", "f", "k9"}, {"<&>", "", "\"q\",", "k1"}}},
         4},
        {"rows shorter than the table read as empty cells",
         {3, {{"k"}, {"k", "b"}}},
         1,
         {3, {{"x"}, {"y", "k"}, {"z", "k", "c"}}},
         2},
        {"file #1 without rows", {2, {}}, 1, {2, {{"a", "b"}, {"c", "d"}}}, 2},
        {"file #2 without rows", {2, {{"a", "b"}}}, 2, {3, {}}, 1},
    };
    for (const auto& tc : cases) {
        ListViewData view1, view2;
        fillView(view1, tc.t1.columns, tc.t1.rows);
        fillView(view2, tc.t2.columns, tc.t2.rows);
        auto join = KeyJoin::prepare(view1, tc.c1, view2, tc.c2);
        ASSERT_TRUE(join.ok()) << tc.name << ": " << join.error();
        for (const KeyJoinMode mode : kModes) {
            SCOPED_TRACE(std::string(tc.name) + ", mode " + std::to_string(static_cast<int>(mode)));
            const Grid expected = referenceJoin(tc.t1, tc.c1, tc.t2, tc.c2, mode);
            auto mine = [&](RowSink& sink) { join.value().write(mode, sink); };
            auto theirs = [&](RowSink& sink) { replay(expected, sink); };
            const std::string document = documentOf(mine);
            EXPECT_EQ(document, documentOf(theirs));
            EXPECT_EQ(csvOf(mine), csvOf(theirs));

            const KeyJoin::Size size = join.value().size(mode);
            std::uint64_t cells = 0;
            for (const auto& row : expected) cells += row.size();
            EXPECT_EQ(size.rows, expected.size());
            EXPECT_EQ(size.cells, cells);
            EXPECT_EQ(size.documentBytes, document.size());
        }
    }
}

// The reference itself, pinned by hand on one small join, so that a rule
// misread in both places still shows.
TEST(KeyJoin, SmallJoinByHand) {
    ListViewData view1, view2;
    fillView(view1, 2, {{"k1", "a"}, {"k2", "b"}, {" k1", "c"}, {"", "d"}});
    fillView(view2, 3, {{"x", "k1", "1"}, {"y", " k3 ", "2"}, {"z", "k1", "3"}, {"w", "", "4"}});
    const Grid matched = {{"k1", "a", "x", "1"},
                          {"k1", "a", "z", "3"},
                          {" k1", "c", "x", "1"},
                          {" k1", "c", "z", "3"}};
    Grid left = matched;
    left.insert(left.begin() + 2, {"k2", "b", F, F});
    left.push_back({"", "d", F, F});
    Grid full = left;
    full.push_back({" k3 ", F, "y", "2"});
    full.push_back({"", F, "w", "4"});
    const std::pair<KeyJoinMode, Grid> cases[] = {
        {KeyJoinMode::Inner, matched}, {KeyJoinMode::Left, left}, {KeyJoinMode::Full, full}};

    auto join = KeyJoin::prepare(view1, 1, view2, 2);
    ASSERT_TRUE(join.ok());
    for (const auto& [mode, expected] : cases) {
        GridSink sink;
        join.value().write(mode, sink);
        EXPECT_EQ(sink.grid, expected) << "mode " << static_cast<int>(mode);
        EXPECT_EQ(sink.grid,
                  referenceJoin(
                      {2, {{"k1", "a"}, {"k2", "b"}, {" k1", "c"}, {"", "d"}}}, 1,
                      {3, {{"x", "k1", "1"}, {"y", " k3 ", "2"}, {"z", "k1", "3"}, {"w", "", "4"}}},
                      2, mode));
    }
}

TEST(KeyJoin, RefusesMissingColumnsAndOversizedResults) {
    ListViewData view1, view2;
    fillView(view1, 2, {{"a", "b"}});
    fillView(view2, 3, {{"a", "b", "c"}});
    ListViewData empty;
    struct Case {
        const ListViewData* v1;
        int c1;
        const ListViewData* v2;
        int c2;
        const char* message;
    };
    const Case cases[] = {
        {&view1, 0, &view2, 1, "File #1 has no column 0"},
        {&view1, 3, &view2, 1, "File #1 has no column 3 to match by; its table has 2 columns."},
        {&view1, 2, &view2, 4, "File #2 has no column 4"},
        {&view1, 1, &empty, 1, "File #2 has no column 1 to match by; its table has 0 columns."},
    };
    for (const auto& tc : cases) {
        auto join = KeyJoin::prepare(*tc.v1, tc.c1, *tc.v2, tc.c2);
        ASSERT_FALSE(join.ok()) << tc.message;
        EXPECT_TRUE(join.error().starts_with(tc.message)) << join.error();
    }

    KeyJoin::Size size;
    size.rows = 1'000'001;
    size.cells = KeyJoin::kMaxCells;
    EXPECT_TRUE(KeyJoin::checkLimit(size).ok());
    size.cells += 1;
    const Status refused = KeyJoin::checkLimit(size);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("20,000,001 cells in 1,000,001 rows"), std::string::npos)
        << refused.error();
}

}  // namespace
}  // namespace korvelin
