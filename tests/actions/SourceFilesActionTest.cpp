/*
 * Tests that drive SourceFilesAction::run with two HTML files through FakeHost, which records each
 * host call as a short string in `log`, so a test can check the order of calls, the failures
 * reported and what the RowStore holds afterwards. In a full run, file 1 is loaded, both lists are
 * cleared, side 1's tables are listed and the first is selected, then file 2 is loaded and listed
 * the same way, and finally page 2 is shown and page 1 hidden. The processPendingEvents hook lets
 * a test call back into the action while a long load waits.
 */
#include "actions/SourceFilesAction.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/TestFiles.h"

using korvelin::RowStore;
using korvelin::SourceFilesAction;
using korvelin::TableLoadProgress;
using korvelin::test::TempDir;

namespace {

// Stands in for the two wizard pages; logs every call in order.
class FakeHost : public SourceFilesAction::Host {
public:
    // Sides are numbered 1 and 2, so each per-side array is indexed by side - 1; clearing also
    // drops the selection back to -1.
    void clearTableList(int side) override {
        log.push_back("clear " + std::to_string(side));
        lists[side - 1].clear();
        entries[side - 1].clear();
        selected[side - 1] = -1;
    }
    // The log and `lists` hold the name from RowStore::tableName, and `entries` keeps the shown
    // text, so tests can check the "(rows × columns)" wording separately.
    void addTableListEntry(int side, int table, const std::string& entry) override {
        const std::string name = RowStore::tableName(table);
        log.push_back("add " + std::to_string(side) + " " + name);
        lists[side - 1].push_back(name);
        entries[side - 1].push_back(entry);
    }
    int tableListCount(int side) const override { return static_cast<int>(lists[side - 1].size()); }
    // Row list items are numbered from 1 in the store, hence index + 1. Reading the store here
    // captures what it held when the selection was made, which shows whether a side was filled
    // before the next file was taken.
    void selectTableListEntry(int side, int index) override {
        log.push_back("select " + std::to_string(side) + " " + std::to_string(index));
        selected[side - 1] = index;
        // The page lists the chosen table at once, reading the store.
        listedRows[side - 1] = store.side(side).rows.item(index + 1).text();
    }
    RowStore& rowStore() override { return store; }
    void showJoinOptionsPage() override { log.push_back("show 2"); }
    void hideSourceFilesPage() override { log.push_back("hide 1"); }
    // Each wait pass is counted, and `duringEvents`, when set, runs inside it, as a nested button
    // press would.
    void processPendingEvents() override {
        ++eventPasses;
        if (duringEvents) duringEvents();
    }
    // Only the step goes into the log; the description and tag are kept in `reports` for exact
    // checks.
    void reportFailure(const std::string& description, const std::string& tag, int step) override {
        log.push_back("report " + std::to_string(step));
        reports.push_back({description, tag, step});
    }
    // The path is recorded only on the loading notice, one per file read.
    void loadingChanged(const TableLoadProgress& progress) override {
        log.push_back(std::string(progress.loading ? "loading " : "loaded ") +
                      std::to_string(progress.file));
        if (progress.loading) loadingPaths.push_back(progress.path);
    }

