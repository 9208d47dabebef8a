#include "join/JoinEngine.h"

#include <gtest/gtest.h>

#include "join/JoinedDocument.h"

namespace korvelin {
namespace {

using test::bodyRows;
using test::fillView;
using test::join;
using test::kAppend;
using test::kEnd;
using test::kFill;
using test::kHead;
using test::namedCells;
using test::Rows;
using test::sideBySide;

TEST(JoinEngineAppend, AllRowsOfFile1ThenFile2EachWithItsOwnCells) {
    ListViewData v1, v2;
    fillView(v1, 3, namedCells('A', 2, 3));
    fillView(v2, 2, namedCells('B', 3, 2));
    const std::string expected =
        std::string(kHead) +
        "<tr>\r\n<td>A1.1</td>\r\n<td>A1.2</td>\r\n<td>A1.3</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>A2.1</td>\r\n<td>A2.2</td>\r\n<td>A2.3</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>B1.1</td>\r\n<td>B1.2</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>B2.1</td>\r\n<td>B2.2</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>B3.1</td>\r\n<td>B3.2</td>\r\n</tr>\r\n" +
        std::string(kEnd);
    EXPECT_EQ(join(v1, v2, kAppend), expected);
    // The common-column choices play no part in appending.
    EXPECT_EQ(join(v1, v2, {JoinOption::Append, 2, 0}), expected);
}

TEST(JoinEngineAppend, EmptyViewsAddNoRows) {
    ListViewData v1, v2, empty;
    fillView(v1, 2, namedCells('A', 2, 2));
    EXPECT_EQ(bodyRows(join(v1, empty, kAppend)), namedCells('A', 2, 2));
    EXPECT_EQ(bodyRows(join(empty, v1, kAppend)), namedCells('A', 2, 2));
    const std::string nothing = std::string(kHead) + std::string(kEnd);
    EXPECT_EQ(join(empty, empty, kAppend), nothing);
    EXPECT_EQ(join(empty, empty, sideBySide(0, 0)), nothing);
}

TEST(JoinEngineSideBySide, LeavesOutFile2sCommonColumnWhereverItIs) {
    ListViewData v1, v2;
    fillView(v1, 2, namedCells('A', 3, 2));
    fillView(v2, 3, namedCells('B', 3, 3));
    const Rows first = bodyRows(join(v1, v2, sideBySide(0, 0)));
    const Rows middle = bodyRows(join(v1, v2, sideBySide(0, 1)));
    const Rows last = bodyRows(join(v1, v2, sideBySide(0, 2)));
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(middle.size(), 3u);
    ASSERT_EQ(last.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string r = std::to_string(i + 1);
        const std::string a1 = "A" + r + ".1", a2 = "A" + r + ".2";
        const std::string b1 = "B" + r + ".1", b2 = "B" + r + ".2", b3 = "B" + r + ".3";
        EXPECT_EQ(first[i], (std::vector<std::string>{a1, a2, b2, b3}));
        EXPECT_EQ(middle[i], (std::vector<std::string>{a1, a2, b1, b3}));
        EXPECT_EQ(last[i], (std::vector<std::string>{a1, a2, b1, b2}));
    }
    // File #1's common column only has to be chosen.
    EXPECT_EQ(join(v1, v2, sideBySide(1, 0)), join(v1, v2, sideBySide(0, 0)));
}

TEST(JoinEngineSideBySide, FillsTheColumnsOfTheFileThatRunsOut) {
    ListViewData shortSide, longSide;
    fillView(shortSide, 2, namedCells('A', 2, 2));
    fillView(longSide, 3, namedCells('B', 4, 3));
    // File #1 shorter: C1 fillers, then file #2 without its common column.
    EXPECT_EQ(bodyRows(join(shortSide, longSide, sideBySide(0, 0))),
              (Rows{{"A1.1", "A1.2", "B1.2", "B1.3"},
                    {"A2.1", "A2.2", "B2.2", "B2.3"},
                    {kFill, kFill, "B3.2", "B3.3"},
                    {kFill, kFill, "B4.2", "B4.3"}}));

    ListViewData four, two;
    fillView(four, 2, namedCells('A', 4, 2));
    fillView(two, 3, namedCells('B', 2, 3));
    // File #2 shorter: a filler for each of its C2 columns, the common one included.
    EXPECT_EQ(bodyRows(join(four, two, sideBySide(0, 1))),
              (Rows{{"A1.1", "A1.2", "B1.1", "B1.3"},
                    {"A2.1", "A2.2", "B2.1", "B2.3"},
                    {"A3.1", "A3.2", kFill, kFill, kFill},
                    {"A4.1", "A4.2", kFill, kFill, kFill}}));
}

TEST(JoinEngineSideBySide, PairsRowsByPositionNotByValue) {
    ListViewData v1, v2;
    fillView(v1, 2, {{"k1", "x"}, {"k2", "y"}});
    fillView(v2, 2, {{"k2", "Y"}, {"k1", "X"}});
    // Row 1 of each file is paired although "k1" sits in row 2 of file #2.
    EXPECT_EQ(bodyRows(join(v1, v2, sideBySide(0, 0))), (Rows{{"k1", "x", "Y"}, {"k2", "y", "X"}}));
}

}  // namespace
}  // namespace korvelin
