#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TempFolder.h"
#include "support/TestFiles.h"

using korvelin::TempFolder;
using korvelin::test::ScopedEnv;
using korvelin::test::TempDir;

namespace {
std::string expectedFolder(const std::string& base) {
    return base + "/korvelin-" + std::to_string(::getuid());
}
}  // namespace

TEST(TempFolder, PrivateFolderUnderTemp) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.path().c_str());
    auto folder = TempFolder::path();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder.value(), expectedFolder(dir.path()));
    struct stat st {};
    ASSERT_EQ(::lstat(folder.value().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto file = TempFolder::file("tmp.htm");
    ASSERT_TRUE(file);
    EXPECT_EQ(file.value(), folder.value() + "/tmp.htm");
}

TEST(TempFolder, LowerCaseTempAndTrailingSeparatorsWork) {
    TempDir dir;
    ScopedEnv upper("TEMP", nullptr);
    ScopedEnv lower("temp", (dir.path() + "//").c_str());
    auto folder = TempFolder::path();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder.value(), expectedFolder(dir.path()));
}

TEST(TempFolder, FallsBackToTmpdir) {
    TempDir dir;
    ScopedEnv temp("TEMP", nullptr);
    ScopedEnv lower("temp", nullptr);
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    auto folder = TempFolder::path();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder.value(), expectedFolder(dir.path()));
}

TEST(TempFolder, LooseModeOfOurOwnFolderIsTightened) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.path().c_str());
    ASSERT_EQ(::mkdir(expectedFolder(dir.path()).c_str(), 0777), 0);
    ASSERT_EQ(::chmod(expectedFolder(dir.path()).c_str(), 0777), 0);
    ASSERT_TRUE(TempFolder::path());
    struct stat st {};
    ASSERT_EQ(::stat(expectedFolder(dir.path()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TempFolder, RefusesASymlinkedFolder) {
    TempDir dir;
    TempDir elsewhere;
    ScopedEnv temp("TEMP", dir.path().c_str());
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), expectedFolder(dir.path()).c_str()), 0);
    auto folder = TempFolder::path();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(),
              "Refusing a temporary folder that is a symlink: " + expectedFolder(dir.path()));
}

TEST(TempFolder, RefusesAFileInItsPlace) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.path().c_str());
    dir.write("korvelin-" + std::to_string(::getuid()), "planted");
    EXPECT_FALSE(TempFolder::path());
}

TEST(TempFolder, RefusesAFolderOwnedByAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    TempDir dir;
    ScopedEnv temp("TEMP", dir.path().c_str());
    ASSERT_EQ(::mkdir(expectedFolder(dir.path()).c_str(), 0700), 0);
    ASSERT_EQ(::chown(expectedFolder(dir.path()).c_str(), 65534, 65534), 0);
    auto folder = TempFolder::path();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(),
              "Refusing a temporary folder owned by another user: " + expectedFolder(dir.path()));
}

TEST(TempFolder, MissingTempFolderIsAClearError) {
    TempDir dir;
    ScopedEnv temp("TEMP", dir.file("gone").c_str());
    auto folder = TempFolder::path();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Temporary folder is not available (No such file or directory: " +
                                  dir.file("gone") + ")");
}