    struct Report {
        std::string description;
        std::string tag;
        int step;
    };
    RowStore store;
    std::vector<std::string> lists[2];
    std::vector<std::string> entries[2];
    int selected[2] = {-1, -1};
    std::string listedRows[2];
    std::vector<std::string> log;
    std::vector<Report> reports;
    std::vector<std::string> loadingPaths;
    int eventPasses = 0;
    std::function<void()> duringEvents;
};

// One table of three rows of two cells gives six cells per side. Cell keys count rows from 1 and
// columns from 0, so "Table 1_Row 3_1" is "f".
const char* kThreeByTwo =
    "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr><tr><td>e</td><td>f</td></"
    "tr></table>";

bool contains(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Gives log.size() when the entry is absent, since std::find then returns end().
std::size_t indexOf(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

}  // namespace

// The first run fixes the log size and fills six cells per side. Each later call has an empty,
// folder, missing or hidden path, and none of them adds a log entry or report or alters either
// side.
TEST(SourceFilesActionPaths, EmptyOrMissingPathEndsSilentlyAndChangesNothing) {
    TempDir dir;
    const auto good = dir.write("good.htm", kThreeByTwo);
    FakeHost host;
    SourceFilesAction reader(host);
    reader.run(good, good);
    const auto before = host.log.size();
    ASSERT_EQ(host.store.mDicColumns1.size(), 6u);

    reader.run("", good);
    reader.run(good, "");
    reader.run(good, dir.path());  // a folder counts as missing
    reader.run(good, dir.file("missing.htm"));
    reader.run(dir.write(".hidden.htm", kThreeByTwo), good);  // so does a hidden file
    EXPECT_EQ(host.log.size(), before);
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(host.store.mDicColumns1.size(), 6u);
    EXPECT_EQ(host.store.mDicColumns2.size(), 6u);
}

// The length 8 keeps the NUL and "name" in the string. That path is reported once at step 106,
// before any loading notice is logged.
TEST(SourceFilesActionPaths, ABadFileNameIsReportedAndEndsTheRun) {
    TempDir dir;
    const auto good = dir.write("good.htm", kThreeByTwo);
    FakeHost host;
    SourceFilesAction reader(host);
    // Passing the length explicitly keeps the embedded NUL and the characters after it in the
    // path.
    reader.run(good, std::string("bad\0name", 8));
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].step, 106);
    EXPECT_EQ(host.reports[0].tag, "in Tessaline11/7/2013.Form1.chkNext_Click ");
    EXPECT_EQ(host.log.size(), 1u);  // nothing but the report
}

// The second file's first table is empty and is not listed, yet table numbering still counts it,
// so side 2 lists "Table 2". Its th row is row 1, so "x" sits at Row 2.
TEST(SourceFilesActionRun, TwoFilesFillBothSidesInOrder) {
    TempDir dir;
    const auto one = dir.write("one.htm", kThreeByTwo);
    const auto two = dir.write(
        "two.htm", "<table></table><table><tr><th>h</th></tr><tr><td>x</td></tr></table>");
    FakeHost host;
    SourceFilesAction reader(host);
    reader.run(one, two);
    const std::vector<std::string> expected = {
        "loading 1", "loaded 1", "clear 1",       "clear 2",    "add 1 Table 1", "select 1 0",
        "loading 2", "loaded 2", "add 2 Table 2", "select 2 0", "show 2",        "hide 1"};
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(host.loadingPaths, (std::vector<std::string>{one, two}));
    EXPECT_TRUE(host.reports.empty());
    // Three rows of two columns: the row list text for 3 rows and a column count of 2.
    EXPECT_EQ(host.store.mColRows1.item(1), RowStore::rowListText(3));
    EXPECT_EQ(host.store.mColColumnsCount1.item(1), 2);
    EXPECT_EQ(host.store.mDicColumns1.size(), 6u);
    EXPECT_EQ(host.store.mDicColumns1.lookup("Table 1_Row 3_1"), "f");
    EXPECT_EQ(host.store.mColColumnsCount2.item(1), 1);
    EXPECT_EQ(host.store.mDicColumns2.lookup("Table 2_Row 2_0"), "x");
    // Side 1 was listed from a filled store before file #2 was taken.
    EXPECT_EQ(host.listedRows[0], RowStore::rowListText(3));
    EXPECT_FALSE(reader.running());
    EXPECT_FALSE(reader.progress().loading);
}

// Running twice leaves one row list, one column count and six cells per side, so each run replaces
// a side's contents rather than adding to them.
TEST(SourceFilesActionRun, SameFileTwiceFillsBothSidesAlikeAndNothingAccumulates) {
    TempDir dir;
    const auto one = dir.write("one.htm", kThreeByTwo);
    FakeHost host;
    SourceFilesAction reader(host);
    reader.run(one, one);
    reader.run(one, one);
    for (int side : {1, 2}) {
        const auto s = host.store.side(side);
        EXPECT_EQ(s.rows.count(), 1);
        EXPECT_EQ(s.columnCounts.count(), 1);
        EXPECT_EQ(s.cells.size(), 6u);
        EXPECT_EQ(s.cells.lookup("Table 1_Row 1_0"), "a");
        EXPECT_EQ(host.lists[side - 1], std::vector<std::string>{"Table 1"});
        EXPECT_EQ(host.entries[side - 1],
                  std::vector<std::string>{"Table 1 (3 rows \u00D7 2 columns)"});
        EXPECT_EQ(host.selected[side - 1], 0);
    }
}

