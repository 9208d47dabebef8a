/*
 * Tests the three joins of two list views (appending, side by side and matching by a common
 * column) by building the HTML result with the header's join() helper and reading its body back as
 * rows with bodyRows(). join() also checks that the plain and the stepped build give the same
 * document and that documentSize() predicts its length. The header-row tests add two local
 * helpers: fillHeaded() marks a view's first rows as headers, and splitHead() takes the table head
 * out of a document. They then compare the column names, columnNames(), and the CSV written by
 * appendRows() into a CsvWriter. The last test checks the one-line summary of what a join did.
 */
#include "join/JoinEngine.h"

#include <gtest/gtest.h>

#include "join/CsvWriter.h"
#include "join/JoinedDocument.h"
#include "join/KeyJoin.h"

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
    // namedCells('A', 2, 3) gives 2 rows of 3 cells, each named letter, row and column, so A2.3 is
    // row 2, cell 3; fillView takes the column count first.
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
    // Appending keeps each file's own width: file #1's rows have 3 cells and file #2's have 2,
    // with no fillers to even them out.
    EXPECT_EQ(join(v1, v2, kAppend), expected);
    // The common-column choices play no part in appending.
    EXPECT_EQ(join(v1, v2, {JoinOption::Append, 2, 0}), expected);
}

// An empty view contributes no rows, whichever side it is on.
TEST(JoinEngineAppend, EmptyViewsAddNoRows) {
    ListViewData v1, v2, empty;
    fillView(v1, 2, namedCells('A', 2, 2));
    EXPECT_EQ(bodyRows(join(v1, empty, kAppend)), namedCells('A', 2, 2));
    EXPECT_EQ(bodyRows(join(empty, v1, kAppend)), namedCells('A', 2, 2));
    const std::string nothing = std::string(kHead) + std::string(kEnd);
    EXPECT_EQ(join(empty, empty, kAppend), nothing);
    // Two empty views give only the fixed head and end, whether appended or joined side by side.
    EXPECT_EQ(join(empty, empty, sideBySide(0, 0)), nothing);
}

