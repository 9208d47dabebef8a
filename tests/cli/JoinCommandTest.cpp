// korvelin-cli join, run as the built program: its bytes, its exit statuses
// and its messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/TestFiles.h"
#include "support/XlsxReadBack.h"

namespace {

using korvelin::test::CliRun;
using korvelin::test::readFile;
using korvelin::test::TempDir;

class JoinCommand : public ::testing::Test {
protected:
    // Every command line in these tests is only the arguments after "join": the subcommand and
    // this test's own TempDir are added here. Results are read back through status, out and err.
    CliRun run(const std::vector<std::string>& args) {
        return CliRun::of(KORVELIN_CLI, "join", args, dir);
    }

    // A file holding the given tables, each a list of rows of cell texts.
    std::string html(const std::string& name, const std::string& body) {
        // The body is raw markup, not rows. The returned path is what the tests pass as a file
        // argument.
        return dir.write(name, "<html><body>" + body + "</body></html>");
    }

    // gtest builds a new fixture object for each test, so each test gets its own directory and no
    // written file is seen by another test.
    TempDir dir;
};

// Every HTML result must begin with exactly these bytes, CRLF included. The tests compare whole
// outputs, so any change here touches every HTML expectation.
const std::string kHead =
    "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n";
// There is no line end after the closing tags: an HTML result ends exactly here.
const std::string kEnd = "</table></body></html>";

// Builds the expected HTML for one output row. "~" stands for a filler cell, written as &nbsp;, so
// a real cell text of "~" cannot be expressed through this helper. Texts go in as given, so
// callers pass them already escaped. Example: row({"a1", "~"}) gives
// "<tr>\r\n<td>a1</td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n".
std::string row(const std::vector<std::string>& cells) {
    std::string text = "<tr>\r\n";
    for (const auto& c : cells) text += (c == "~" ? "<td>&nbsp;" : "<td>" + c) + "</td>\r\n";
    return text + "</tr>\r\n";
}

// One error line on stderr, nothing on stdout.
void expectError(const CliRun& r, int status, const std::string& contains) {
    EXPECT_EQ(r.status, status);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(r.err.starts_with("korvelin-cli: ")) << r.err;
    // find returns the first newline. It equals size() - 1 only when the one newline is the last
    // character, so a message of two lines, or one without a closing newline, fails. An empty err
    // would pass this check, but the starts_with check above catches it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(contains), std::string::npos) << r.err;
}

// Shares three inputs: file1 escapes & and <, file2 has a comma and quotes to test CSV quoting,
// and empty has no table at all.
class JoinFiles : public JoinCommand {
protected:
    void SetUp() override {
        // File #1: an empty table (no rows) first, so its stored table is "Table 2".
        file1 = html("one.htm",
                     "<table></table><table><tr><td>a1</td><td>R&amp;D</td></tr>"
                     "<tr><td>a2</td><td>x&lt;y</td></tr></table>");
        // File #2: two tables; the first has three rows of three cells.
        file2 = html("two.htm",
                     "<table><tr><td>b1</td><td>k1</td><td>c1</td></tr>"
                     "<tr><td>b2</td><td>k2</td><td>c2</td></tr>"
                     "<tr><td>b3</td><td>k3</td><td>c,3 \"q\"</td></tr></table>"
                     "<table><tr><td>second</td></tr></table>");
        // With no table on the page, this file gives "no stored tables" errors and an empty table
        // when listed.
        empty = html("empty.htm", "<p>no tables here</p>");
    }
    std::string file1, file2, empty;
};

// file1's stored table has 2 columns and file2's first table has 3. Append writes file1's rows,
// then file2's, and does not pad short rows in HTML.
TEST_F(JoinFiles, AppendIsTheDefaultAndEscapesCellTexts) {
    const CliRun r = run({file1, file2});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kHead + row({"a1", "R&amp;D"}) + row({"a2", "x&lt;y"}) +
                         row({"b1", "k1", "c1"}) + row({"b2", "k2", "c2"}) +
                         row({"b3", "k3", "c,3 \"q\""}) + kEnd);
    // --append written out, options placed after the files and --format html must give the same
    // bytes as the defaults.
    EXPECT_EQ(run({"--append", file1, file2, "--format", "html"}).out, r.out);
}

