// The workbook reader of the join's fuzz target: it must read what the
// spreadsheet library writes (both ways it stores texts) cell for cell, and
// refuse the damaged zips and the sheets a writer must not produce.
#include "XlsxReader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

using korvelin::fuzz::XlsxReader;
using Rows = std::vector<XlsxReader::Row>;

namespace {

struct Written {
    std::uint32_t row;  // from 0, as the library counts
    std::uint16_t column;
    std::string text;
};

// A workbook of one sheet written by the library itself, as bytes. Constant
// memory writes texts inline, the other mode into the shared strings.
std::string workbookOf(const std::vector<Written>& cells, bool constantMemory) {
    std::string folder = ::testing::TempDir() + "xlsx-reader-XXXXXX";
    if (!::mkdtemp(folder.data())) return {};
    const std::string path = folder + "/book.xlsx";
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Join Results");
    for (const Written& c : cells)
        worksheet_write_string(sheet, c.row, c.column, c.text.c_str(), nullptr);
    workbook_close(book);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
    return bytes.str();
}

const std::vector<Written> kCells = {
    {0, 0, "a & <b> \"q\" 'x'"},
    {0, 2, " edges kept "},
    {1, 27, "\x01 control\r\nline"},
    {1, 28, "_x005F_x0041_ typed, _x0041_ decoded"},
    {4, 1, "\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80"},
};

const std::string kWorkbook =
    R"(<?xml version="1.0"?><workbook><sheets><sheet name="Join Results"/></sheets></workbook>)";

std::string sheetOf(const std::string& rows) {
    return "<?xml version=\"1.0\"?>\n<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

std::string inlineCell(const std::string& place, const std::string& t) {
    return "<c r=\"" + place + "\" t=\"inlineStr\"><is>" + t + "</is></c>";
}

}  // namespace

TEST(XlsxReader, ReadsTheLibrarysCellsAtTheirPlaces) {
    const Rows expected = {
        {1, {{1, "a & <b> \"q\" 'x'"}, {3, " edges kept "}}},
        {2, {{28, "\x01 control\r\nline"}, {29, "_x0041_ typed, A decoded"}}},
        {5, {{2, "\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80"}}},
    };
    for (const bool constantMemory : {true, false}) {
        const auto read = XlsxReader::read(workbookOf(kCells, constantMemory));
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.sheetNames, std::vector<std::string>{"Join Results"});
        EXPECT_EQ(read.rows, expected) << "constant memory " << constantMemory;
    }

    // What the library does not write but an XML reader reads: references,
    // line ends, rich text runs, a row without cells.
    const auto parts = XlsxReader::readParts(
        kWorkbook,
        sheetOf("<row r=\"1\"/><row r=\"2\">" + inlineCell("B2", "<t>&#x41;&#66;\r\nc\rd&gt;</t>") +
                "<c r=\"C2\" t=\"s\"><v>0</v></c></row>"),
        std::string_view(
            "<sst><si><r><t>one</t></r><r><t xml:space=\"preserve\"> two</t></r></si></sst>"));
    ASSERT_TRUE(parts.ok()) << parts.error;
    EXPECT_EQ(parts.rows, (Rows{{2, {{2, "AB\nc\nd>"}, {3, "one two"}}}}));
}

TEST(XlsxReader, RefusesDamagedZips) {
    const std::string good = workbookOf(kCells, true);
    ASSERT_TRUE(XlsxReader::read(good).ok());
    const std::string sheet = "xl/worksheets/sheet1.xml";
    // The sheet's local header is the name's first place in the file, its
    // directory entry the last.
    const std::size_t local = good.find(sheet) - 30;
    const std::size_t central = good.rfind(sheet) - 46;
    const std::size_t data =
        local + 30 + sheet.size() + static_cast<unsigned char>(good[local + 28]);
    const std::pair<const char*, std::function<void(std::string&)>> cases[] = {
        {"a byte of the sheet's data changed", [&](std::string& b) { b[data + 40] ^= 0x20; }},
        {"the sheet's CRC-32 changed in the directory",
         [&](std::string& b) { b[central + 16] ^= 0x01; }},
        {"the last byte cut", [](std::string& b) { b.pop_back(); }},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"the sheet's header damaged", [&](std::string& b) { b[local] = 'X'; }},
        {"the sheet's name changed in its header", [&](std::string& b) { b[local + 30] = 'Y'; }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    for (const auto& [name, damage] : cases) {
        std::string bytes = good;
        damage(bytes);
        const auto read = XlsxReader::read(bytes);
        EXPECT_FALSE(read.ok()) << "accepted: " << name;
        EXPECT_TRUE(read.rows.empty()) << name;
    }
}

TEST(XlsxReader, RefusesSheetsAWriterMustNotWrite) {
    const std::string text = inlineCell("A1", "<t>x</t>");
    const std::string cases[] = {
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",                      // a number
        "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>1+1</f><v>2</v></c></row>",  // a formula
        "<row r=\"1\">" + inlineCell("A1", "<t> lead</t>") + "</row>",      // edge not kept
        "<row r=\"1\">" + inlineCell("A1", "<t>a\x01</t>") + "</row>",      // raw control
        "<row r=\"1\">" + inlineCell("A1", "<t>_xD800_</t>") + "</row>",    // surrogate
        "<row r=\"1\">" + inlineCell("A1", "<t>&nbsp;</t>") + "</row>",     // HTML entity
        "<row r=\"1\">" + inlineCell("A2", "<t>x</t>") + "</row>",          // another row
        "<row r=\"1\">" + inlineCell("B1", "<t>x</t>") + text + "</row>",   // out of order
        "<row r=\"2\">" + inlineCell("A2", "<t>x</t>") + "</row><row r=\"1\">" + text +
            "</row>",                                           // rows backwards
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",  // no strings
        "<row r=\"1\">" + text,                                 // never closed
    };
    for (const std::string& bad : cases) {
        const auto read = XlsxReader::readParts(kWorkbook, sheetOf(bad), std::nullopt);
        EXPECT_FALSE(read.ok()) << "accepted: " << ::testing::PrintToString(bad);
    }
}
