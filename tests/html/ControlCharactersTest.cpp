#include "html/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Utf8.h"

using korvelin::ControlCharacters;

// The one pass over a large file tells three things at once; each must be
// what it is for the whole text wherever the pass stops and whatever
// stands in the same block of bytes as what stops it.
TEST(ControlCharacters, ScanTellsEachAsTheWholeTextHasIt) {
    struct Case {
        std::string text;
        bool needed;
        bool unread;
    };
    const std::string pad(20, 'x');
    const Case cases[] = {
        {pad + "caf\xC3\xA9 \xE2\x82\xAC plain" + pad, false, false},
        // A control character stops the pass; a byte that is no UTF-8
        // right after it, in the same block, still counts.
        {pad + "\x01\xE9" + pad, true, false},
        {pad + "\x01" + pad + "\xE9", true, false},
        {"\xC2\x85" + pad, true, false},
        {pad + "&#x10FF01;" + pad, true, false},
        {pad + "&#1113857" + pad, true, false},
        {pad + "#1113857" + pad, false, false},
        // A sequence cut by the end of a block, or by the end of the text.
        {std::string(15, 'x') + "\xC3\xA9" + pad, false, false},
        {std::string(14, 'x') + "\xE2\x82\xAC" + pad, false, false},
        {pad + "\xE2\x82", false, false},
        {std::string(15, 'x') + "\xC3" + "A" + pad, false, false},
        {pad + std::string("\0", 1) + pad, false, true},
        {pad + "\xEF\xB7\x90" + pad, false, true},
        {pad + "\xF0\x9F\xBF\xBE\xED\xA0\x80" + pad, false, true},
        {"\t\n\f\r " + pad + "\x7F", true, false},
    };
    for (const Case& c : cases) {
        const ControlCharacters::Found found = ControlCharacters::scan(c.text);
        EXPECT_EQ(found.needed, c.needed) << c.text;
        if (!c.needed) EXPECT_EQ(found.unread, c.unread) << c.text;
        EXPECT_EQ(found.valid, korvelin::Utf8::isValid(c.text)) << c.text;
    }
}
