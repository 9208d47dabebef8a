/*
 * Checks Utf8::isValid against malformed input and Utf8::append on code points at each boundary
 * where the encoding grows longer.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

using korvelin::Utf8;

// Each rejected string is one malformed form: too long an encoding, a surrogate, a value above the
// maximum and a sequence cut off at the end.
TEST(Utf8, ValidExcludesOverlongsAndSurrogates) {
    EXPECT_TRUE(Utf8::isValid("plain ascii that is long enough for words é 𝄞"));
    EXPECT_FALSE(Utf8::isValid("\xC0\xAF"));          // overlong '/'
    EXPECT_FALSE(Utf8::isValid("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(Utf8::isValid("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(Utf8::isValid("abc\xE2\x82"));       // cut short
}

TEST(Utf8, AppendWritesTheShortestFormAndReadsBackValid) {
    struct Case {
        char32_t code;
        std::string_view bytes;
    };
    // Cases sit on both sides of each step from one to four bytes, plus the replacement character
    // and the top code point.
    for (const Case& c : {Case{0x24, "\x24"}, Case{0x7F, "\x7F"}, Case{0x80, "\xC2\x80"},
                          Case{0x7FF, "\xDF\xBF"}, Case{0x800, "\xE0\xA0\x80"},
                          Case{0xFFFD, "\xEF\xBF\xBD"}, Case{0x10000, "\xF0\x90\x80\x80"},
                          Case{0x10FFFF, "\xF4\x8F\xBF\xBF"}}) {
        std::string out;
        Utf8::append(out, c.code);
        EXPECT_EQ(out, c.bytes) << std::hex << static_cast<unsigned>(c.code);
        EXPECT_TRUE(Utf8::isValid(out));
    }
}
