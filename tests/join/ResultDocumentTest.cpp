/*
 * Checks that a joined document escapes <, & and > in cell text, even inside entity text such as
 * "&lt;", while quotes, apostrophes and a CR LF inside a cell stay as they are.
 */
#include "join/ResultDocument.h"

#include <gtest/gtest.h>

#include "join/JoinedDocument.h"

namespace korvelin {
namespace {

using test::bodyRows;
using test::fillView;
using test::join;
using test::kAppend;
using test::kEnd;
using test::kHead;
using test::namedCells;
using test::Rows;
using test::sideBySide;

TEST(ResultDocumentText, EscapesMarkupCharactersAndKeepsTheRest) {
    ListViewData v1, empty;
    fillView(v1, 5, {{"a<b", "&lt;script&gt;", "Tom & \"Jerry\" > 'x'", "", "line\r\nbreak"}});
    // With an empty second view under kAppend, the text is v1's one row alone between kHead and
    // kEnd.
    const std::string text = join(v1, empty, kAppend);
    EXPECT_EQ(text, std::string(kHead) +
                        "<tr>\r\n<td>a&lt;b</td>\r\n<td>&amp;lt;script&amp;gt;</td>\r\n"
                        "<td>Tom &amp; \"Jerry\" &gt; 'x'</td>\r\n<td></td>\r\n"
                        "<td>line\r\nbreak</td>\r\n</tr>\r\n" +
                        std::string(kEnd));
}

}  // namespace
}  // namespace korvelin
