#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/MappedFile.h"
#include "support/TestFiles.h"

using korvelin::Files;
using korvelin::MappedFile;
using korvelin::test::readFile;
using korvelin::test::TempDir;

TEST(FilesExists, OrdinaryFilesOnly) {
    TempDir dir;
    const auto plain = dir.write("plain.htm", "x");
    const auto hidden = dir.write(".hidden.htm", "x");
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);

    EXPECT_TRUE(Files::exists(plain));
    EXPECT_FALSE(Files::exists(hidden));
    EXPECT_FALSE(Files::exists(dir.file("folder")));
    EXPECT_FALSE(Files::exists(dir.file("folder") + "/"));
    EXPECT_FALSE(Files::exists(dir.file("pipe")));  // and it must not block
    EXPECT_FALSE(Files::exists("/dev/null"));
    EXPECT_FALSE(Files::exists(dir.file("missing.htm")));
    EXPECT_FALSE(Files::exists(dir.file("no/such/folder/file.htm")));
    EXPECT_FALSE(Files::exists(""));
    EXPECT_FALSE(Files::exists(plain + "/"));
}

TEST(FilesExists, NamesWithSpacesNewlinesAndNonAscii) {
    TempDir dir;
    EXPECT_TRUE(Files::exists(dir.write("with space.htm", "x")));
    EXPECT_TRUE(Files::exists(dir.write("Ωμέγα ü.htm", "x")));
    EXPECT_TRUE(Files::exists(dir.write("line\nbreak.htm", "x")));
}

TEST(FilesFind, FirstOrdinaryMatchInNameOrder) {
    TempDir dir;
    dir.write("b.png", "x");
    dir.write("a.jpg", "x");
    dir.write(".a-hidden.bmp", "x");
    ASSERT_EQ(::mkdir(dir.file("0-folder").c_str(), 0700), 0);
    EXPECT_EQ(Files::find(dir.path() + "/*.*"), "a.jpg");
    EXPECT_EQ(Files::find(dir.path() + "/*.png"), "b.png");
    EXPECT_EQ(Files::find(dir.path() + "/b.png"), "b.png");
    EXPECT_EQ(Files::find(dir.path() + "/*.gif"), "");
    EXPECT_EQ(Files::find(dir.path() + "/"), "");
    EXPECT_EQ(Files::find(dir.file("missing") + "/*.*"), "");
}

TEST(FilesRemove, IgnoresEveryFailure) {
    TempDir dir;
    const auto path = dir.write("gone.htm", "x");
    Files::remove(path);
    EXPECT_FALSE(Files::exists(path));
    Files::remove(path);
    Files::remove(dir.path());  // a folder: ignored
    Files::remove("");
    Files::remove(dir.file("missing/folder/x"));
    SUCCEED();
}

TEST(FilesWriteText, ReplacesNeverAppendsAndAddsNothing) {
    TempDir dir;
    const auto path = dir.write("out.htm", "a much longer earlier content\r\n");
    ASSERT_TRUE(Files::writeText(path, "new"));
    EXPECT_EQ(readFile(path), "new");
    ASSERT_TRUE(Files::writeText(path, ""));
    EXPECT_EQ(readFile(path), "");
    ASSERT_TRUE(Files::writeText(path, "\xC3\xA9t\xC3\xA9"));  // UTF-8 goes out unchanged, no BOM
    EXPECT_EQ(readFile(path), "\xC3\xA9t\xC3\xA9");
}

TEST(FilesWriteText, FailuresNameTheCauseAndThePath) {
    TempDir dir;
    const auto missing = dir.file("no-folder/out.htm");
    auto status = Files::writeText(missing, "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "No such file or directory: " + missing);

    status = Files::writeText(dir.path(), "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Is a directory: " + dir.path());

    status = Files::writeText("/dev/full", "x");  // the disk is full
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "No space left on device: /dev/full");
}

TEST(FilesWriteText, ReadOnlyFolderIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through permission bits";
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0500), 0);
    const auto status = Files::writeText(dir.file("ro/out.htm"), "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Permission denied: " + dir.file("ro/out.htm"));
}

TEST(FilesReplaceAtomically, ReplacesAndKeepsPermissions) {
    TempDir dir;
    const auto path = dir.write("saved.htm", "old content");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Files::replaceAtomically(path, "new"));
    EXPECT_EQ(readFile(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Files::find(dir.path() + "/.*"), "");  // no temporary file left behind
}

