/*
 * Drives StartJoiningAction::run from the button press through to the host, with TEMP pointed at a
 * fresh temporary folder so every file the action touches is under test control. RecordingHost
 * logs each host call as a string in call order, so a test checks both which pages were asked for
 * and in what sequence. A successful run writes the joined document to tmp.htm in a per-user
 * folder under TEMP, hands it over, makes it current, switches pages and removes the file. A
 * refusal writes nothing, and a failure is reported with its step while the earlier result stays;
 * injected file access from standardFileAccess breaks the write or the read-back on its own.
 */
#include "actions/StartJoiningAction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "join/JoinedDocument.h"
#include "platform/Files.h"
#include "support/TestFiles.h"

namespace korvelin {
namespace {

using test::fillView;
using test::join;
using test::kAppend;
using test::namedCells;
using test::sideBySide;

// Everything the action asks of the pages, in order.
class RecordingHost : public StartJoiningAction::Host {
public:
    void showMessage(const std::string& text, int style, const std::string& title) override {
        // Folds text, style and title into one event string so a message test compares all three
        // at once; the title checks below rely on this '|' layout.
        events.push_back("message:" + text + "|" + std::to_string(style) + "|" + title);
    }
    void showErrorReport(const std::string& description, const std::string& tag,
                         int step) override {
        // The event keeps only the step so order checks stay short; the full report goes to
        // reports for the detail checks.
        events.push_back("report:" + std::to_string(step));
        reports.push_back({description, tag, step});
    }
    void receiveResult(std::string text) override {
        events.emplace_back("received");
        // Kept apart from current so a test can tell a result that arrived from one that was made
        // current.
        received = std::move(text);
    }
    void makeResultCurrent() override {
        events.emplace_back("current");
        // The failure tests preset both received and current to see that neither moves.
        current = received;
    }
    void showPreviewPage() override { events.emplace_back("showPreview"); }
    void hideOptionsPage() override { events.emplace_back("hideOptions"); }

    struct Report {
        std::string description, tag;
        int step;
    };
    std::vector<std::string> events;
    std::vector<Report> reports;
    std::string received, current;
};

class StartJoiningPress : public ::testing::Test {
protected:
    void SetUp() override {
        fillView(v1, 2, namedCells('A', 2, 2));
        fillView(v2, 3, namedCells('B', 3, 3));
    }
    std::string privateFolder() const {
        // The private folder: "korvelin-" followed by the user id, inside whatever TEMP names.
        return temp.path() + "/korvelin-" + std::to_string(::getuid());
    }
    std::string tmpHtm() const { return privateFolder() + "/tmp.htm"; }

    test::TempDir temp;
    // Declared after temp, so TEMP is set once the folder exists and is restored before the folder
    // is removed.
    test::ScopedEnv env{"TEMP", temp.path().c_str()};
    ListViewData v1, v2;
    RecordingHost host;
};

TEST_F(StartJoiningPress, HandsTheDocumentOverAndLeavesNoFileBehind) {
    // A TEMP value ending in a separator still names the same folder.
    test::ScopedEnv slash("TEMP", (temp.path() + "/").c_str());
    // A stale tmp.htm must be overwritten and then removed, never taken as the result; the check
    // against test::join below shows it was not.
    ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
    ASSERT_TRUE(Files::writeText(tmpHtm(), "stale document").ok());

    EXPECT_EQ(StartJoiningAction::run(v1, v2, sideBySide(1, 2), host),
              StartJoiningAction::Outcome::HandedOver);
    // The text arrives and becomes current before the preview shows and the options page hides.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"received", "current", "showPreview", "hideOptions"}));
    EXPECT_EQ(host.received, join(v1, v2, sideBySide(1, 2)));
    EXPECT_EQ(host.current, host.received);
    EXPECT_FALSE(Files::exists(tmpHtm()));
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(StartJoiningPress, NonAsciiTextSurvivesTheRoundTrip) {
    // Greek letters, an em dash, a diaeresis and an emoji put two-, three- and four-byte UTF-8
    // sequences through the write and the read-back.
    fillView(v1, 1, {{"Ωμέγα — naïve 😀"}});
    ASSERT_EQ(StartJoiningAction::run(v1, v2, kAppend, host),
              StartJoiningAction::Outcome::HandedOver);
    EXPECT_NE(host.current.find("<td>Ωμέγα — naïve 😀</td>"), std::string::npos);
}

TEST_F(StartJoiningPress, AMissingCommonColumnShowsItsMessageOnly) {
    // Every message ends with style 48 and the title Korvelin in the host's '|' layout.
    const std::string title = "|48|Korvelin";
    // With both columns unset only file #1's message appears; each run shows one message.
    EXPECT_EQ(StartJoiningAction::run(v1, v2, sideBySide(-1, -1), host),
              StartJoiningAction::Outcome::MissingCommon1);
    EXPECT_EQ(StartJoiningAction::run(v1, v2, sideBySide(-1, 0), host),
              StartJoiningAction::Outcome::MissingCommon1);
    // File #2 gets its own message only once file #1's column is set.
    EXPECT_EQ(StartJoiningAction::run(v1, v2, sideBySide(0, -1), host),
              StartJoiningAction::Outcome::MissingCommon2);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{
                  "message:You must select first common columns for file #1." + title,
                  "message:You must select first common columns for file #1." + title,
                  "message:You must select first common columns for file #2." + title}));
    // A failed check creates not even the private folder.
    EXPECT_EQ(::access(privateFolder().c_str(), F_OK), -1) << "nothing may be written";

