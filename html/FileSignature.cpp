#include "html/FileSignature.h"

#include <algorithm>
#include <array>

namespace korvelin {
namespace {

constexpr std::string_view kExcel = "an Excel workbook";
constexpr std::string_view kOldOffice =
    "an older Microsoft Office document, such as an .xls workbook";
constexpr std::string_view kOpenDocumentSheet = "an OpenDocument spreadsheet";

// A zip archive by what it holds: office documents are zip archives whose
// part names give them away, in the local headers near the start or in the
// central directory at the end.
std::string_view zipKind(std::string_view bytes) {
    constexpr std::size_t kLook = 1 << 16;
    const std::string_view head = bytes.substr(0, kLook);
    const std::string_view tail = bytes.substr(bytes.size() - std::min(bytes.size(), kLook));
    const auto holds = [&](std::string_view name) {
        return head.find(name) != std::string_view::npos ||
               tail.find(name) != std::string_view::npos;
    };
    if (holds("mimetypeapplication/vnd.oasis.opendocument.spreadsheet")) return kOpenDocumentSheet;
    if (holds("mimetypeapplication/vnd.oasis.opendocument.text")) return "an OpenDocument text";
    if (holds("xl/workbook")) return kExcel;
    if (holds("word/document")) return "a Word document";
    if (holds("ppt/presentation")) return "a PowerPoint presentation";
    if (holds("[Content_Types].xml")) return "an Office document";
    return "a ZIP archive";
}

// The kinds a spreadsheet program writes (workbooks old and new, OpenDocument
// spreadsheets): the user may need telling how to get HTML out of them.
bool isSpreadsheet(std::string_view kind) {
    return kind == kExcel || kind == kOldOffice || kind == kOpenDocumentSheet;
}

}  // namespace

std::string FileSignature::describe(std::string_view bytes) {
    struct Known {
        std::string_view signature;
        std::string_view kind;
    };
    static constexpr std::array<Known, 10> kKnown{{
        {"\x89PNG\r\n\x1A\n", "a PNG image"},
        {"\xFF\xD8\xFF", "a JPEG image"},
        {"GIF87a", "a GIF image"},
        {"GIF89a", "a GIF image"},
        {"%PDF-", "a PDF document"},
        {std::string_view("\x1F\x8B\x08", 3), "a gzip-compressed file"},
        {std::string_view("\xFD"
                          "7zXZ\x00",
                          6),
         "an xz-compressed file"},
        {"7z\xBC\xAF\x27\x1C", "a 7z archive"},
        {"\x7F"
         "ELF",
         "a program (ELF)"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", kOldOffice},
    }};
    for (const Known& known : kKnown) {
        if (bytes.starts_with(known.signature)) return std::string(known.kind);
    }
    // "BZh", a block size digit, then the block magic: bare "BZh" may begin a text.
    if (bytes.size() >= 10 && bytes.starts_with("BZh") && bytes[3] >= '1' && bytes[3] <= '9' &&
        bytes.substr(4, 6) == "1AY&SY") {
        return "a bzip2-compressed file";
    }
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
        bytes.starts_with("PK\x07\x08")) {
        return std::string(zipKind(bytes));
    }
    return {};
}

std::string FileSignature::refusal(const std::string& name, const std::string& kind) {
    std::string message = name + " is not an HTML file (it looks like " + kind + ")";
    if (isSpreadsheet(kind)) {
        message +=
            ". Korvelin reads the tables of HTML files: save the sheet as a web page (HTML) "
            "in the spreadsheet program, and choose that file";
    }
    return message;
}

}  // namespace korvelin
