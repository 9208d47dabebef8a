#include "join/WorkbookCheck.h"

#include <unzip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace korvelin {
namespace {

constexpr std::string_view kSheetEnd = "</worksheet>";
constexpr std::string_view kRowStart = "<row r=\"";

// What the sheet part shows as it streams by: the number of its last row and
// its last bytes. A row start cut across two reads is carried over.
class SheetScan {
public:
    void feed(std::string_view chunk) {
        std::string text = carry_;
        text.append(chunk);
        for (std::size_t at = text.find(kRowStart); at != std::string::npos;
             at = text.find(kRowStart, at + 1)) {
            const std::size_t digits = at + kRowStart.size();
            const std::size_t quote = text.find('"', digits);
            if (quote == std::string::npos) break;  // the rest comes with the next read
            std::from_chars(text.data() + digits, text.data() + quote, lastRow_);
        }
        // A row start read again from the carry gives the same number.
        carry_ = text.substr(text.size() - std::min<std::size_t>(text.size(), 256));
    }
    std::uint64_t lastRow() const { return lastRow_; }
    bool ended() const {
        std::string_view tail = carry_;
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
            tail.remove_suffix(1);
        return tail.ends_with(kSheetEnd);
    }

private:
    std::string carry_;
    std::uint64_t lastRow_ = 0;
};

std::string cutShort(const std::string& part) {
    return "The workbook could not be written in full: its part " + part +
           " came out cut short. The spreadsheet library writes through temporary files; "
           "the disk or the temporary folder may be full, or a file size limit reached.";
}

// Inflates the current part; false when it is empty, does not inflate or
// fails its CRC. The sheet part is scanned on the way.
bool readPart(unzFile zip, SheetScan* sheet) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    std::array<char, 1 << 16> buffer{};
    std::uint64_t total = 0;
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        total += static_cast<std::uint64_t>(n);
        if (sheet) sheet->feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    const int closed = unzCloseCurrentFile(zip);
    return n == 0 && closed == UNZ_OK && total > 0;
}

}  // namespace

Status WorkbookCheck::verify(const std::string& path, std::uint64_t lastRow) {
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        return Error{
            "The workbook could not be written in full: the file is not a readable "
            "zip archive."};
    }
    Status status;
    bool sawSheet = false;
    SheetScan sheet;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK && status.ok();
         more = unzGoToNextFile(zip)) {
        std::array<char, 512> name{};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size() - 1, nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            status = Error{cutShort("(unreadable)")};
            break;
        }
        const bool isSheet = std::string_view(name.data()) == kSheetPart;
        sawSheet = sawSheet || isSheet;
        if (!readPart(zip, isSheet ? &sheet : nullptr)) status = Error{cutShort(name.data())};
    }
    unzClose(zip);
    if (!status.ok()) return status;
    if (!sawSheet) return Error{cutShort(kSheetPart)};
    if (!sheet.ended() || sheet.lastRow() != lastRow) return Error{cutShort(kSheetPart)};
    return {};
}

}  // namespace korvelin
