// "Start Joining" against real write faults: a full disk and a read-only or
// missing temporary folder. Each is reported, the earlier result stays, and
// no temporary file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/StartJoiningAction.h"
#include "join/ListedTables.h"
#include "platform/Files.h"
#include "support/ScratchMount.h"
#include "support/TestFiles.h"

namespace korvelin {
namespace {

using test::fillView;
using test::namedCells;

constexpr std::size_t kTinyDisk = 64 * 1024;

class PagesHost : public StartJoiningAction::Host {
public:
    struct Report {
        std::string description;
        int step;
    };
    void showMessage(const std::string& text, int, const std::string&) override {
        messages.push_back(text);
    }
    void showErrorReport(const std::string& description, const std::string&, int step) override {
        reports.push_back({description, step});
    }
    void receiveResult(std::string text) override { received = std::move(text); }
    void makeResultCurrent() override { current = received; }
    void showPreviewPage() override { previewShown = true; }
    void hideOptionsPage() override { optionsHidden = true; }

    std::vector<std::string> messages;
    std::vector<Report> reports;
    std::string received = "earlier result", current = "earlier result";
    bool previewShown = false, optionsHidden = false;
};

class WriteFaultJoin : public ::testing::Test {
protected:
    void SetUp() override {
        // Large enough that its document cannot fit on the tiny disk.
        fillView(v1, 4, namedCells('A', 800, 4));
        fillView(v2, 4, namedCells('B', 800, 4));
    }
    // The join stays on the options page, keeps the earlier result and says
    // why, at `step`, in words that contain `words`.
    void expectReportedAndKept(StartJoiningAction::Outcome outcome, int step,
                               const std::string& words) {
        EXPECT_EQ(outcome, StartJoiningAction::Outcome::NotHandedOver);
        ASSERT_FALSE(host.reports.empty());
        EXPECT_EQ(host.reports.front().step, step);
        EXPECT_NE(host.reports.front().description.find(words), std::string::npos)
            << host.reports.front().description;
        EXPECT_FALSE(host.previewShown);
        EXPECT_FALSE(host.optionsHidden);
        EXPECT_EQ(host.current, "earlier result");
        EXPECT_EQ(host.received, "earlier result");
        EXPECT_TRUE(host.messages.empty());
    }

    test::TempDir dir;
    ListViewData v1, v2;
    PagesHost host;
    const JoinChoices append{JoinOption::Append, -1, -1};
};

TEST_F(WriteFaultJoin, TempNamingAMissingFolder) {
    const std::string missing = dir.file("gone/temp");
    test::ScopedEnv temp("TEMP", missing.c_str());
    expectReportedAndKept(StartJoiningAction::run(v1, v2, append, host), 110,
                          "No such file or directory: " + missing);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "the folder must not be made up";
    // The write that follows reports the same cause, not a nameless path.
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[1].step, 214);
    EXPECT_EQ(host.reports[1].description, host.reports[0].description);
}

TEST_F(WriteFaultJoin, TempOnAFullDisk) {
    test::ScratchMount disk(dir.file("disk"), kTinyDisk);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    test::ScopedEnv temp("TEMP", disk.path().c_str());
    expectReportedAndKept(StartJoiningAction::run(v1, v2, append, host), 214,
                          "No space left on device");
    ASSERT_EQ(host.reports.size(), 1u);
    // The half-written document is gone, and the disk has room again.
    const std::string folder = disk.path() + "/korvelin-" + std::to_string(::getuid());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // A join that fits goes through on the same disk.
    ListViewData small1, small2;
    fillView(small1, 1, namedCells('a', 2, 1));
    fillView(small2, 1, namedCells('b', 2, 1));
    PagesHost fine;
    EXPECT_EQ(StartJoiningAction::run(small1, small2, append, fine),
              StartJoiningAction::Outcome::HandedOver);
    EXPECT_TRUE(fine.reports.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(WriteFaultJoin, TempOnAReadOnlyDisk) {
    test::ScratchMount disk(dir.file("ro"), kTinyDisk);
    if (!disk.ok() || !disk.makeReadOnly()) GTEST_SKIP() << disk.why();
    test::ScopedEnv temp("TEMP", disk.path().c_str());
    expectReportedAndKept(StartJoiningAction::run(v1, v2, append, host), 110,
                          "Read-only file system");
}

}  // namespace
}  // namespace korvelin