// A table holding only a caption lists nothing, so side 1 selects nothing and keeps no rows, while
// page 2 still opens without a report.
TEST(SourceFilesActionRun, SideWithoutTablesSelectsNothingButPageTwoOpens) {
    TempDir dir;
    const auto one = dir.write("one.htm", "<table><caption>no rows</caption></table>");
    const auto two = dir.write("two.htm", kThreeByTwo);
    FakeHost host;
    SourceFilesAction reader(host);
    reader.run(one, two);
    EXPECT_FALSE(contains(host.log, "select 1 0"));
    EXPECT_TRUE(contains(host.log, "select 2 0"));
    EXPECT_TRUE(contains(host.log, "show 2"));
    EXPECT_TRUE(host.store.mColRows1.empty());
    EXPECT_TRUE(host.reports.empty());
}

// Five thousand nested divs make the file fail to parse. As file 1 it is reported at step 130 with
// its name in the description, leaves side 1 empty, and side 2 still fills; as file 2 it is
// reported at step 168 instead.
TEST(SourceFilesActionFailures, UnparsableFileGivesNoTablesAndReportsItsCause) {
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<div>";
    const auto one = dir.write("deep.htm", deep);
    const auto two = dir.write("two.htm", kThreeByTwo);
    FakeHost host;
    SourceFilesAction reader(host);
    reader.run(one, two);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].step, 130);
    EXPECT_NE(host.reports[0].description.find("deep.htm"), std::string::npos);
    EXPECT_TRUE(host.store.mColRows1.empty());
    EXPECT_EQ(host.store.mDicColumns2.size(), 6u);
    EXPECT_TRUE(contains(host.log, "show 2"));

    FakeHost second;
    SourceFilesAction reader2(second);
    reader2.run(two, one);
    ASSERT_EQ(second.reports.size(), 1u);
    EXPECT_EQ(second.reports[0].step, 168);
    EXPECT_TRUE(second.store.mColRows2.empty());
    EXPECT_EQ(second.store.mDicColumns1.size(), 6u);
}

// An exception from showJoinOptionsPage is reported with its message at step 200, and the run
// still goes on to hide page 1.
TEST(SourceFilesActionFailures, AFailingHostStepIsReportedAndTheRunGoesOn) {
    TempDir dir;
    const auto one = dir.write("one.htm", kThreeByTwo);
    struct Throwing : FakeHost {
        void showJoinOptionsPage() override { throw std::runtime_error("cannot show"); }
    } host;
    SourceFilesAction reader(host);
    reader.run(one, one);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].description, "cannot show");
    EXPECT_EQ(host.reports[0].step, 200);
    EXPECT_EQ(host.log.back(), "hide 1");
}

// Thirty thousand one-row tables keep the load busy while events are pumped. The nested run()
// calls come while the action is running, and the single "clear 1" and the 30000 rows on side 1
// show they changed nothing.
TEST(SourceFilesActionRun, ASecondPressDuringTheWaitDoesNothing) {
    TempDir dir;
    std::string big;
    for (int i = 0; i < 30000; ++i) big += "<table><tr><td>cell</td><td>more</td></tr></table>";
    const auto one = dir.write("one.htm", big);
    const auto two = dir.write("two.htm", kThreeByTwo);
    FakeHost host;
    SourceFilesAction reader(host);
    int nested = 0;
    host.duringEvents = [&] {
        if (reader.running()) {
            ++nested;
            reader.run(two, two);
        }
    };
    reader.run(one, two);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "clear 1"), 1);
    EXPECT_EQ(host.store.mColRows1.count(), 30000);
    EXPECT_EQ(host.store.mDicColumns2.size(), 6u);
    // The big file takes long enough to parse for the wait to let events in.
    EXPECT_GT(nested, 0);
}