    // The match needs both columns in the same order.
    host.events.clear();
    // Match mode is checked the same way whatever its key join mode.
    EXPECT_EQ(StartJoiningAction::run(v1, v2, {JoinOption::Match, -1, 0, KeyJoinMode::Full}, host),
              StartJoiningAction::Outcome::MissingCommon1);
    EXPECT_EQ(StartJoiningAction::run(v1, v2, {JoinOption::Match, 0, -1, KeyJoinMode::Left}, host),
              StartJoiningAction::Outcome::MissingCommon2);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{
                  "message:You must select first common columns for file #1." + title,
                  "message:You must select first common columns for file #2." + title}));
    EXPECT_EQ(::access(privateFolder().c_str(), F_OK), -1) << "nothing may be written";

    // Appending makes no check.
    EXPECT_EQ(StartJoiningAction::run(v1, v2, {JoinOption::Append, -1, -1}, host),
              StartJoiningAction::Outcome::HandedOver);
}

// 5,000 rows of one key on each side would match into 25 million rows.
TEST_F(StartJoiningPress, AMatchPastTheCellLimitIsAWarningAndNothingIsBuilt) {
    test::Rows same(5000, {"key", "x"});
    fillView(v1, 2, same);
    fillView(v2, 2, same);
    EXPECT_EQ(StartJoiningAction::run(v1, v2, {JoinOption::Match, 0, 0, KeyJoinMode::Inner}, host),
              StartJoiningAction::Outcome::Refused);
    // The warning is the only host call: no result and no page change.
    ASSERT_EQ(host.events.size(), 1u);
    // Every row on each side has key "key", so all rows match: 5,000 × 5,000 = 25 million rows,
    // each with v1's two columns plus v2's one non-key column, giving 75 million cells.
    EXPECT_NE(host.events[0].find("75,000,000 cells"), std::string::npos) << host.events[0];
    EXPECT_TRUE(host.events[0].ends_with("|48|Korvelin")) << host.events[0];
    EXPECT_EQ(::access(privateFolder().c_str(), F_OK), -1) << "nothing may be written";
}

// Few cells, many bytes: 300 rows of one megabyte each (held once, as a
// spanned cell's text is) would make a 300 MB document, past what the
// preview can hold; whichever join, it is refused with its size before
// anything is built.
TEST_F(StartJoiningPress, AResultOfTooManyBytesIsAWarningAndNothingIsBuilt) {
    // One mebibyte (1 << 20 bytes) of text, repeated in each of v1's 300 rows.
    const std::string megabyte(1 << 20, 'm');
    test::Rows rows(300, {"key", megabyte});
    fillView(v1, 2, rows);
    fillView(v2, 2, {{"key", "x"}});
    for (const JoinChoices& choices :
         {JoinChoices{JoinOption::Append, -1, -1}, JoinChoices{JoinOption::SideBySide, 0, 0},
          JoinChoices{JoinOption::Match, 0, 0, KeyJoinMode::Inner}}) {
        // Cleared per join so the single-event check sees only this run.
        host.events.clear();
        EXPECT_EQ(StartJoiningAction::run(v1, v2, choices, host),
                  StartJoiningAction::Outcome::Refused);
        ASSERT_EQ(host.events.size(), 1u);
        // All three joins must quote the same 301 MB against the 256 MB bound, so the estimate is
        // the same however rows are combined.
        EXPECT_NE(host.events[0].find("would take 301 MB as a document; at most 256 MB"),
                  std::string::npos)
            << host.events[0];
        EXPECT_EQ(::access(privateFolder().c_str(), F_OK), -1) << "nothing may be written";
    }
}

