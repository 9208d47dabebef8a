// korvelin-cli store on hostile files, run as the built program under a
// memory ceiling and a time bound: each loads with the expected store or is
// refused with one clear line and status 2, and none crashes or hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/HostileFiles.h"
#include "support/Sanitizers.h"
#include "support/TestFiles.h"

namespace {

using korvelin::test::readFile;
using korvelin::test::TempDir;
namespace hostile = korvelin::test::hostile;

// Generous bounds that only catch a hang or a runaway; bench/hostile has the
// measured figures.
constexpr auto kTimeLimit = std::chrono::seconds(60);
constexpr rlim_t kMemoryLimit = rlim_t{2} << 30;

struct ChildRun {
    int status = -1;  // exit status; -1 for a signal, -2 for the time bound
    int signal = 0;
    std::string out, err;
    std::chrono::duration<double> took{};
};

// The JSON the command prints, counted: stored tables, their cells, and
// whether one cell's text is `wanted` (as a JSON string, escaped).
struct StoreCount {
    bool wellFormed = false;
    long tables = 0;
    long cells = 0;
    bool hasWanted = false;
};

StoreCount countStore(const std::string& json, const std::string& wanted) {
    StoreCount count;
    const std::string head = "{\"tables\":[";
    if (json.rfind(head, 0) != 0 || json.size() < head.size() + 3 ||
        json.compare(json.size() - 3, 3, "]}\n") != 0) {
        return count;
    }
    // Every string is a key, a table's name, a column's name or a cell text:
    // "tables", then per table "name", its value, "columns", "headerRows",
    // "names" and its column names, and "rows".
    long strings = 0;
    bool inNames = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (inNames && json[i] == ']') inNames = false;
        if (json[i] != '"') continue;
        const std::size_t start = ++i;
        while (i < json.size() && json[i] != '"') i += json[i] == '\\' ? 2 : 1;
        if (i >= json.size()) return count;
        const std::string_view text(json.data() + start, i - start);
        if (inNames) continue;
        if (text == "names" && json.compare(i + 1, 2, ":[") == 0) inNames = true;
        ++strings;
        if (text.rfind("Table ", 0) == 0 && json.compare(start - 8, 8, "\"name\":\"") == 0) {
            ++count.tables;
        } else if (text == wanted) {
            count.hasWanted = true;
        }
    }
    count.cells = strings - 1 - 6 * count.tables;
    count.wellFormed = true;
    return count;
}

std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

class HostileStore : public ::testing::Test {
protected:
    ChildRun run(const std::string& path, rlim_t memoryLimit = kMemoryLimit) {
        const std::string outPath = dir.file("stdout"), errPath = dir.file("stderr");
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
#ifndef KORVELIN_UNDER_ASAN
            // AddressSanitizer reserves terabytes of address space up front, so
            // the ceiling only applies to the ordinary build.
            const rlimit limit{memoryLimit, memoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            const char* argv[] = {KORVELIN_CLI, "store", "--", path.c_str(), nullptr};
            ::execv(KORVELIN_CLI, const_cast<char**>(argv));
            ::_exit(127);
        }
        ChildRun result;
        int wstatus = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() - start > kTimeLimit) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &wstatus, 0);
                result.status = -2;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result.took = std::chrono::steady_clock::now() - start;
        if (result.status != -2) {
            result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
            result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
        }
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        return result;
    }

    void expectLoaded(const ChildRun& r, long tables, long cells, const std::string& someCell) {
        ASSERT_EQ(r.status, 0) << r.err << " signal " << r.signal;
        EXPECT_EQ(r.err, "");
        const StoreCount count = countStore(r.out, jsonEscaped(someCell));
        ASSERT_TRUE(count.wellFormed) << r.out.substr(0, 200);
        EXPECT_EQ(count.tables, tables);
        EXPECT_EQ(count.cells, cells);
        if (!someCell.empty()) EXPECT_TRUE(count.hasWanted) << someCell;
    }

    // One line on stderr, status 1, nothing on stdout.
    void expectRefused(const ChildRun& r, const std::string& words) {
        EXPECT_EQ(r.status, 1) << "signal " << r.signal << ": " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("korvelin-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
    }

    void check(const hostile::Case& c) {
        SCOPED_TRACE(c.name);
        const ChildRun r = run(dir.write("hostile.htm", c.content));
        ASSERT_NE(r.status, -2) << "no outcome within the time bound";
        if (c.refusal.empty()) {
            expectLoaded(r, c.tables, c.cells, c.someCell);
        } else {
            expectRefused(r, c.refusal);
        }
    }

    TempDir dir;
};

}  // namespace

TEST_F(HostileStore, DeepNesting) {
    for (const auto& c : hostile::deepNesting()) check(c);
    // The default time bound, as a user meets it.
    check(hostile::crawlingParse());
}

TEST_F(HostileStore, HugeOrManyOfOneThing) {
    for (const auto& c : hostile::hugeOrMany()) check(c);
}

TEST_F(HostileStore, BrokenOrStrangeContent) {
    for (const auto& c : hostile::brokenContent()) check(c);
    // Junk decides nothing in advance; it must load or be refused cleanly.
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const ChildRun r = run(dir.write("soup.htm", hostile::tokenSoup(2u << 20, seed)));
        ASSERT_TRUE(r.status == 0 || r.status == 1) << seed << ": " << r.status << " " << r.err;
        if (r.status == 0) EXPECT_TRUE(countStore(r.out, "").wellFormed) << seed;
        if (r.status == 1) expectRefused(r, "");
    }
}

TEST_F(HostileStore, FilesThatAreNotHtml) {
    for (const auto& c : hostile::notHtml()) check(c);

    // A FIFO nobody writes to: refused at once instead of waited on.
    const std::string fifo = dir.file("fifo.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ChildRun piped = run(fifo);
    expectRefused(piped, "Not an ordinary file");
    EXPECT_LT(piped.took, std::chrono::seconds(30));

    // A folder, a missing file and a file gone before the load.
    expectRefused(run(dir.path()), "Is a directory");
    const std::string gone = dir.write("gone.htm", "<table><tr><td>x</td></tr></table>");
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    expectRefused(run(gone), "No such file or directory: " + gone);
}

// Memory that runs out where no bound foresees it: one line saying what
// could not be read and how big it is, status 1.
TEST_F(HostileStore, MemoryRunningShortIsOneLineWithTheSize) {
#ifdef KORVELIN_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves its address space up front";
#else
    std::string rows = "<table>";
    while (rows.size() < (40u << 20)) rows += "<tr><td>cell</td><td>another cell</td></tr>";
    const std::string path = dir.write("big.htm", rows + "</table>");
    const ChildRun r = run(path, rlim_t{160} << 20);
    expectRefused(r, "Not enough memory to read " + path + " (41 MB)");
#endif
}

TEST_F(HostileStore, PathsWithSpacesNonAsciiAndALineBreak) {
    const std::string folder = dir.file("a folder \xc3\xa9\xc3\x9f \xe2\x98\x83");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string name : {"t\xc3\xa4"
                                   "ble one.htm",
                                   "line\nbreak.htm", " lead.htm", "-dash.htm", "quote\"s\\.htm"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("<table><tr><td>odd</td></tr></table>", f);
            std::fclose(f);
        }
        expectLoaded(run(path), 1, 1, "odd");
    }
    // A refusal prints the odd name whole, on its one line with the break
    // shown, so a script reading stderr line by line still gets one line.
    const ChildRun missing = run(folder + "/no\nsuch.htm");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    EXPECT_NE(missing.err.find("/no\\nsuch.htm"), std::string::npos) << missing.err;
}
