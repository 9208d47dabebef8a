#include "join/ResultDocument.h"

#include <gtest/gtest.h>

#include "join/CsvWriter.h"

namespace korvelin {
namespace {

TEST(ResultDocument, HeadRowsAndEndInTheirExactForm) {
    ResultDocument document;
    document.begin();
    document.end();
    EXPECT_EQ(document.text(),
              "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n"
              "</table></body></html>");

    ResultDocument rows;
    rows.rowStart();
    rows.cell("");
    rows.filler();
    rows.rowEnd();
    EXPECT_EQ(rows.text(), "<tr>\r\n<td></td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n");
}

TEST(ResultDocument, CellSizeMatchesWhatACellAppends) {
    for (const std::string_view text :
         {std::string_view(""), std::string_view("plain"), std::string_view("&&&"),
          std::string_view("<a href=\"x\">&amp;</a>"), std::string_view("trailing>"),
          std::string_view("\r\n\t\"'")}) {
        ResultDocument document;
        document.cell(text);
        EXPECT_EQ(document.text().size(), ResultDocument::cellSize(text)) << text;
    }
    std::string out;
    ResultDocument::appendEscaped(out, "<<&>>");
    EXPECT_EQ(out, "&lt;&lt;&amp;&gt;&gt;");
}

std::string csv(const std::vector<std::vector<std::string_view>>& rows) {
    CsvWriter writer;
    for (const auto& row : rows) {
        writer.rowStart();
        for (const auto cell : row) {
            if (cell == "\x01") {
                writer.filler();
            } else {
                writer.cell(cell);
            }
        }
        writer.rowEnd();
    }
    return writer.take();
}

TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt) {
    EXPECT_EQ(csv({{"plain", "with space", "semi;colon", "tab\there", "naïve"}}),
              "plain,with space,semi;colon,tab\there,naïve\r\n");
    EXPECT_EQ(csv({{"a,b", "say \"hi\"", "cr\rx", "lf\nx", "\"", "crlf\r\n"}}),
              "\"a,b\",\"say \"\"hi\"\"\",\"cr\rx\",\"lf\nx\",\"\"\"\",\"crlf\r\n\"\r\n");
    // Markup characters are data here, not escaped.
    EXPECT_EQ(csv({{"a<b&c"}}), "a<b&c\r\n");
}

TEST(CsvWriter, FillersAreEmptyFieldsAndRowsKeepTheirLengths) {
    const std::string_view filler = "\x01";
    EXPECT_EQ(csv({{"a", "b", "c"}, {filler, "", filler}, {"x"}}), "a,b,c\r\n,,\r\nx\r\n");
    // A row of one empty field must not read as a row without fields.
    EXPECT_EQ(csv({{filler}, {""}, {}}), "\"\"\r\n\"\"\r\n\r\n");
}

}  // namespace
}  // namespace korvelin