TEST_F(JoinFiles, SideBySidePairsRowsAndDropsFile2sCommonColumn) {
    // Rows are paired by position. File #2's common column 2 (k1..k3) is dropped, so each paired
    // row has 2 + 2 cells. File #1 has only 2 rows, so row 3 gets two fillers in front.
    const CliRun r = run({file1, file2, "--side-by-side", "--common1", "1", "--common2", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kHead + row({"a1", "R&amp;D", "b1", "c1"}) +
                         row({"a2", "x&lt;y", "b2", "c2"}) + row({"~", "~", "b3", "c,3 \"q\""}) +
                         kEnd);
    // File #2 shorter: a filler for each of its columns, the common one included.
    const CliRun swapped =
        run({file2, file1, "--side-by-side", "--common1=Column 3", "--common2=1"});
    EXPECT_EQ(swapped.status, 0) << swapped.err;
    // The third row has five cells while the others have four: both of file1's columns are filled,
    // the dropped one too.
    EXPECT_EQ(swapped.out, kHead + row({"b1", "k1", "c1", "R&amp;D"}) +
                               row({"b2", "k2", "c2", "x&lt;y"}) +
                               row({"b3", "k3", "c,3 \"q\"", "~", "~"}) + kEnd);
}

TEST_F(JoinFiles, TablesAreChosenByTheirNumberInTheFile) {
    // --table2 2 picks file2's one-cell "second" table. The default for file1 is its only stored
    // table.
    const CliRun second = run({file1, file2, "--table2", "2"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              kHead + row({"a1", "R&amp;D"}) + row({"a2", "x&lt;y"}) + row({"second"}) + kEnd);
    // "Table 2" as a name picks the same table as the number 2. Naming file1's table explicitly
    // changes nothing, since it is the default.
    EXPECT_EQ(run({file1, file2, "--table2", "Table 2", "--table1", "Table 2"}).out, second.out);

    // Table 1 of file #1 has no rows, so it is not stored.
    expectError(run({file1, file2, "--table1", "1"}), 2, "Table 2");
    // For a file with no tables, the message says so instead of naming a stored table.
    expectError(run({empty, file2, "--table1", "1"}), 2, "no stored tables");
    // 0 is not a table number; the message names the option at fault.
    expectError(run({file1, file2, "--table2", "0"}), 2, "--table2");
}

TEST_F(JoinFiles, AFileWithoutTablesGivesAnEmptyListedTable) {
    // An empty file #1 adds no rows, and no filler cells are put before file2's rows.
    const CliRun r = run({empty, file2});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kHead + row({"b1", "k1", "c1"}) + row({"b2", "k2", "c2"}) +
                         row({"b3", "k3", "c,3 \"q\""}) + kEnd);
    // Two empty files still succeed, with just the head and end.
    const CliRun both = run({empty, empty});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, kHead + kEnd);
}

