#include "CsvReader.h"

#include <gtest/gtest.h>

using korvelin::fuzz::CsvReader;
using Records = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsRecordsBack) {
    const auto parsed = CsvReader::parse(
        "a,,b\r\n"
        "\r\n"
        "\"\"\r\n"
        "\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"cr\r\"\r\n"
        ",\r\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Records expected{
        {"a", "", "b"}, {}, {""}, {"x,y", "say \"hi\"", "two\r\nlines", "cr\r"}, {"", ""}};
    EXPECT_EQ(parsed.records, expected);
    EXPECT_TRUE(CsvReader::parse("").ok());
}

TEST(CsvReader, RefusesWhatTheWriterMustNotWrite) {
    for (const char* bad : {
             "a,b",           // no CR LF after the last record
             "a\n",           // bare LF
             "a\rb\r\n",      // bare CR
             "a\"b\r\n",      // quote in an unquoted field
             "\"ab\"\r\n",    // quoted without need
             "a,\"\"\r\n",    // "" is only for a record of one empty field
             "\"a,b\r\n",     // never closed
             "\"a,b\"c\r\n",  // text after the closing quote
         }) {
        EXPECT_FALSE(CsvReader::parse(bad).ok()) << "accepted: " << ::testing::PrintToString(bad);
    }
}
