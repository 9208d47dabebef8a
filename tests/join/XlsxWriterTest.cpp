#include "join/XlsxWriter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "ListedTables.h"
#include "join/CsvWriter.h"
#include "join/KeyJoin.h"
#include "support/TestFiles.h"
#include "support/XlsxReadBack.h"

namespace korvelin {
namespace {

using test::fillView;
using test::ScriptRun;

using test::openpyxlMissing;

ScriptRun compareWithCsv(const std::string& workbook, const std::string& csv) {
    return test::compareWorkbookWithCsv(workbook, csv);
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Texts a spreadsheet would love to reinterpret, and the longest cells it
// holds, joined every way and read back cell for cell against the CSV.
TEST(XlsxWriter, WorkbookHoldsTheSameCellsAsTheCsv) {
    if (openpyxlMissing())
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl) to "
                        "read the workbook back";
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    ListViewData view1, view2;
    fillView(
        view1, 4,
        {{"00123", "=1+1", "TRUE", "1e5"},
         {"k2", "line one\nline two", "  padded  ", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
         {"k3", "", "<b>&amp;</b>", "\"quoted\", with comma\r\nand a CR LF"},
         {"k4", std::string(XlsxWriter::kMaxCellLength, 'x'),
          repeated(emoji, XlsxWriter::kMaxCellLength / 2) + "y", "-0"}});
    fillView(view2, 3,
             {{"r1", "00123", "2024-01-02"},
              {"r2", "k3", "@SUM(A1)"},
              {"r3", "k3", "3.14"},
              {"r4", "k9", "\t tab, _x0041_ and _x005f_x0041_ as typed"},
              {"r5", "k4", "+44 20"},
              // The library's escape of a control character starts with "_",
              // which would close the "_xHHHH" before it into an escape.
              {"r6", "k2", "_x0041\x01, _x005F\r and _x0041\t before control characters"},
              // Noncharacters XML forbids: raw, they make the sheet no XML at all.
              {"r7", "k2", "\xEF\xBF\xBF and \xEF\xBF\xBE, _x\xEF\xBF\xBF_"},
              // At the limit as shown, though escaped far past it.
              {"r8", "k2", repeated("_x0041_", XlsxWriter::kMaxCellLength / 7)},
              {"r9", "k3",
               (" " + repeated("_x0041_<&\x01\r\n", 3000)).substr(0, XlsxWriter::kMaxCellLength)}});

    auto join = KeyJoin::prepare(view1, 1, view2, 2);
    ASSERT_TRUE(join.ok());
    test::TempDir dir;
    for (const KeyJoinMode mode : {KeyJoinMode::Inner, KeyJoinMode::Left, KeyJoinMode::Full}) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)));
        const std::string workbook = dir.file("join.xlsx");
        const Status saved =
            XlsxWriter::save(workbook, [&](RowSink& sink) { join.value().write(mode, sink); });
        ASSERT_TRUE(saved.ok()) << saved.error();
        CsvWriter csv;
        join.value().write(mode, csv);
        const std::string csvPath = dir.write("join.csv", csv.text());
        const ScriptRun run = compareWithCsv(workbook, csvPath);
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

// What a workbook cannot hold fails the write with the place named, and the
// file that was there before is left as it was.
TEST(XlsxWriter, RefusesWhatASheetCannotHoldAndKeepsTheOldFile) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case {
        const char* name;
        std::function<void(RowSink&)> rows;
        const char* message;
    };
    auto oneCellAt = [](std::string text) {
        return [text](RowSink& sink) {
            sink.rowStart();
            sink.cell("fine");
            sink.rowEnd();
            sink.rowStart();
            sink.filler();
            sink.cell(text);
            sink.rowEnd();
        };
    };
    const Case cases[] = {
        {"one character too many", oneCellAt(std::string(XlsxWriter::kMaxCellLength + 1, 'x')),
         "The cell in row 2, column 2 holds 32,768 characters; a workbook cell holds at most "
         "32,767."},
        // Fewer code points than the limit, but more UTF-16 units.
        {"characters beyond U+FFFF count twice",
         oneCellAt(repeated(emoji, XlsxWriter::kMaxCellLength / 2 + 1)),
         "The cell in row 2, column 2 holds 32,768 characters"},
        {"too many columns",
         [](RowSink& sink) {
             sink.rowStart();
             for (std::uint32_t c = 0; c < XlsxWriter::kMaxColumns; ++c) sink.filler();
             sink.cell("one too many");
             sink.rowEnd();
         },
         "Row 1 of the joined table has more than 16,384 cells"},
        {"too many rows",
         [](RowSink& sink) {
             for (std::uint32_t r = 0; r <= XlsxWriter::kMaxRows; ++r) {
                 sink.rowStart();
                 sink.filler();
                 sink.rowEnd();
             }
         },
         "The joined table has more than 1,048,576 rows"},
    };
    test::TempDir dir;
    const std::string path = dir.write("kept.xlsx", "the old workbook");
    for (const auto& tc : cases) {
        const Status saved = XlsxWriter::save(path, tc.rows);
        ASSERT_FALSE(saved.ok()) << tc.name;
        EXPECT_TRUE(saved.error().starts_with(tc.message)) << tc.name << ": " << saved.error();
        EXPECT_EQ(test::readFile(path), "the old workbook") << tc.name;
    }
    // Nothing of the failed writes (hidden temporary files) is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.xlsx"});
}

}  // namespace
}  // namespace korvelin