TEST_F(JoinFiles, SideBySideNeedsBothCommonColumnsInRange) {
    // The option is named, not the page's sentence.
    CliRun r = run({file1, file2, "--side-by-side"});
    // Status 2 marks a bad request. The messages below are compared whole.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvelin-cli: --common1 is needed with --side-by-side\n");
    EXPECT_EQ(r.out, "");
    // With both options missing, or only --common1 missing, the error names --common1, which is
    // checked first.
    r = run({file1, file2, "--side-by-side", "--common2", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvelin-cli: --common1 is needed with --side-by-side\n");
    r = run({file1, file2, "--side-by-side", "--common1", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvelin-cli: --common2 is needed with --side-by-side\n");

    // file1's table has 2 columns, so 3 is outside it. Likewise, 4 is outside file2's 3 columns.
    expectError(run({file1, file2, "--side-by-side", "--common1", "3", "--common2", "1"}), 2,
                "outside");
    expectError(run({file1, file2, "--side-by-side", "--common1", "1", "--common2", "4"}), 2,
                "outside");
    // The empty file has no columns, so even column 1 is outside.
    expectError(run({file1, empty, "--side-by-side", "--common1", "1", "--common2", "1"}), 2,
                "outside");
    expectError(run({file1, file2, "--side-by-side", "--common1", "0", "--common2", "1"}), 2,
                "--common1");

    // The match needs them the same way, and names a column outside its table.
    for (const std::string mode : {"inner", "left", "full"}) {
        r = run({file1, file2, "--match", mode, "--common2", "1"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "korvelin-cli: --common1 is needed with --match\n");
        r = run({file1, file2, "--match", mode, "--common1", "1"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "korvelin-cli: --common2 is needed with --match\n");
    }
    // Unlike the side-by-side "outside" errors, --match names the file and the missing column
    // number.
    expectError(run({file1, file2, "--match", "left", "--common1", "3", "--common2", "1"}), 2,
                "File #1 has no column 3");
    expectError(run({file1, empty, "--match", "full", "--common1", "1", "--common2", "1"}), 2,
                "File #2 has no column 1");
}

TEST_F(JoinFiles, CsvHoldsTheSameRows) {
    const CliRun r = run(
        {file1, file2, "--side-by-side", "--common1", "2", "--common2", "2", "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The quoted field doubles each inner quote, and every record ends with CRLF, the last one
    // too.
    EXPECT_EQ(r.out, "a1,R&D,b1,c1\r\na2,x<y,b2,c2\r\n,,b3,\"c,3 \"\"q\"\"\"\r\n");
    const CliRun append = run({file1, file2, "--format=csv"});
    // Every record as long as the widest: readers of CSV take a short one
    // for a broken file.
    EXPECT_EQ(append.out,
              "a1,R&D,\r\na2,x<y,\r\nb1,k1,c1\r\nb2,k2,c2\r\nb3,k3,\"c,3 \"\"q\"\"\"\r\n");
}

// Rows matched by value: duplicates on both sides give every pair, blank keys
// match nothing, case counts unless told otherwise; with several key columns
// every pair must match.
TEST_F(JoinCommand, MatchKeepsTheRowsItsModeSays) {
    // Keys are in column 1: k1 twice (a, e), K1 differing only in case, and a blank key (d).
    const std::string left = html("left.htm",
                                  "<table><tr><td>k1</td><td>a</td></tr>"
                                  "<tr><td>k2</td><td>b</td></tr>"
                                  "<tr><td>K1</td><td>c</td></tr>"
                                  "<tr><td></td><td>d</td></tr>"
                                  "<tr><td>k1</td><td>e</td></tr></table>");
    // Keys are in column 2: k1 twice (x, z), k2, an unmatched k9 and a blank (v).
    const std::string right = html("right.htm",
                                   "<table><tr><td>x</td><td>k1</td></tr>"
                                   "<tr><td>y</td><td>k2</td></tr>"
                                   "<tr><td>z</td><td>k1</td></tr>"
                                   "<tr><td>w</td><td>k9</td></tr>"
                                   "<tr><td>v</td><td></td></tr></table>");
    // Ann is in both, but only Ann of 1990 is Ann of 1990.
    const std::string people = html("people.htm",
                                    "<table><thead><tr><th>Name<th>Year<th>City</thead>"
                                    "<tr><td>Ann<td>1980<td>Oslo<tr><td>Ann<td>1990<td>Rome"
                                    "<tr><td>Bo<td>1980<td>Lima</table>");
    const std::string jobs = html("jobs.htm",
                                  "<table><thead><tr><th>Job, title<th>Name<th>Year</thead>"
                                  "<tr><td>Baker<td>Ann<td>1990<tr><td>Pilot<td>Bo<td>1990"
                                  "</table>");
    // The inner-match trace for rows a and b: k1,a pairs with x then z in file2's order, and k2,b
    // pairs with y. File2's key column is dropped, so each record has 3 fields.
    const std::string matched = "k1,a,x\r\nk1,a,z\r\nk2,b,y\r\n";
    // k1,e comes last because output follows file #1's row order; K1 and the blank key fall
    // between and match nothing.
    const std::string tail = "k1,e,x\r\nk1,e,z\r\n";
    const std::vector<std::string> byValue = {left, right, "--common1", "1", "--common2=2"};
    // args is taken by value, so the caller's vector, such as byValue, stays unchanged and can be
    // reused.
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const struct {
        std::vector<std::string> args;
        std::string csv;
    } cases[] = {
        {with(byValue, {"--match", "inner"}), matched + tail},
        {with(byValue, {"--match", "left"}), matched + "K1,c,\r\n,d,\r\n" + tail},
        {with(byValue, {"--match=full"}), matched + "K1,c,\r\n,d,\r\n" + tail + "k9,,w\r\n,,v\r\n"},
        // Led by file #2, each of its rows with its matches in file #1's order.
        {with(byValue, {"--match", "right"}),
         "k1,a,x\r\nk1,e,x\r\nk2,b,y\r\nk1,a,z\r\nk1,e,z\r\nk9,,w\r\n,,v\r\n"},
        {with(byValue, {"--match", "anti-left"}), "K1,c\r\n,d\r\n"},
        {with(byValue, {"--match", "anti-right"}), "w,k9\r\nv,\r\n"},
        {with(byValue, {"--match", "inner", "--ignore-case"}),
         matched + "K1,c,x\r\nK1,c,z\r\n" + tail},
        {{people, jobs, "--match", "inner", "--common1", "1,2", "--common2", "2,3"},
         "Name,Year,City,\"Job, title\"\r\nAnn,1990,Rome,Baker\r\n"},
        {{people, jobs, "--match", "left", "--common1", "Name,Year", "--common2", "Name, Column 3"},
         "Name,Year,City,\"Job, title\"\r\nAnn,1980,Oslo,\r\nAnn,1990,Rome,Baker\r\n"
         "Bo,1980,Lima,\r\n"},
        // A name with a comma in it is that one column, not two.
        {{people, jobs, "--match", "anti-right", "--common1", "City", "--common2", "Job, title"},
         "\"Job, title\",Name,Year\r\nBaker,Ann,1990\r\nPilot,Bo,1990\r\n"},
    };
    // Each case is run twice: once as CSV for exact bytes, and once as HTML, where only the rows
    // are counted.
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        const CliRun r = run(with(c.args, {"--format", "csv"}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.csv);
        // The HTML holds the same rows: one <tr> per CSV record.
        const CliRun h = run(c.args);
        EXPECT_EQ(h.status, 0) << h.err;
        std::size_t rows = 0;
        // Searching again from at + 1 moves past the match just found; restarting at at would loop
        // forever.
        for (auto at = h.out.find("<tr>"); at != std::string::npos; at = h.out.find("<tr>", at + 1))
            ++rows;
        // No cell here holds a newline, so the count of '\n' is the number of CSV records.
        EXPECT_EQ(rows, static_cast<std::size_t>(std::count(c.csv.begin(), c.csv.end(), '\n')));
    }
}

// A match of 5,000 rows by 5,000 rows of one key would be 75 million cells.
TEST_F(JoinCommand, MatchTooLargeIsRefusedBeforeItIsBuilt) {
    std::string rows;
    // All 5,000 rows share the key "same", so matching the file with itself gives 5,000 × 5,000 =
    // 25 million pairs. Each pair has 2 + 2 − 1 = 3 cells, which is 75,000,000. The closing tags
    // are left out of the markup.
    for (int i = 0; i < 5000; ++i) rows += "<tr><td>same</td><td>" + std::to_string(i);
    const std::string file = html("same.htm", "<table>" + rows + "</table>");
    const std::string out = dir.write("kept.htm", "earlier result");
    expectError(
        run({file, file, "--match", "inner", "--common1", "1", "--common2", "1", "-o", out}), 2,
        "75,000,000 cells");
    // The output file is untouched, so the refusal came before anything was written.
    EXPECT_EQ(readFile(out), "earlier result");
}

TEST_F(JoinFiles, WorkbookHoldsTheCsvsRowsAndReplacesItsFileWhole) {
    const std::vector<std::vector<std::string>> joins = {
        {},
        {"--side-by-side", "--common1", "1", "--common2", "2"},
        {"--match", "full", "--common1", "1", "--common2", "2"},
        {"--match", "full", "--common1", "1", "--common2", "2", "--header1", "yes", "--header2",
         "yes"},
    };
    for (const auto& join : joins) {
        // Only the header case has more than 6 arguments (10). Append has 0, side-by-side 5 and
        // full 6.
        const bool header = join.size() > 6;
        std::vector<std::string> args = {file1, file2};
        args.insert(args.end(), join.begin(), join.end());
        SCOPED_TRACE(join.empty() ? "append" : join[0]);
        std::vector<std::string> csv = args, xlsx = args;
        // Each pass writes to the same two names, so every comparison reads the files of its own
        // pass.
        csv.insert(csv.end(), {"--format", "csv", "-o", dir.file("rows.csv")});
        xlsx.insert(xlsx.end(), {"--format", "xlsx", "-o", dir.file("rows.xlsx")});
        ASSERT_EQ(run(csv).status, 0);
        const CliRun r = run(xlsx);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // Without openpyxl the content check is skipped, but the exit statuses above have still
        // been checked.
        if (korvelin::test::openpyxlMissing()) continue;
        const auto back = korvelin::test::compareWorkbookWithCsv(dir.file("rows.xlsx"),
                                                                 dir.file("rows.csv"), header);
        EXPECT_EQ(back.exitCode, 0) << back.output;
    }

    // A cell longer than a workbook cell fails the run; the old file stays.
    const std::string long1 =
        html("long.htm", "<table><tr><td>" + std::string(40000, 'x') + "</td></tr></table>");
    const std::string out = dir.write("old.xlsx", "earlier workbook");
    expectError(run({long1, file2, "--format", "xlsx", "-o", out}), 1, "32,767");
    EXPECT_EQ(readFile(out), "earlier workbook");
}

TEST_F(JoinFiles, HeaderRowsAreChosenAndTheJoinSaysWhatItDid) {
    const std::string people = html("people.htm",
                                    "<table><thead><tr><th>No<th>Name</thead>"
                                    "<tr><td>1<td>Ann<tr><td>2<td>Bo</table>");
    const std::string orders = html("orders.htm",
                                    "<table><tr><td>Order<td>No<tr><td>O1<td>2<tr><td>O2<td>7"
                                    "</table>");
    // The td row of orders.htm is data unless the user says otherwise.
    CliRun r = run({people, orders, "--match", "full", "--common1", "No", "--common2", "2",
                    "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Bo matches O1 and Ann does not. orders' first row "Order,No" is data whose key "No" matches
    // nothing, so it comes out as "No,,Order" beside 7,,O2.
    EXPECT_EQ(r.out, "No,Name,Column 1\r\n1,Ann,\r\n2,Bo,O1\r\nNo,,Order\r\n7,,O2\r\n");
    // The summary goes to stderr even when the run succeeds. Here it counts Bo as matched, Ann as
    // unmatched, and orders' "Order,No" and O2 rows as matching nothing.
    EXPECT_EQ(r.err,
              "korvelin-cli: 1 row of file #1 matched, 1 did not; 2 rows of file #2 matched "
              "nothing.\n");
    // With --header2 yes, "Order,No" becomes the header, so "No" can name the key. --quiet drops
    // the summary from stderr.
    r = run({people, orders, "--match", "full", "--common1", "No", "--common2", "No", "--header2",
             "yes", "--format", "csv", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No,Name,Order\r\n1,Ann,\r\n2,Bo,O1\r\n7,,O2\r\n");
    EXPECT_EQ(r.err, "");
    // With --header1 no, people's th row becomes data named Column 1 and Column 2. No name is
    // shared with Order and No, so there are four columns, and each side's rows are padded by the
    // other's.
    r = run({people, orders, "--header1", "no", "--header2", "yes", "--append-by", "names",
             "--format", "csv", "--quiet"});
    EXPECT_EQ(r.out,
              "Column 1,Column 2,Order,No\r\nNo,Name,,\r\n1,Ann,,\r\n2,Bo,,\r\n,,O1,2\r\n"
              ",,O2,7\r\n");
    expectError(run({people, orders, "--header1", "maybe"}), 2, "--header1 is auto, yes or no");
    expectError(run({people, orders, "--side-by-side", "--append-by", "names"}), 2,
                "--append-by goes with --append");
}

TEST_F(JoinFiles, WorkbookIsNeverWrittenToATerminal) {
    // A workbook must not go to standard output when no -o is given.
    expectError(run({file1, file2, "--format", "xlsx"}), 2, "-o");
    // O_NOCTTY keeps the test process from taking the new terminal as its controlling one. grantpt
    // and unlockpt must succeed before the slave path can be opened.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    // ptsname returns a static buffer, used here at once.
    expectError(run({file1, file2, "--format", "xlsx", "-o", ::ptsname(terminal)}), 2, "terminal");
    ::close(terminal);
}

TEST_F(JoinFiles, AFileThatCannotBeParsedFailsWithItsCauseOnEitherSide) {
    std::string nested;
    // 5,000 nested divs make the file fail to parse. The run exits with status 1, and the message
    // names the file.
    for (int i = 0; i < 5000; ++i) nested += "<div>";
    const std::string deep = html("deep.htm", nested);
    // Side 2 is read on its own thread, and the same file twice is read
    // once: its failure must come through on every path.
    const std::vector<std::vector<std::string>> pairs = {
        {deep, file2}, {file1, deep}, {deep, deep}};
    // The three pairs put the bad file on side 1, on side 2, and on both sides.
    for (const auto& files : pairs) {
        SCOPED_TRACE(files[0] + " " + files[1]);
        expectError(run({files[0], files[1]}), 1, "deep.htm");
    }
}

TEST_F(JoinFiles, OutputFileIsReplacedWholeOrNotAtAll) {
    const std::string out = dir.write("result.htm", "earlier result");
    CliRun r = run({file1, file2, "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // A run with -o prints nothing and writes the same bytes that the same run without -o prints.
    EXPECT_EQ(readFile(out), run({file1, file2}).out);

    // A failed run leaves the earlier output as it was.
    dir.write("result.htm", "earlier result");
    // --side-by-side without common columns is a bad request: status 2, file untouched.
    r = run({file1, file2, "--side-by-side", "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(readFile(out), "earlier result");
    // An output folder that does not exist is a runtime failure (status 1), and the message names
    // the file.
    expectError(run({file1, file2, "-o", dir.file("no/such/folder/out.htm")}), 1, "out.htm");

    // "-o /dev/stdout >> log" adds to the log rather than putting a new file
    // in its place.
    dir.write("stdout", "earlier line\n");
    // The file named stdout is filled first, and the expected out keeps its line in front. So -o
    // /dev/stdout must add to that file, not replace it.
    r = CliRun::of(KORVELIN_CLI, "join", {file1, file2, "-o", "/dev/stdout"}, dir, O_APPEND);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "earlier line\n" + run({file1, file2}).out);
}

TEST_F(JoinCommand, BadRequestsAreOneLineErrors) {
    const std::string file = html("t.htm", "<table><tr><td>x</td></tr></table>");
    // Exactly two files are required, so both one file and three are refused.
    expectError(run({file}), 2, "two files");
    expectError(run({file, file, file}), 2, "two files");
    expectError(run({file, file, "--frobnicate"}), 2, "--frobnicate");
    expectError(run({file, file, "--format", "xml"}), 2, "xml");
    // --append, --side-by-side and --match choose the join and cannot be combined.
    expectError(run({file, file, "--append", "--side-by-side"}), 2, "exclude");
    expectError(run({file, file, "--match", "left", "--append"}), 2, "exclude");
    expectError(run({file, file, "--side-by-side", "--match=full"}), 2, "exclude");
    expectError(run({file, file, "--match", "outer"}), 2,
                "--match is inner, left, full, right, anti-left or anti-right, not 'outer'");
    // An option missing its value is named in the error.
    expectError(run({file, file, "--table1"}), 2, "--table1");
    // Options that do not apply, or come twice, are refused, not ignored.
    expectError(run({file, file, "--common1", "1"}), 2, "--common1 goes with --side-by-side");
    expectError(run({file, file, "--append", "--common2", "1"}), 2, "--common2 goes with");
    expectError(
        run({file, file, "--side-by-side", "--common1", "1", "--common2", "1", "--ignore-case"}), 2,
        "--ignore-case goes with --match");
    expectError(run({file, file, "--table1", "1", "--table1", "1"}), 2, "more than once");
    // -o and --output count as the same option, as do --quiet and -q.
    expectError(run({file, file, "-o", "a.htm", "--output=b.htm"}), 2, "more than once");
    expectError(run({file, file, "--quiet", "-q"}), 2, "more than once");
    // "-o -" is standard output, not a file named "-".
    const CliRun dash = run({file, file, "-o", "-", "--format", "csv"});
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, "x\r\nx\r\n");
    // This path is relative to the test process's working directory.
    EXPECT_FALSE(std::filesystem::exists("-"));
    // One-cell rows and a last row of 20,000 cells: its listing would hold
    // 400 million texts.
    std::string wide = "<table>";
    // r runs from 1 to 19,999, and with the last row that makes 20,000 rows. 20,000 × 20,000 gives
    // 400,000,000 cells. Unlike the "75,000,000" message, these numbers have no separators.
    for (int r = 1; r < 20000; ++r) wide += "<tr><td>r";
    wide += "<tr>";
    for (int c = 0; c < 20000; ++c) wide += "<td>c";
    expectError(run({html("wide.htm", wide + "</table>"), file}), 2,
                "Table 1 has 20000 rows and 20000 columns, 400000000 cells to list");
    // A common column named by its header text must name exactly one.
    const std::string headed = html("headed.htm",
                                    "<table><tr><th>Id</th><th>Id</th><th>Dept</th></tr>"
                                    "<tr><td>1</td><td>2</td><td>D</td></tr></table>");
    // headed.htm has two columns named "Id". So "Nope" finds nothing, and "Id" finds two.
    expectError(run({headed, headed, "--match", "inner", "--common1", "Nope", "--common2", "Dept"}),
                2, "names no column");
    expectError(run({headed, headed, "--match", "inner", "--common1", "Id", "--common2", "Dept"}),
                2, "names 2 columns");
    // Several key columns: as many on each side, each once, and only to match by.
    expectError(run({headed, headed, "--match", "inner", "--common1", "1,3", "--common2", "Dept"}),
                2, "--common1 names 2 columns and --common2 names 1 column");
    // "3" and "Dept" are the same column.
    expectError(
        run({headed, headed, "--match", "inner", "--common1", "3,Dept", "--common2", "1,2"}), 2,
        "--common1 names column 3 twice");
    expectError(run({headed, headed, "--side-by-side", "--common1", "1,3", "--common2", "1,3"}), 2,
                "takes one common column of each table");
    const CliRun byHeader = run({headed, headed, "--side-by-side", "--common1", "Dept", "--common2",
                                 "Dept", "--format", "csv"});
    EXPECT_EQ(byHeader.status, 0) << byHeader.err;
    // Repeated names get " (n)" suffixes counted across both tables. File2's Dept is dropped as
    // the common column.
    EXPECT_EQ(byHeader.out, "Id,Id (2),Dept,Id (3),Id (4)\r\n1,2,D,1,2\r\n");
    // A plain number that is also another column's name could mean either.
    const std::string years = html("years.htm",
                                   "<table><tr><th>Id</th><th>1</th><th>2</th></tr>"
                                   "<tr><td>1</td><td>2</td><td>3</td></tr></table>");
    // The header names "1" and "2" collide with column numbers. The message lists both readings,
    // naming the file by its path.
    expectError(run({years, years, "--match", "inner", "--common1", "2", "--common2", "1"}), 2,
                "--common1 2 could mean two columns of the table of " + years +
                    ": column 2 by its number, or column 3, whose name is \"2\"");
    // The same ambiguity is caught inside a list, even though "Column 1" there is unambiguous.
    expectError(
        run({years, years, "--match", "inner", "--common1", "Column 1,2", "--common2", "Id,3"}), 2,
        "--common1 2 could mean two columns");
    const CliRun byNumber = run({years, years, "--match", "inner", "--common1", "Column 1",
                                 "--common2", "Id", "--format", "csv", "--quiet"});
    EXPECT_EQ(byNumber.status, 0) << byNumber.err;
    // The names from file2 are "1" and "2" again, so they get the " (2)" suffix; its Id key column
    // is dropped.
    EXPECT_EQ(byNumber.out, "Id,1,2,1 (2),2 (2)\r\n1,2,3,2,3\r\n");
    // Without --format, the name -o gives decides the format; a --format the
    // name contradicts is refused.
    const std::string named = dir.file("named.CSV");
    // The extension is matched whatever its case, so .CSV gives CSV.
    EXPECT_EQ(run({file, file, "-o", named}).status, 0);
    EXPECT_EQ(readFile(named), "x\r\nx\r\n");
    ASSERT_EQ(run({file, file, "-o", dir.file("named.xlsx")}).status, 0);
    // "PK" starts every ZIP archive, and an xlsx file is one.
    EXPECT_EQ(readFile(dir.file("named.xlsx")).substr(0, 2), "PK");
    ASSERT_EQ(run({file, file, "-o", dir.file("named.txt")}).status, 0);
    // An extension that names no format gives the HTML default.
    EXPECT_TRUE(readFile(dir.file("named.txt")).starts_with("<"));
    expectError(run({file, file, "--format", "html", "-o", dir.file("other.xlsx")}), 2,
                "--format html contradicts the name");
    // A refused request creates no file at all.
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.xlsx")));
    const CliRun missing = run({file, dir.file("missing.htm")});
    // Only a non-zero status is required here, not a particular one.
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.err.starts_with("korvelin-cli: ")) << missing.err;
    EXPECT_NE(missing.err.find("missing.htm"), std::string::npos) << missing.err;

    // --version is given in place of the subcommand, not after "join".
    const CliRun version = CliRun::of(KORVELIN_CLI, "--version", {}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("korvelin-cli ")) << version.out;
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--side-by-side"), std::string::npos);
    EXPECT_NE(help.out.find("--match"), std::string::npos);
}

}  // namespace
