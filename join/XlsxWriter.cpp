#include "join/XlsxWriter.h"

#include <xlsxwriter.h>

#include "base/Numbers.h"
#include "join/WorkbookCheck.h"
#include "join/WorkbookPatch.h"
#include "platform/ErrorOutputCapture.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"

namespace korvelin {
namespace {

// Characters as a spreadsheet counts them: UTF-16 code units, so a character
// beyond U+FFFF (an emoji) counts twice.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;
        if (byte >= 0xF0) ++units;
    }
    return units;
}

// Characters as the library counts them when it checks a text's length:
// code points.
std::size_t codePoints(std::string_view text) {
    std::size_t points = 0;
    for (const char c : text) points += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return points;
}

// The `<t>` element the library would write for an already escaped text:
// XML's specials as entities, control characters but tab and line feed as
// "_xHHHH_", white space at either end kept.
std::string textElement(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::string element =
        space(text.front()) || space(text.back()) ? "<t xml:space=\"preserve\">" : "<t>";
    element.reserve(text.size() + text.size() / 8 + 32);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&') {
            element += "&amp;";
        } else if (c == '<') {
            element += "&lt;";
        } else if (c == '>') {
            element += "&gt;";
        } else if (byte < 0x20 && c != '\t' && c != '\n') {
            element += "_x00";
            element += kHex[byte >> 4];
            element += kHex[byte & 15];
            element += '_';
        } else {
            element += c;
        }
    }
    return element + "</t>";
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when `text` at `at` will read as "_xHHHH_" once written: the format's
// escape of one character, which spreadsheet programs decode when they read
// the file. The closing underscore may be the text's own, or the first
// character of the library's escape of a control character that follows
// (it escapes all but tab and line feed; taking those too costs at most an
// underscore escaped without need, which still reads back as one).
bool opensEscapeAt(std::string_view text, std::size_t at) {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x') return false;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (!isHex(text[i])) return false;
    }
    const auto next = static_cast<unsigned char>(text[at + 6]);
    return next == '_' || next < 0x20;
}

// The noncharacter U+FFFE or U+FFFF at `at` (UTF-8 EF BF BE or EF BF BF):
// XML forbids both, and a sheet holding one raw is no XML at all, so that
// the whole workbook fails to open.
std::string_view nonCharacterAt(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || text[at] != '\xEF' || text[at + 1] != '\xBF') return {};
    if (text[at + 2] == '\xBE') return "_xFFFE_";
    if (text[at + 2] == '\xBF') return "_xFFFF_";
    return {};
}

// The cell text as the workbook must hold it. The library writes control
// characters as "_xHHHH_" but leaves a literal "_x0041_" alone, which would
// then open as "A", and so would "_x0041" before a control character; the
// underscore is written as "_x005F_" so the text reads back as it was. The
// noncharacters XML forbids, which the library passes through, are escaped
// the same way.
void escapeInto(std::string& out, std::string_view text) {
    out.clear();
    std::size_t plain = 0;
    for (std::size_t at = text.find_first_of("_\xEF"); at != std::string_view::npos;
         at = text.find_first_of("_\xEF", at + 1)) {
        if (text[at] == '_') {
            if (!opensEscapeAt(text, at)) continue;
            out.append(text.substr(plain, at - plain));
            out.append("_x005F");
            plain = at;
            continue;
        }
        const std::string_view escape = nonCharacterAt(text, at);
        if (escape.empty()) continue;
        out.append(text.substr(plain, at - plain));
        out.append(escape);
        plain = at + 3;
        at += 2;
    }
    out.append(text.substr(plain));
}

// Why the library failed, as one clause: the system's reason when its lines
// on the standard error name one ("System error = No space left on device"),
// else its first line without the source-file prefix, else its error text.
std::string libraryCause(lxw_error error, const std::string& lines) {
    constexpr std::string_view kSystem = "System error = ";
    if (const std::size_t at = lines.find(kSystem); at != std::string::npos) {
        const std::size_t from = at + kSystem.size();
        return lines.substr(from, lines.find('\n', from) - from);
    }
    std::string cause = lines.substr(0, lines.find('\n'));
    for (const char* tag : {"[ERROR]", "[WARNING]"}) {
        if (cause.rfind(tag, 0) == 0) cause.erase(0, std::string_view(tag).size());
    }
    if (!cause.empty() && cause[0] == '[') cause.erase(0, cause.find("]: ") + 3);
    if (cause.find_first_not_of(' ') == std::string::npos) cause = lxw_strerror(error);
    cause.erase(0, cause.find_first_not_of(' '));
    while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ')) cause.pop_back();
    return cause;
}

// The library's report lines begin so.
constexpr const char* kLibraryLines = "[";

}  // namespace

Status XlsxWriter::save(const std::string& path, const std::function<void(RowSink&)>& produce) {
    return Files::replaceAtomically(path, [&](const std::string& temporary) {
        XlsxWriter writer(temporary);
        produce(writer);
        return writer.close();
    });
}

