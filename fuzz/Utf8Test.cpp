/*
 * Checks the decoder on well-formed text of every sequence length and on one sample of each
 * ill-formed kind it must refuse.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

using korvelin::fuzz::Utf8;

TEST(Utf8, DecodesEveryLength) {
    const auto points =
        Utf8::decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xEF\xBF\xBF\xF4\x8F\xBF\xBF");
    ASSERT_TRUE(points.has_value());
    // U+FFFF and U+10FFFF are accepted: only surrogates and values past U+10FFFF are refused.
    EXPECT_EQ(*points, (std::u32string{U'a', 0xE9, 0x20AC, 0x1D11E, 0xFFFF, 0x10FFFF}));
    EXPECT_EQ(Utf8::decode(""), std::u32string());
    // The explicit length keeps the NUL byte, where a plain literal would end.
    EXPECT_EQ(Utf8::decode(std::string_view("\0", 1)), std::u32string(1, 0));
    EXPECT_TRUE(Utf8::isValid("a\xC3\xA9\xF4\x8F\xBF\xBF"));
}

TEST(Utf8, RefusesIllFormedBytes) {
    for (const char* bad : {
             "\x80",              // stray continuation byte
             "\xC3",              // cut short
             "\xE2\x82",          // cut short
             "\xC3\x41",          // missing continuation
             "\xC0\x80",          // overlong NUL
             "\xE0\x80\xAF",      // overlong slash
             "\xF0\x82\x82\xAC",  // overlong euro sign
             "\xED\xA0\x80",      // high surrogate
             "\xED\xBF\xBF",      // low surrogate
             "\xF4\x90\x80\x80",  // past U+10FFFF
             "\xF8\x88\x80\x80\x80",
             "\xFF",
         }) {
        // PrintToString shows the bytes of any sample that was wrongly accepted.
        EXPECT_FALSE(Utf8::decode(bad).has_value())
            << "accepted: " << ::testing::PrintToString(bad);
    }
}
