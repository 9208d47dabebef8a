// Real write faults under the file services: a full disk, a read-only
// folder, a folder or a device where a file should go, a missing temporary
// folder. Each fails with a message naming the cause and the path, and
// nothing that was there before is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "support/ScratchMount.h"
#include "support/TestFiles.h"

namespace {

using korvelin::Files;
using korvelin::Status;
using korvelin::TempFolder;
using korvelin::test::namesIn;
using korvelin::test::readFile;
using korvelin::test::ScopedEnv;
using korvelin::test::ScratchMount;
using korvelin::test::TempDir;

// Small enough that kBig cannot fit, yet large enough for the 20 KiB and 30 KiB files of the
// replace test.
constexpr std::size_t kTinyDisk = 64 * 1024;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A character device like the one at `major:minor`, made in a test folder so
// that a faulty replace can never touch the system's own /dev.
bool makeDevice(const std::string& path, unsigned major, unsigned minor) {
    // Fails without the right to make device nodes, and callers then skip.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

bool isCharDevice(const std::string& path) {
    struct stat st {};
    // lstat, not stat, so a symlink pointing at a device is not taken for the device itself.
    return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

const std::string kBig(200 * 1024, 'x');  // more than the tiny disk holds

}  // namespace

TEST(WriteFaultDiskFull, DevFullReportsNoSpace) {
    // Every write to /dev/full fails with no space. The message is the system's text followed by
    // ": " and the path.
    const auto written = Files::writeText("/dev/full", "some text");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No space left on device: /dev/full");
}

TEST(WriteFaultDiskFull, AReplaceOntoAFullDeviceFailsAndTheDeviceStays) {
    TempDir dir;
    const std::string full = dir.file("full"), null = dir.file("null");
    // The numbers are chosen so that, as the checks below expect, one node refuses writes with no
    // space and the other takes any text.
    if (!makeDevice(full, 1, 7) || !makeDevice(null, 1, 3)) {
        GTEST_SKIP() << "cannot make device nodes here (needs CAP_MKNOD)";
    }
    // Writing onto a device must go into the device, not rename a new file over it. The failure
    // must leave the node as it was.
    const auto written = Files::replaceAtomically(full, "some text");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No space left on device: " + full);
    EXPECT_TRUE(isCharDevice(full)) << "the device was replaced by a file";
    // A device that takes the text is written into, and stays a device.
    EXPECT_TRUE(Files::replaceAtomically(null, "some text").ok());
    EXPECT_TRUE(isCharDevice(null)) << "the device was replaced by a file";
    // Only the two nodes remain, so neither call left a temporary file behind.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"full", "null"}));
}

TEST(WriteFaultDiskFull, AFullFileSystemReportsNoSpace) {
    TempDir dir;
    ScratchMount disk(dir.file("disk"), kTinyDisk);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string path = disk.path() + "/out.htm";
    const auto written = Files::writeText(path, kBig);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No space left on device: " + path);
}

TEST(WriteFaultDiskFull, SavingOverAFileThatNoLongerFitsKeepsTheOldOne) {
    TempDir dir;
    ScratchMount disk(dir.file("disk"), kTinyDisk);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string path = disk.path() + "/saved.htm";
    const std::string old(20 * 1024, 'o');
    ASSERT_TRUE(Files::writeText(path, old).ok());
    ::chmod(path.c_str(), 0640);

    // The new text runs out of space half-way through.
    const auto written = Files::replaceAtomically(path, kBig);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No space left on device: " + path);
    EXPECT_EQ(readFile(path), old);
    // No temporary file is left on the disk after the failure.
    EXPECT_EQ(namesIn(disk.path()), std::vector<std::string>{"saved.htm"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Once there is room again the same save goes through.
    ASSERT_TRUE(Files::replaceAtomically(path, std::string(30 * 1024, 'n')).ok());
    EXPECT_EQ(readFile(path), std::string(30 * 1024, 'n'));
}

// A read-only mount refuses root too, unlike permission bits, so this holds whoever runs the test.
TEST(WriteFaultUnwritable, AReadOnlyFolderRefusesEvenRoot) {
    TempDir dir;
    ScratchMount disk(dir.file("ro"), kTinyDisk);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string kept = disk.path() + "/kept.htm";
    ASSERT_TRUE(Files::writeText(kept, "old content").ok());
    // The file is written before the mount is made read-only, so it is there to be kept.
    if (!disk.makeReadOnly()) GTEST_SKIP() << disk.why();

    const auto fresh = Files::writeText(disk.path() + "/new.htm", "text");
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error(), "Read-only file system: " + disk.path() + "/new.htm");
    // Both plain writing and replacing an existing file must fail with the same message and leave
    // the content.
    for (const auto& written :
         {Files::writeText(kept, "new content"), Files::replaceAtomically(kept, "new content")}) {
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), "Read-only file system: " + kept);
    }
    EXPECT_EQ(readFile(kept), "old content");
}

TEST(WriteFaultUnwritable, AFolderWhereTheFileShouldGo) {
    TempDir dir;
    const std::string folder = dir.file("out.htm");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A neighbour whose name starts with the target's name must survive the failed saves.
    const std::string inside = dir.write("out.htm.keep", "kept");
    for (const auto& written :
         {Files::writeText(folder, "text"), Files::replaceAtomically(folder, "text"),
          Files::replaceAtomically(folder + "/", "text")}) {
        ASSERT_FALSE(written);
        // Only the start of the message is compared, which also covers the path given with a
        // trailing slash.
        EXPECT_EQ(written.error().rfind("Is a directory: " + folder, 0), 0u) << written.error();
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(readFile(inside), "kept");
}

TEST(WriteFaultUnwritable, AFifoWithoutReaderIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    // "No such device or address" is the system's text for ENXIO. The 30-second bound catches an
    // open that blocks waiting for a reader instead of failing.
    const auto written = Files::replaceAtomically(fifo, "text");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No such device or address: " + fifo);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(WriteFaultUnwritable, SavingThroughASymlinkReplacesItsFile) {
    TempDir dir;
    const std::string real = dir.write("real.htm", "old");
    const std::string link = dir.file("link.htm");
    // The link target is relative, so it resolves inside the test folder.
    ASSERT_EQ(::symlink("real.htm", link.c_str()), 0);
    ASSERT_TRUE(Files::replaceAtomically(link, "new").ok());
    EXPECT_EQ(readFile(real), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The link stays a link and no extra file appears next to it.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.htm", "real.htm"}));
}

TEST(WriteFaultUnwritable, AFileNobodyMayWriteIsKeptEvenByRoot) {
    TempDir dir;
    const std::string kept = dir.write("kept.htm", "old content");
    // Root ignores permission bits, so this refusal must come from the file services checking the
    // mode themselves, with their own message.
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    const auto written = Files::replaceAtomically(kept, "new content");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "The file is read-only: " + kept);
    EXPECT_EQ(readFile(kept), "old content");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"kept.htm"});
}

