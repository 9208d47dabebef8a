// The join and korvelin-cli join against real write faults: a full disk and a
// read-only or missing temporary folder under "Start Joining", and a full,
// read-only or wrong output target for -o. Each is reported, nothing earlier
// is replaced by a broken result, and no temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "join/JoinEngine.h"
#include "join/ListedTables.h"
#include "platform/Files.h"
#include "support/ScratchMount.h"
#include "support/TestFiles.h"

namespace korvelin {
namespace {

using test::fillView;
using test::namedCells;

constexpr std::size_t kTinyDisk = 64 * 1024;

std::string rows(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "<tr><td>a" + std::to_string(i) + "</td><td>some text in the row</td></tr>";
    }
    return text;
}

class PagesHost : public JoinEngine::Host {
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
    void setText3(std::string text) override { text3 = std::move(text); }
    void copyText3ToText2() override { text2 = text3; }
    void showPreviewPage() override { previewShown = true; }
    void hideOptionsPage() override { optionsHidden = true; }

    std::vector<std::string> messages;
    std::vector<Report> reports;
    std::string text3 = "earlier result", text2 = "earlier result";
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
    void expectReportedAndKept(JoinEngine::Outcome outcome, int step, const std::string& words) {
        EXPECT_EQ(outcome, JoinEngine::Outcome::NotHandedOver);
        ASSERT_FALSE(host.reports.empty());
        EXPECT_EQ(host.reports.front().step, step);
        EXPECT_NE(host.reports.front().description.find(words), std::string::npos)
            << host.reports.front().description;
        EXPECT_FALSE(host.previewShown);
        EXPECT_FALSE(host.optionsHidden);
        EXPECT_EQ(host.text2, "earlier result");
        EXPECT_EQ(host.text3, "earlier result");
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
    expectReportedAndKept(JoinEngine::start(v1, v2, append, host), 110,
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
    expectReportedAndKept(JoinEngine::start(v1, v2, append, host), 214, "No space left on device");
    ASSERT_EQ(host.reports.size(), 1u);
    // The half-written document is gone, and the disk has room again.
    const std::string folder = disk.path() + "/korvelin-" + std::to_string(::getuid());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // A join that fits goes through on the same disk.
    ListViewData small1, small2;
    fillView(small1, 1, namedCells('a', 2, 1));
    fillView(small2, 1, namedCells('b', 2, 1));
    PagesHost fine;
    EXPECT_EQ(JoinEngine::start(small1, small2, append, fine), JoinEngine::Outcome::HandedOver);
    EXPECT_TRUE(fine.reports.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(WriteFaultJoin, TempOnAReadOnlyDisk) {
    test::ScratchMount disk(dir.file("ro"), kTinyDisk);
    if (!disk.ok() || !disk.makeReadOnly()) GTEST_SKIP() << disk.why();
    test::ScopedEnv temp("TEMP", disk.path().c_str());
    expectReportedAndKept(JoinEngine::start(v1, v2, append, host), 110, "Read-only file system");
}

// korvelin-cli join with -o.
class WriteFaultJoinCommand : public ::testing::Test {
protected:
    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    Outcome join(const std::string& output, bool toStdoutFile = false) {
        const std::string outPath = toStdoutFile ? output : dir.file("stdout");
        const std::string errPath = dir.file("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<const char*> argv{KORVELIN_CLI, "join", file1.c_str(), file2.c_str()};
            if (!toStdoutFile) {
                argv.push_back("-o");
                argv.push_back(output.c_str());
            }
            argv.push_back(nullptr);
            ::execv(KORVELIN_CLI, const_cast<char**>(argv.data()));
            ::_exit(127);
        }
        Outcome result;
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        if (!toStdoutFile) result.out = test::readFile(outPath);
        result.err = test::readFile(errPath);
        return result;
    }
    void expectFailure(const Outcome& r, const std::string& words) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("korvelin-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
    }

    test::TempDir dir;
    // About 150 KB of document: more than the tiny disk holds.
    const std::string file1 = dir.write("one.htm", "<table>" + rows(3000) + "</table>");
    const std::string file2 = dir.write("two.htm", "<table><tr><td>b</td></tr></table>");
};

TEST_F(WriteFaultJoinCommand, AFullDiskKeepsTheOldOutput) {
    test::ScratchMount disk(dir.file("disk"), kTinyDisk);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string out = disk.path() + "/result.htm";
    ASSERT_TRUE(Files::writeText(out, "the result of yesterday").ok());
    expectFailure(join(out), "No space left on device: " + out);
    EXPECT_EQ(test::readFile(out), "the result of yesterday");
    EXPECT_EQ(
        std::vector<std::filesystem::path>(std::filesystem::directory_iterator(disk.path()), {}),
        std::vector<std::filesystem::path>{out});

    // Standard output on a full device.
    expectFailure(join("/dev/full", true), "No space left on device");
}

TEST_F(WriteFaultJoinCommand, AReadOnlyFolderOrAFolderAsTarget) {
    const std::string folder = dir.file("result.htm");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    expectFailure(join(folder), "Is a directory: " + folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    test::ScratchMount disk(dir.file("ro"), kTinyDisk);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string kept = disk.path() + "/kept.htm";
    ASSERT_TRUE(Files::writeText(kept, "kept").ok());
    if (!disk.makeReadOnly()) GTEST_SKIP() << disk.why();
    expectFailure(join(kept), "Read-only file system: " + kept);
    EXPECT_EQ(test::readFile(kept), "kept");
}

}  // namespace
}  // namespace korvelin
