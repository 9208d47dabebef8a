#include "join/ReadFileText.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace korvelin {
namespace {

using namespace std::string_literals;

class ReadFileTextTest : public ::testing::Test {
protected:
    std::string read(const std::string& bytes) {
        auto text = ReadFileText(dir.write("file", bytes));
        EXPECT_TRUE(text.ok()) << text.error();
        return text.ok() ? text.value() : "<failed>";
    }
    test::TempDir dir;
};

TEST_F(ReadFileTextTest, SystemCodePageBytesComeBackUnchanged) {
    EXPECT_EQ(read(""), "");
    EXPECT_EQ(read("<html>\r\nΩ\x80\xFF"), "<html>\r\nΩ\x80\xFF");
    EXPECT_EQ(read("\xEF\xBB\xBFwith utf-8 mark"), "\xEF\xBB\xBFwith utf-8 mark");
}

TEST_F(ReadFileTextTest, Utf16LittleEndianKeepsItsByteOrderMark) {
    // FF FE, "A", "Ω" (U+03A9), "😀" (D83D DE00)
    EXPECT_EQ(read("\xFF\xFE"
                   "A\0"
                   "\xA9\x03"
                   "\x3D\xD8\x00\xDE"s),
              "\uFEFFAΩ😀");
    // A first byte of 254 without the big-endian mark is little-endian too.
    EXPECT_EQ(read("\xFE\x00"s), "\u00FE");
}

TEST_F(ReadFileTextTest, Utf16BigEndianMarkIsReadBigEndian) {
    EXPECT_EQ(read("\xFE\xFF\x00"
                   "A\x03\xA9"s),
              "\uFEFFAΩ");
}

TEST_F(ReadFileTextTest, BrokenUtf16BecomesReplacementCharacters) {
    // A lone low surrogate, a high surrogate at the end, and an odd last byte.
    EXPECT_EQ(read("\xFF\xFE"
                   "\x00\xDC"
                   "B\0"
                   "\x3D\xD8"
                   "C"s),
              "\uFEFF\uFFFDB\uFFFD\uFFFD");
}

TEST_F(ReadFileTextTest, FailuresComeBackAsErrors) {
    EXPECT_FALSE(ReadFileText(dir.file("missing")).ok());
    EXPECT_FALSE(ReadFileText(dir.path()).ok());
}

}  // namespace
}  // namespace korvelin
