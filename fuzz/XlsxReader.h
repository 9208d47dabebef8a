#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::fuzz {

// A strict reader of the workbooks the join writes, of our own, so that the
// writer's output is judged by code that does not share its mistakes (nor
// those of the library it writes through).
//
// The file is a zip: every entry is inflated (or stored) and checked against
// its sizes and CRC-32. The workbook's sheet names come from xl/workbook.xml;
// the cells of the first sheet from xl/worksheets/sheet1.xml, their texts
// inline or in xl/sharedStrings.xml, with XML entities and the format's
// "_xHHHH_" escapes decoded and line ends read as an XML reader reads them.
// What such a file has no business holding is refused rather than read past:
// a cell that is not text, a cell out of order or outside its row, a raw
// character XML forbids, a text with white space at an edge that is not
// marked to be kept (spreadsheet programs would drop it), a broken escape.
// Zip64 records (files past 4 GB) are refused too: the reader is for the
// small workbooks of the fuzz targets.
class XlsxReader {
public:
    struct Cell {
        std::uint32_t column = 0;  // from 1
        std::string text;
        bool operator==(const Cell&) const = default;
    };
    struct Row {
        std::uint32_t number = 0;  // from 1
        std::vector<Cell> cells;
        bool operator==(const Row&) const = default;
    };
    struct Workbook {
        std::string error;  // empty when the workbook is well formed
        std::vector<std::string> sheetNames;
        std::vector<Row> rows;  // the first sheet's rows that hold cells, in order
        bool ok() const { return error.empty(); }
    };
    struct Archive {
        std::string error;  // empty when the zip is well formed
        std::map<std::string, std::string, std::less<>> entries;  // by name, inflated
        bool ok() const { return error.empty(); }
    };

    // The whole .xlsx file.
    static Workbook read(std::string_view bytes);
    // Every entry of a zip.
    static Archive unzip(std::string_view bytes);
    // The workbook from the XML of its parts; no shared strings when the zip
    // holds none.
    static Workbook readParts(std::string_view workbook, std::string_view sheet,
                              std::optional<std::string_view> sharedStrings);
};

}  // namespace korvelin::fuzz
