#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// What a file is when its first bytes carry the signature of a known binary
// format: an image, a PDF, an archive, an office document, a program. Such a
// file is no HTML however it is named; read as text it would only ever give
// "no tables", which says nothing of the mistake.
struct FileSignature {
    // "a PNG image", "an Excel workbook", …; "" when the bytes carry no
    // signature known here (HTML, text, or anything else).
    static std::string describe(std::string_view bytes);
    // "NAME is not an HTML file (it looks like KIND)", with a hint for a
    // spreadsheet.
    static std::string refusal(const std::string& name, const std::string& kind);
};

}  // namespace korvelin