// The new file has no name while it is written, so an interrupted save
// leaves nothing, and its hidden name at the end is short: a target name or
// path at the system's limits is saved like any other.
TEST(WriteFaultNames, NoTemporaryNameWhileWritingAndNamesAtTheLimits) {
    TempDir dir;
    const std::string path = dir.file("out.htm");
    std::vector<std::string> during;
    // The callback gets the temporary path and does the writing. The folder listing taken inside
    // it shows what names exist during the write.
    const Status saved = Files::replaceAtomically(path, [&](const std::string& temporary) {
        during = namesIn(dir.path());
        return Files::writeText(temporary, "content");
    });
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(during, std::vector<std::string>{});
    EXPECT_EQ(readFile(path), "content");

    // A 255-byte name, and a path of 4,095 bytes through nested folders.
    const std::string longName = dir.file(std::string(251, 'n') + ".htm");
    std::string deep = dir.path();
    // Adds folders of at most 200 bytes until 250 bytes or fewer remain. From a 20-byte folder,
    // eighteen 200-byte folders reach 3638, then one of 200 reaches 3839, and one of 154 reaches
    // 3994. That leaves a 100-byte last name for a total of 4095.
    while (4095 - deep.size() - 1 > 250) {
        deep += "/" + std::string(std::min<std::size_t>(200, 4095 - deep.size() - 102), 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep.size();
    }
    const std::string longPath = deep + "/" + std::string(4095 - deep.size() - 1, 'p');
    ASSERT_EQ(longPath.size(), 4095u);
    for (const std::string& target : {longName, longPath}) {
        // Each target is saved twice, so replacing an existing file at the limits is covered as
        // well as creating one.
        const Status written = Files::replaceAtomically(target, std::string("text"));
        EXPECT_TRUE(written.ok()) << written.error();
        const Status again = Files::replaceAtomically(target, std::string("again"));
        EXPECT_TRUE(again.ok()) << again.error();
    }
    EXPECT_EQ(readFile(longName), "again");
}

TEST(WriteFaultTemporaryFolder, MissingReadOnlyOrFullTempIsAClearError) {
    TempDir dir;
    {
        // TEMP names a folder that does not exist, and the error must carry that path.
        const std::string missing = dir.file("no/such/folder");
        ScopedEnv temp("TEMP", missing.c_str());
        const auto folder = TempFolder::path();
        ASSERT_FALSE(folder);
        EXPECT_TRUE(contains(folder.error(), "No such file or directory: " + missing))
            << folder.error();
    }
    ScratchMount disk(dir.file("disk"), kTinyDisk);
    // A missing scratch mount skips only the later parts; the missing-folder check has already
    // run.
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    {
        // Full: the private folder is made, but a file in it does not fit.
        ScopedEnv temp("TEMP", disk.path().c_str());
        // On the full disk the private folder still fits, so getting a file path succeeds; only
        // writing the big text fails.
        const auto file = TempFolder::file("tmp.htm");
        ASSERT_TRUE(file.ok()) << file.error();
        const auto written = Files::writeText(file.value(), kBig);
        ASSERT_FALSE(written);
        EXPECT_TRUE(contains(written.error(), "No space left on device")) << written.error();
    }
    ScratchMount readOnly(dir.file("ro"), kTinyDisk);
    // A read-only TEMP fails already when the folder is asked for, before any file exists.
    if (!readOnly.ok() || !readOnly.makeReadOnly()) GTEST_SKIP() << readOnly.why();
    {
        ScopedEnv temp("TEMP", readOnly.path().c_str());
        const auto folder = TempFolder::path();
        ASSERT_FALSE(folder);
        EXPECT_TRUE(contains(folder.error(), "Read-only file system")) << folder.error();
    }
}
