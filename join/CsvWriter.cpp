#include "join/CsvWriter.h"

namespace korvelin {

bool CsvWriter::needsQuotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void CsvWriter::cell(std::string_view text) {
    if (fields_++ > 0) text_ += ',';
    lastEmpty_ = text.empty();
    if (!needsQuotes(text)) {
        text_.append(text);
        return;
    }
    text_ += '"';
    std::size_t plain = 0;
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"', quote + 1)) {
        text_.append(text.substr(plain, quote + 1 - plain));
        text_ += '"';
        plain = quote + 1;
    }
    text_.append(text.substr(plain));
    text_ += '"';
}

void CsvWriter::filler() {
    if (width_ == 0 || fields_ < width_) cell({});
}

void CsvWriter::rowEnd() {
    while (fields_ < width_) cell({});
    // A record of one empty field would otherwise be an empty line, which
    // readers take for a record without fields.
    if (fields_ == 1 && lastEmpty_) text_ += "\"\"";
    text_ += "\r\n";
    rowDone();
}

}  // namespace korvelin
