// The fuzz targets are only as good as their checks: these cases show that
// the grammar reader refuses each kind of broken document it is meant to
// catch, and reads good ones cell for cell.
#include "DocumentGrammar.h"

#include <gtest/gtest.h>

#include <string>

using korvelin::fuzz::DocumentGrammar;

namespace {

const std::string kHead =
    "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n";
const std::string kEnd = "</table></body></html>";

std::string document(const std::string& body) {
    return kHead + body + kEnd;
}

}  // namespace

TEST(DocumentGrammar, ReadsRowsCellsAndFillersBack) {
    const auto empty = DocumentGrammar::parse(document(""));
    ASSERT_TRUE(empty.ok()) << empty.error;
    EXPECT_TRUE(empty.rows.empty());

    const auto parsed = DocumentGrammar::parse(
        document("<tr>\r\n<td>a &amp; b &lt;i&gt;</td>\r\n<td></td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n"
                 "<tr>\r\n</tr>\r\n"
                 "<tr>\r\n<td>line\r\nbreak \"quoted\" &amp;nbsp;</td>\r\n</tr>\r\n"));
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.rows.size(), 3u);
    const DocumentGrammar::Row first{{false, "a & b <i>"}, {false, ""}, {true, ""}};
    EXPECT_EQ(parsed.rows[0], first);
    EXPECT_TRUE(parsed.rows[1].empty());
    const DocumentGrammar::Row third{{false, "line\r\nbreak \"quoted\" &nbsp;"}};
    EXPECT_EQ(parsed.rows[2], third);
}

TEST(DocumentGrammar, RefusesAHeadOrEndThatIsNotExact) {
    EXPECT_FALSE(
        DocumentGrammar::parse("<html><title>Join Results</title><body><table border=1>\r\n" + kEnd)
            .ok());
    EXPECT_FALSE(DocumentGrammar::parse(kHead + kEnd + "\r\n").ok());
    EXPECT_FALSE(DocumentGrammar::parse(kHead).ok());
    EXPECT_FALSE(DocumentGrammar::parse(kHead + "</table></body>").ok());
}

TEST(DocumentGrammar, RefusesUnescapedCellText) {
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>a<b</td>\r\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>a>b</td>\r\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>a & b</td>\r\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>x&nbsp;</td>\r\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>&quot;</td>\r\n</tr>\r\n")).ok());
}

TEST(DocumentGrammar, RefusesMalformedRows) {
    // Line ends other than CR LF.
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\n<td>a</td>\r\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>a</td>\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>a</td>\r\n</tr>")).ok());
    // A row never ended, a cell outside a row, a header cell, a stray line.
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<td>a</td>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<td>a</td>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("<tr>\r\n<th>a</th>\r\n</tr>\r\n")).ok());
    EXPECT_FALSE(DocumentGrammar::parse(document("\r\n")).ok());
    // A cell never closed.
    EXPECT_FALSE(DocumentGrammar::parse(kHead + "<tr>\r\n<td>abc").ok());
}