TEST_F(StartJoiningPress, AMatchIsHandedOverAsItsRows) {
    fillView(v1, 2, {{"k1", "a"}, {"k2", "b"}});
    fillView(v2, 2, {{"x", "k2"}, {"y", "k3"}});
    // Full keeps unmatched keys from both sides: k1 is only in v1, and k3 only in v2, whose key is
    // its second column.
    const JoinChoices full{JoinOption::Match, 0, 1, KeyJoinMode::Full};
    ASSERT_EQ(StartJoiningAction::run(v1, v2, full, host), StartJoiningAction::Outcome::HandedOver);
    // Rows are v1's columns, then v2's non-key column; a missing side is filled with kFill, and k2
    // pairs b with x.
    EXPECT_EQ(test::bodyRows(host.current),
              (test::Rows{{"k1", "a", test::kFill}, {"k2", "b", "x"}, {"k3", test::kFill, "y"}}));
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(StartJoiningPress, AFailedWriteIsReportedAndNothingIsShown) {
    // A folder where the file should be: the write fails even for root.
    ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
    // A directory named tmp.htm makes opening the file for writing fail whatever the permissions.
    ASSERT_EQ(::mkdir(tmpHtm().c_str(), 0700), 0);
    EXPECT_EQ(StartJoiningAction::run(v1, v2, kAppend, host),
              StartJoiningAction::Outcome::NotHandedOver);
    ASSERT_EQ(host.reports.size(), 1u);
    // A failed write is reported at step 214 under the button's tag, with the path in the
    // description.
    EXPECT_EQ(host.reports[0].step, 214);
    EXPECT_EQ(host.reports[0].tag, "in Tessaline11/7/2013.Form2.PushButton6_Click ");
    EXPECT_NE(host.reports[0].description.find("tmp.htm"), std::string::npos);
    // The report is the only host call: nothing received and no page change.
    EXPECT_EQ(host.events, (std::vector<std::string>{"report:214"}));
}

TEST_F(StartJoiningPress, AMissingTemporaryFolderIsReportedAtItsStep) {
    test::ScopedEnv missing("TEMP", (temp.path() + "/no/such/folder").c_str());
    EXPECT_EQ(StartJoiningAction::run(v1, v2, kAppend, host),
              StartJoiningAction::Outcome::NotHandedOver);
    ASSERT_GE(host.reports.size(), 1u);
    // The missing folder is reported first at step 110; the run goes on, and the write that
    // follows fails too and reports 214.
    EXPECT_EQ(host.reports[0].step, 110);
    EXPECT_EQ(host.reports.back().step, 214);
    EXPECT_TRUE(host.received.empty());
}

TEST_F(StartJoiningPress, APartialWriteIsNeverHandedOn) {
    auto files = StartJoiningAction::standardFileAccess();
    // Leaves half the document on disk and reports no space, like a write cut short by a full
    // disk.
    files.write = [](const std::string& path, std::string_view text) -> Status {
        (void)Files::writeText(path, text.substr(0, text.size() / 2));
        return Error{"No space left on device: " + path};
    };
    host.received = host.current = "earlier result";
    EXPECT_EQ(StartJoiningAction::run(v1, v2, kAppend, host, files),
              StartJoiningAction::Outcome::NotHandedOver);
    // Only the write failure is reported, and nothing reaches the host as a result.
    EXPECT_EQ(host.events, (std::vector<std::string>{"report:214"}));
    EXPECT_EQ(host.current, "earlier result");
    // The partial file is removed even though the injected write left it behind.
    EXPECT_FALSE(Files::exists(tmpHtm()));
}

TEST_F(StartJoiningPress, AFailedReadBackKeepsTheEarlierResult) {
    auto files = StartJoiningAction::standardFileAccess();
    files.read = [](const std::string& path) -> Result<std::string> {
        // Every read-back fails, while the write before it succeeds through the standard access.
        return Error{"Input/output error: " + path};
    };
    host.received = host.current = "earlier result";
    EXPECT_EQ(StartJoiningAction::run(v1, v2, kAppend, host, files),
              StartJoiningAction::Outcome::NotHandedOver);
    // The read-back failure alone is reported, at 218, and the written file is still removed.
    EXPECT_EQ(host.events, (std::vector<std::string>{"report:218"}));
    EXPECT_EQ(host.current, "earlier result");
    EXPECT_FALSE(Files::exists(tmpHtm()));
}

}  // namespace
}  // namespace korvelin
