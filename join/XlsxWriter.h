#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "join/RowSink.h"
#include "join/WorkbookPatch.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvelin {

// The rows of a join as a spreadsheet workbook (.xlsx) of one sheet, "Join
// Results". Every cell is a text cell holding exactly the cell's text, so
// "00123" keeps its zeros and "=1+1" stays text instead of becoming a formula
// that runs when the file is opened. Fillers are empty cells; fillers past the
// result's width are left out, so no row reaches past the header. A header row
// is bold, stays in view when the sheet scrolls, and carries the sheet's
// filter buttons over every row.
//
// A sheet holds at most 1,048,576 rows and 16,384 columns, and a cell at most
// 32,767 characters; anything larger fails the write with a message naming the
// place, rather than a workbook that silently lost part of the join.
//
// Rows are streamed to disk as they come (the library's constant-memory
// mode), so a large join does not hold its whole sheet in memory twice.
class XlsxWriter final : public RowSink {
public:
    static constexpr std::string_view kSheetName = "Join Results";
    static constexpr std::uint32_t kMaxRows = 1'048'576;
    static constexpr std::uint32_t kMaxColumns = 16'384;
    static constexpr std::size_t kMaxCellLength =
        32'767;  // in UTF-16 code units, as spreadsheets count

    // Writes the rows that `produce` sends into a workbook that replaces
    // `path` atomically: on any failure the old file stays as it was.
    static Status save(const std::string& path, const std::function<void(RowSink&)>& produce);

    // A workbook written to exactly `path` by close(); save() is the safe way in.
    explicit XlsxWriter(const std::string& path);
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void width(std::size_t columns) override { width_ = columns; }
    void headerRow(const std::vector<std::string>& names) override;
    void rowStart() override;
    void cell(std::string_view text) override;
    void filler() override;
    void rowEnd() override;

    // True once a cell or row was refused; later cells are ignored.
    bool failed() const { return failed_; }
    // Writes the file and returns the first failure, if any.
    Status close();

private:
    void fail(std::string message);

    std::string path_;
    std::string temporaryFolder_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::uint64_t row_ = 0;          // rows started, so the current row's number from 1
    std::uint64_t column_ = 0;       // cells of the current row so far
    std::uint64_t lastTextRow_ = 0;  // the last row given a text: the sheet's last row
    std::size_t width_ = 0;          // 0: rows keep their own lengths
    std::size_t headerColumns_ = 0;
    lxw_format* format_ = nullptr;  // of the cells being written; none for body rows
    bool failed_ = false;
    std::string error_;
    std::string buffer_;   // the cell's text with the terminator the library needs
    WorkbookPatch patch_;  // cells the library would refuse, put in afterwards
};

}  // namespace korvelin
