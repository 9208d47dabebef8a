// korvelin-cli join against real write faults: a full, read-only or wrong
// output target for -o. Each is reported, nothing earlier is replaced by a
// broken result, and no temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/Sanitizers.h"
#include "support/ScratchMount.h"
#include "support/TestFiles.h"

namespace korvelin {
namespace {

constexpr std::size_t kTinyDisk = 64 * 1024;

std::string rows(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "<tr><td>a" + std::to_string(i) + "</td><td>some text in the row</td></tr>";
    }
    return text;
}

// korvelin-cli join with -o.
class WriteFaultJoinCommand : public ::testing::Test {
protected:
    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    // `extra` goes after the files; `inChild` runs in the child before the
    // program starts (limits, environment).
    Outcome join(const std::string& output, bool toStdoutFile = false,
                 const std::vector<std::string>& extra = {},
                 const std::function<void()>& inChild = {}) {
        const std::string outPath = toStdoutFile ? output : dir.file("stdout");
        const std::string errPath = dir.file("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (inChild) inChild();
            std::vector<const char*> argv{KORVELIN_CLI, "join", file1.c_str(), file2.c_str()};
            for (const std::string& arg : extra) argv.push_back(arg.c_str());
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

    // A workbook: the spreadsheet library's own report lines belong in the
    // one message, not on the standard error before it.
    const std::string book = disk.path() + "/result.xlsx";
    ASSERT_TRUE(Files::writeText(book, "the book of yesterday").ok());
    ASSERT_TRUE(Files::writeText(disk.path() + "/filler", std::string(40 * 1024, 'f')).ok());
    expectFailure(join(book, false, {"--format", "xlsx"}), "No space left on device");
    EXPECT_EQ(test::readFile(book), "the book of yesterday");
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

// The spreadsheet library writes the sheet through temporary files and does
// not check those writes: a workbook cut short there is caught when it is
// read back, and the old output stays.
TEST_F(WriteFaultJoinCommand, AWorkbookCutShortInTheLibrarysTemporaryFilesKeepsTheOldOutput) {
    const std::string out = dir.file("result.xlsx");
    const std::vector<std::string> workbook{"--format", "xlsx"};
    test::ScratchMount disk(dir.file("temp"), kTinyDisk);
    if (disk.ok()) {
        ASSERT_TRUE(Files::writeText(out, "the workbook of yesterday").ok());
        const std::string temp = disk.path();
        expectFailure(join(out, false, workbook, [&] { ::setenv("TEMP", temp.c_str(), 1); }),
                      "cut short");
        EXPECT_EQ(test::readFile(out), "the workbook of yesterday");
    }
    // A file size limit with its signal ignored, as a shell's ulimit -f sets it.
    ASSERT_TRUE(Files::writeText(out, "the workbook of yesterday").ok());
    expectFailure(join(out, false, workbook,
                       [] {
                           std::signal(SIGXFSZ, SIG_IGN);
                           const rlimit limit{64 * 1024, 64 * 1024};
                           ::setrlimit(RLIMIT_FSIZE, &limit);
                       }),
                  "cut short");
    EXPECT_EQ(test::readFile(out), "the workbook of yesterday");
    // Unlimited, the same join is written whole.
    const Outcome whole = join(out, false, workbook);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(test::readFile(out).substr(0, 2), "PK");
}

// A result far larger than the memory allowed is written into its file as it
// is made: 1,000 matches of a 150 KB row, 150 MB of HTML, under a 96 MB
// limit on the program's data.
TEST_F(WriteFaultJoinCommand, AResultLargerThanMemoryIsWrittenAsItIsMade) {
#ifdef KORVELIN_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer's own mappings count against a data limit";
#else
    const std::string one = dir.write(
        "long.htm", "<table><tr><td>k</td><td>" + std::string(150'000, 'L') + "</td></tr></table>");
    std::string many = "<table>";
    for (int i = 0; i < 1000; ++i) many += "<tr><td>" + std::to_string(i) + "</td><td>k</td></tr>";
    const std::string two = dir.write("many.htm", many + "</table>");
    // Into OUT with -o, and to standard output, which is made in a temporary
    // file before any of it is written there.
    for (const bool toStdout : {false, true}) {
        SCOPED_TRACE(toStdout ? "standard output" : "-o OUT");
        const std::string out = dir.file("large.htm");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit limit{96u << 20, 96u << 20};
            ::setrlimit(RLIMIT_DATA, &limit);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::dup2(toStdout ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : null, 1);
            ::execl(KORVELIN_CLI, KORVELIN_CLI, "join", one.c_str(), two.c_str(), "--match",
                    "inner", "--common1", "1", "--common2", "2", "-o", toStdout ? "-" : out.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_GT(st.st_size, 150'000'000);
        std::filesystem::remove(out);
    }
#endif
}

}  // namespace
}  // namespace korvelin
