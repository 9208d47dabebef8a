#include "join/CsvWriter.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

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