TEST(JoinEngineSideBySide, LeavesOutFile2sCommonColumnWhereverItIs) {
    ListViewData v1, v2;
    fillView(v1, 2, namedCells('A', 3, 2));
    fillView(v2, 3, namedCells('B', 3, 3));
    // The second number is file #2's common column, counted from 0; that column is left out of
    // every row, so the middle case (1) drops each B?.2.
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

// Rows past the end of the shorter file are padded with fillers where that file's columns would
// be.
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

    // When file #2 runs out it gets one filler for each of its 3 columns, its common column
    // included, so those rows are 5 cells wide against 4 for the paired rows.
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

// Side by side never looks at the cell values; "k2"/"Y" joins "k1"/"x" only because both are in
// row 1.
TEST(JoinEngineSideBySide, PairsRowsByPositionNotByValue) {
    ListViewData v1, v2;
    fillView(v1, 2, {{"k1", "x"}, {"k2", "y"}});
    fillView(v2, 2, {{"k2", "Y"}, {"k1", "X"}});
    // Row 1 of each file is paired although "k1" sits in row 2 of file #2.
    EXPECT_EQ(bodyRows(join(v1, v2, sideBySide(0, 0))), (Rows{{"k1", "x", "Y"}, {"k2", "y", "X"}}));
}

// A view whose first `headerRows` rows name its columns, as the listing
// leaves it for a table with a header.
void fillHeaded(ListViewData& view, int headerRows, const Rows& rows) {
    // The column count is taken from the first row's length, and is 0 for no rows.
    fillView(view, rows.empty() ? 0 : static_cast<int>(rows.front().size()), rows);
    // The first headerRows rows are then treated as header rows rather than as data.
    view.setHeaderRowCount(headerRows);
}

// The names of a document's header row; the document without its table head.
std::vector<std::string> splitHead(std::string& document) {
    std::vector<std::string> names;
    // Returns no names and leaves the document unchanged when it has no table head.
    const std::size_t start = document.find("<thead>\r\n");
    if (start == std::string::npos) return names;
    const std::size_t end = document.find("</thead>\r\n", start);
    std::string head = document.substr(start, end - start);
    // Each name starts 4 characters past "<th>"; setting at to the matching close moves the search
    // past that name.
    for (std::size_t at = head.find("<th>"); at != std::string::npos; at = head.find("<th>", at)) {
        const std::size_t close = head.find("</th>", at);
        names.push_back(head.substr(at + 4, close - at - 4));
        at = close;
    }
    // 10 is the length of "</thead>\r\n", so the whole head, closing tag and line end included, is
    // erased.
    document.erase(start, end + 10 - start);
    return names;
}

std::string csvOf(const ListViewData& v1, const ListViewData& v2, const JoinChoices& choices) {
    CsvWriter csv;
    // A failed append is recorded but not fatal; whatever was written is still returned.
    EXPECT_TRUE(JoinEngine::appendRows(v1, v2, choices, csv).ok());
    return csv.take();
}

// Header rows in every join and written form: one header row on top, names
// unique, header rows never joined as data, CSV records of one length.
TEST(JoinEngineHeaders, OneHeaderRowInEveryResult) {
    // The shared "Customer No" column is column 0 in customers and column 1 in orders, which is
    // why the match cases use 0 and 1.
    const Rows customers = {{"Customer No", "Name"}, {"C1", "Ann"}, {"C2", "Bo"}, {"C3", "Cy"}};
    const Rows orders = {{"Order", "Customer No"}, {"O1", "C3"}, {"O2", "C9"}, {"O3", "C3"}};
    const Rows plain = {{"P1", "C1"}, {"P2", "C2"}};
    // header1 and header2 are the header-row counts of the two views, plainSecond swaps in the
    // rows without names as file #2, and an empty csv skips the CSV check.
    struct Case {
        const char* name;
        int header1, header2;
        bool plainSecond;
        JoinChoices choices;
        std::vector<std::string> names;
        Rows rows;
        std::string csv;
    };
    // The final true is what lines the two files up by header name in the "append by names" case,
    // giving the union of their column names.
    const JoinChoices byNames{JoinOption::Append, -1, -1, KeyJoinMode::Inner, true};
    const std::vector<Case> cases = {
        {"append: file #2's header row left out",
         1,
         1,
         false,
         kAppend,
         {"Customer No", "Name"},
         {{"C1", "Ann"}, {"C2", "Bo"}, {"C3", "Cy"}, {"O1", "C3"}, {"O2", "C9"}, {"O3", "C3"}},
         "Customer No,Name\r\nC1,Ann\r\nC2,Bo\r\nC3,Cy\r\nO1,C3\r\nO2,C9\r\nO3,C3\r\n"},
        {"append: only file #2 has one, and it heads the result",
         0,
         1,
         false,
         kAppend,
         {"Order", "Customer No"},
         {{"Customer No", "Name"},
          {"C1", "Ann"},
          {"C2", "Bo"},
          {"C3", "Cy"},
          {"O1", "C3"},
          {"O2", "C9"},
          {"O3", "C3"}},
         ""},
        {"append by names",
         1,
         1,
         false,
         byNames,
         {"Customer No", "Name", "Order"},
         {{"C1", "Ann", kFill},
          {"C2", "Bo", kFill},
          {"C3", "Cy", kFill},
          {"C3", kFill, "O1"},
          {"C9", kFill, "O2"},
          {"C3", kFill, "O3"}},
         "Customer No,Name,Order\r\nC1,Ann,\r\nC2,Bo,\r\nC3,Cy,\r\nC3,,O1\r\nC9,,O2\r\n"
         "C3,,O3\r\n"},
        {"side by side from the first data rows, file #2 running out",
         1,
         0,
         true,
         sideBySide(0, 1),
         {"Customer No", "Name", "Column 1"},
         {{"C1", "Ann", "P1"}, {"C2", "Bo", "P2"}, {"C3", "Cy", kFill, kFill}},
         "Customer No,Name,Column 1\r\nC1,Ann,P1\r\nC2,Bo,P2\r\nC3,Cy,\r\n"},
        {"match: matching rows only",
         1,
         1,
         false,
         {JoinOption::Match, 0, 1, KeyJoinMode::Inner},
         {"Customer No", "Name", "Order"},
         {{"C3", "Cy", "O1"}, {"C3", "Cy", "O3"}},
         "Customer No,Name,Order\r\nC3,Cy,O1\r\nC3,Cy,O3\r\n"},
        {"match: every row of file #1 names file #2's columns",
         1,
         1,
         false,
         {JoinOption::Match, 0, 1, KeyJoinMode::Left},
         {"Customer No", "Name", "Order"},
         {{"C1", "Ann", kFill}, {"C2", "Bo", kFill}, {"C3", "Cy", "O1"}, {"C3", "Cy", "O3"}},
         ""},
        {"match: every row of both files, file #2's header never a row",
         1,
         1,
         false,
         {JoinOption::Match, 0, 1, KeyJoinMode::Full},
         {"Customer No", "Name", "Order"},
         {{"C1", "Ann", kFill},
          {"C2", "Bo", kFill},
          {"C3", "Cy", "O1"},
          {"C3", "Cy", "O3"},
          {"C9", kFill, "O2"}},
         "Customer No,Name,Order\r\nC1,Ann,\r\nC2,Bo,\r\nC3,Cy,O1\r\nC3,Cy,O3\r\nC9,,O2\r\n"},
        {"a name met twice gets (2)",
         1,
         1,
         false,
         sideBySide(0, 0),
         {"Customer No", "Name", "Customer No (2)"},
         {{"C1", "Ann", "C3"}, {"C2", "Bo", "C9"}, {"C3", "Cy", "C3"}},
         ""},
    };
    // Each case builds new views, so no header count carries over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListViewData v1, v2;
        fillHeaded(v1, c.header1, customers);
        if (c.plainSecond) {
            fillHeaded(v2, c.header2, plain);
        } else {
            fillHeaded(v2, c.header2, orders);
        }
        std::string document = join(v1, v2, c.choices);
        // find and rfind agree only when "<thead>" occurs once or not at all.
        EXPECT_EQ(document.find("<thead>"), document.rfind("<thead>"));
        EXPECT_EQ(splitHead(document), c.names);
        EXPECT_EQ(bodyRows(document), c.rows);
        // The names the engine reports must be the very names written into the head.
        EXPECT_EQ(JoinEngine::columnNames(v1, v2, c.choices), c.names);
        if (!c.csv.empty()) {
            EXPECT_EQ(csvOf(v1, v2, c.choices), c.csv);
        }
    }
}