XlsxWriter::XlsxWriter(const std::string& path) : path_(path) {
    // The library keeps each sheet's rows in a temporary file until close;
    // the private folder keeps them from other users.
    if (auto folder = TempFolder::path()) temporaryFolder_ = folder.value();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporaryFolder_.empty() ? nullptr : temporaryFolder_.data();
    // Past 4 GB uncompressed the zip needs its 64-bit form; a big join gets there.
    options.use_zip64 = LXW_TRUE;
    ErrorOutputCapture library;
    workbook_ = workbook_new_opt(path_.c_str(), &options);
    const std::string sheetName(kSheetName);
    if (workbook_) sheet_ = workbook_add_worksheet(workbook_, sheetName.c_str());
    const std::string lines = library.finish(kLibraryLines);
    if (!workbook_) {
        fail("Could not start a workbook: " + libraryCause(LXW_ERROR_MEMORY_MALLOC_FAILED, lines) +
             ".");
    } else if (!sheet_) {
        fail("Could not add the sheet \"" + sheetName +
             "\" to the workbook: " + libraryCause(LXW_ERROR_CREATING_TMPFILE, lines) + ".");
    }
}

XlsxWriter::~XlsxWriter() {
    // A writer dropped without close() still frees the library's state and
    // its temporary files; the half-made file is the caller's to discard.
    if (workbook_) (void)close();
}

void XlsxWriter::fail(std::string message) {
    if (failed_) return;
    failed_ = true;
    error_ = std::move(message);
}

void XlsxWriter::rowStart() {
    ++row_;
    column_ = 0;
    if (row_ > kMaxRows)
        fail("The joined table has more than " + Numbers::grouped(kMaxRows) +
             " rows, more than a workbook sheet can hold.");
}

void XlsxWriter::cell(std::string_view text) {
    ++column_;
    if (failed_) return;
    if (column_ > kMaxColumns) {
        fail("Row " + Numbers::grouped(row_) + " of the joined table has more than " +
             Numbers::grouped(kMaxColumns) + " cells, more than a workbook sheet can hold.");
        return;
    }
    if (text.empty()) return;  // an empty text is an empty cell
    if (const std::size_t length = utf16Length(text); length > kMaxCellLength) {
        fail("The cell in row " + Numbers::grouped(row_) + ", column " + Numbers::grouped(column_) +
             " holds " + Numbers::grouped(length) + " characters; a workbook cell holds at most " +
             Numbers::grouped(kMaxCellLength) + ".");
        return;
    }
    // The library wants a terminated string; cells are views into larger
    // storage, so one buffer is reused rather than a string per cell.
    escapeInto(buffer_, text);
    if (codePoints(buffer_) > kMaxCellLength) {
        // Our escapes lengthened a text within the limit past the library's
        // check of it: the cell goes in after the library has done.
        auto marker = patch_.keep(textElement(buffer_));
        if (!marker) {
            fail(marker.error());
            return;
        }
        buffer_ = std::move(marker).value();
    }
    const lxw_error error =
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_ - 1),
                               static_cast<lxw_col_t>(column_ - 1), buffer_.c_str(), format_);
    if (error != LXW_NO_ERROR) {
        fail("The cell in row " + Numbers::grouped(row_) + ", column " + Numbers::grouped(column_) +
             " could not be written: " + lxw_strerror(error) + ".");
        return;
    }
    lastTextRow_ = row_;
}

void XlsxWriter::headerRow(const std::vector<std::string>& names) {
    if (!failed_ && row_ == 0) {
        format_ = workbook_add_format(workbook_);
        if (format_) format_set_bold(format_);
        worksheet_freeze_panes(sheet_, 1, 0);
        headerColumns_ = names.size();
    }
    rowStart();
    for (const std::string& name : names) cell(name);
    rowEnd();
    format_ = nullptr;
}

void XlsxWriter::filler() {
    if (width_ != 0 && column_ >= width_) return;
    ++column_;
    if (column_ > kMaxColumns)
        fail("Row " + Numbers::grouped(row_) + " of the joined table has more than " +
             Numbers::grouped(kMaxColumns) + " cells, more than a workbook sheet can hold.");
}

void XlsxWriter::rowEnd() {}

Status XlsxWriter::close() {
    if (workbook_) {
        if (headerColumns_ > 0 && !failed_) {
            const lxw_error error =
                worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(row_ > 0 ? row_ - 1 : 0),
                                     static_cast<lxw_col_t>(headerColumns_ - 1));
            if (error != LXW_NO_ERROR)
                fail(std::string("Could not set the sheet's filter: ") + lxw_strerror(error) + ".");
        }
        ErrorOutputCapture library;
        const lxw_error error = workbook_close(workbook_);
        const std::string lines = library.finish(kLibraryLines);
        workbook_ = nullptr;
        sheet_ = nullptr;
        if (error != LXW_NO_ERROR) {
            fail("Could not write the workbook of " + Numbers::grouped(row_) +
                 " rows: " + libraryCause(error, lines) + ".");
        }
        if (!failed_) {
            if (Status patched = patch_.replace(path_); !patched) fail(patched.error());
        }
        // The library reports success even when its temporary files could
        // not be written; the workbook is read back to be sure.
        if (!failed_) {
            if (Status whole = WorkbookCheck::verify(path_, lastTextRow_); !whole)
                fail(whole.error());
        }
    }
    if (failed_) return Error{error_};
    return {};
}

}  // namespace korvelin