// Where renaming a new file over the name would lose something, the text
// goes into the file that is there: a log held open for appending and
// reached through its descriptor keeps its earlier lines, and a file with a
// second hard link stays one file under both names.
TEST(FilesReplaceAtomically, WritesInPlaceWhereARenameWouldLoseSomething) {
    TempDir dir;
    const std::string log = dir.write("log.txt", "earlier\n");
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string viaFd = "/dev/fd/" + std::to_string(fd);
    ASSERT_EQ(::symlink(viaFd.c_str(), dir.file("to-fd.htm").c_str()), 0);
    const std::string linked = dir.write("linked.htm", "old content");
    ASSERT_EQ(::link(linked.c_str(), dir.file("second-name.htm").c_str()), 0);

    struct Case {
        std::string target, text, watched, expected;
    };
    for (const Case& c : std::vector<Case>{
             {viaFd, "one\n", log, "earlier\none\n"},
             {"/proc/self/fd/" + std::to_string(fd), "two\n", log, "earlier\none\ntwo\n"},
             {dir.file("to-fd.htm"), "three\n", log, "earlier\none\ntwo\nthree\n"},
             {linked, "new", dir.file("second-name.htm"), "new"},
         }) {
        const auto status = Files::replaceAtomically(c.target, c.text);
        EXPECT_TRUE(status.ok()) << c.target << ": " << status.error();
        EXPECT_EQ(readFile(c.watched), c.expected) << c.target;
    }
    // A link to a descriptor that is no longer open stays a link.
    ::close(fd);
    const auto closed = Files::replaceAtomically(dir.file("to-fd.htm"), "four\n");
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), "Bad file descriptor: " + dir.file("to-fd.htm"));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("to-fd.htm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Files::find(dir.path() + "/.*"), "");  // no temporary file left behind
}

TEST(FilesReplaceAtomically, FailureLeavesTheOldFileUntouched) {
    TempDir dir;
    const auto status = Files::replaceAtomically(dir.path(), "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Is a directory: " + dir.path());

    const auto missing = Files::replaceAtomically(dir.file("nowhere/x.htm"), "x");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find(dir.file("nowhere/x.htm")), std::string::npos);
}

TEST(FilesReadAll, ReadsBytesAndRefusesWhatIsNotAFile) {
    TempDir dir;
    const std::string bytes("a\0b\xff\r\n", 6);
    const auto path = dir.write("bytes.bin", bytes);
    auto content = Files::readAll(path);
    ASSERT_TRUE(content);
    EXPECT_EQ(content.value(), bytes);

    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    auto pipe = Files::readAll(dir.file("pipe"));  // must not block waiting for a writer
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error(), "Not an ordinary file: " + dir.file("pipe"));

    auto folder = Files::readAll(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Is a directory: " + dir.path());

    auto missing = Files::readAll(dir.file("missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory: " + dir.file("missing"));

    // A file that another program appends to while it is read is refused,
    // not read as far as it happened to reach.
    const std::string growing = dir.write("growing.htm", std::string(8 << 20, 'g'));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = ::open(growing.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        while (!stop && fd >= 0) {
            if (::write(fd, "<tr><td>x</td></tr>", 19) != 19) break;
        }
        if (fd >= 0) ::close(fd);
    });
    auto changed = Files::readAll(growing, std::size_t{64} << 20);
    stop = true;
    writer.join();
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error(), "The file changed while it was read: " + growing);
}

// A mapped file refuses as a read one does. Cut short while mapped, it reads
// as zeros past its new end instead of ending the process, and says it
// changed.
TEST(FilesReadAll, AMappedFileCutShortReadsAsChangedRatherThanCrashing) {
    TempDir dir;
    EXPECT_EQ(MappedFile::open(dir.path()).error(), "Is a directory: " + dir.path());
    const auto empty = dir.write("empty.htm", "");
    EXPECT_EQ(MappedFile::open(empty).error(), "Not an ordinary file: " + empty);

    const auto path = dir.write("cut.htm", std::string(3 << 16, 'x'));
    auto mapped = MappedFile::open(path);
    ASSERT_TRUE(mapped);
    EXPECT_FALSE(mapped.value().changed());
    EXPECT_EQ(mapped.value().bytes()[(3 << 16) - 1], 'x');
    mapped.value().release(0, 3 << 16);  // handed back, read again from the file
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    const volatile char* past = mapped.value().bytes().data() + (2 << 16);
    EXPECT_EQ(*past, 0);
    EXPECT_EQ(mapped.value().bytes()[10], 'x');
    EXPECT_TRUE(mapped.value().changed());
}