// Without header rows the document is as it always was, but a CSV record
// past the end of file #2 has as many fields as the others.
TEST(JoinEngineHeaders, NoHeaderRowsNoHeadAndCsvRecordsOfOneLength) {
    // No view has header rows here, so the document must carry no table head.
    ListViewData v1, v2;
    fillView(v1, 2, {{"a1", "a2"}, {"b1", "b2"}});
    fillView(v2, 3, {{"k", "x", "y"}});
    const std::string document = join(v1, v2, sideBySide(0, 0));
    EXPECT_EQ(document.find("<thead>"), std::string::npos);
    EXPECT_EQ(bodyRows(document),
              (Rows{{"a1", "a2", "x", "y"}, {"b1", "b2", kFill, kFill, kFill}}));
    // The HTML row past file #2's end holds three fillers, yet its CSV record "b1,b2,," has the
    // same 4 fields as the record above it.
    EXPECT_EQ(csvOf(v1, v2, sideBySide(0, 0)), "a1,a2,x,y\r\nb1,b2,,\r\n");
}

// A caller that did not prepare the match (the save in another format) gets
// its refusal back, not an empty result that passes for the join.
TEST(JoinEngineMatch, ARefusedMatchThatTheCallerDidNotPrepareIsTheJoinsFailure) {
    ListViewData v1, v2;
    fillView(v1, 2, {{"a", "1"}});
    fillView(v2, 2, {{"a", "2"}});
    CsvWriter csv;
    // Column 4 (the fifth) does not exist in file #2's 2-column table, so the match is refused
    // before anything is written.
    const Status joined =
        JoinEngine::appendRows(v1, v2, {JoinOption::Match, 0, 4, KeyJoinMode::Inner}, csv);
    ASSERT_FALSE(joined.ok());
    // The message counts columns from 1, so index 4 reads as column 5.
    EXPECT_EQ(joined.error(), "File #2 has no column 5 to match by; its table has 2 columns.");
    EXPECT_EQ(csv.text(), "");
    // The same writer still takes a valid match afterwards; "a" matches "a", and file #2's key
    // column is left out, giving "a,1,2".
    EXPECT_TRUE(
        JoinEngine::appendRows(v1, v2, {JoinOption::Match, 0, 0, KeyJoinMode::Inner}, csv).ok());
    EXPECT_EQ(csv.text(), "a,1,2\r\n");
}

TEST(JoinEngineHeaders, TheLineOnWhatTheJoinDid) {
    ListViewData customers, orders, empty;
    fillHeaded(customers, 1, {{"No", "Name"}, {"C1", "Ann"}, {"C2", "Bo"}, {"C3", "Cy"}});
    // The third order key carries a leading space and a trailing no-break space.
    fillHeaded(orders, 1, {{"Order", "No"}, {"O1", "C3"}, {"O2", "C9"}, {"O3", " C2\u00A0"}});
    EXPECT_EQ(JoinEngine::summary(customers, orders, {JoinOption::Match, 0, 1, KeyJoinMode::Inner}),
              "2 rows of file #1 matched, 1 did not; 1 row of file #2 matched nothing.");
    // Paired by position: C1/C3, C2/C9, C3/C2 all differ; white space alone does not.
    EXPECT_EQ(JoinEngine::summary(customers, orders, sideBySide(0, 1)),
              "In 3 of 3 row pairs the common columns differ: rows are paired by position. To "
              "pair them by value, choose Match Rows By Common Column Values.");
    ListViewData same;
    fillHeaded(same, 0, {{"x", "C1"}, {"y", "C2 "}});
    // Both pairs here differ only by a trailing space, so there is nothing to report and the
    // summary is empty.
    EXPECT_EQ(JoinEngine::summary(customers, same, sideBySide(0, 1)), "");
    // An empty view is reported as a file with no tables, naming the file whose rows alone make up
    // the result.
    EXPECT_EQ(JoinEngine::summary(customers, empty, kAppend),
              "HTML File #2 has no tables: the result holds file #1's rows only.");
    EXPECT_EQ(JoinEngine::summary(empty, orders, kAppend),
              "HTML File #1 has no tables: the result holds file #2's rows only.");
    EXPECT_EQ(JoinEngine::summary(customers, orders, kAppend), "");
}

}  // namespace
}  // namespace korvelin
