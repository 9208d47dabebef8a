#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "join/TextSink.h"

namespace korvelin {

// The HTML text of a join result: a fixed head, one line per row start, cell
// and row end, and a fixed end without a line break of its own. Lines end in
// CR LF. The text is built straight into one string, reserved up front when
// the caller knows the size (see cellSize()).
class ResultDocument final : public TextSink {
public:
    // The document is written in UTF-8; without the declaration a browser
    // falls back to windows-1252 and shows every non-ASCII cell as mojibake.
    static constexpr std::string_view kHead =
        "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n";
    static constexpr std::string_view kEnd = "</table></body></html>";
    static constexpr std::string_view kRowStart = "<tr>\r\n";
    static constexpr std::string_view kRowEnd = "</tr>\r\n";
    static constexpr std::string_view kFiller = "<td>&nbsp;</td>\r\n";
    static constexpr std::string_view kCellOpen = "<td>";
    static constexpr std::string_view kCellClose = "</td>\r\n";
    static constexpr std::string_view kHeaderStart = "<thead>\r\n<tr>\r\n";
    static constexpr std::string_view kHeaderEnd = "</tr>\r\n</thead>\r\n";
    static constexpr std::string_view kNameOpen = "<th>";
    static constexpr std::string_view kNameClose = "</th>\r\n";

    void begin() { text_.append(kHead); }
    void end() { text_.append(kEnd); }

    // A table head, so that the preview and any browser show it as one.
    void headerRow(const std::vector<std::string>& names) override;
    void rowStart() override { text_.append(kRowStart); }
    void cell(std::string_view text) override;
    void filler() override { text_.append(kFiller); }
    void rowEnd() override {
        text_.append(kRowEnd);
        rowDone();
    }

    // Bytes that cell(text) appends.
    static std::size_t cellSize(std::string_view text);
    // Bytes that headerRow(names) appends.
    static std::size_t headerSize(const std::vector<std::string>& names);
    // Appends `text` with "&", "<" and ">" written as entities. A cell holds
    // rendered text whose entities were already decoded, so writing it raw
    // would turn "&lt;script&gt;" back into a live element and make "a<b"
    // vanish as a broken tag. Quotes and line breaks stay as they are.
    static void appendEscaped(std::string& out, std::string_view text);
};

}  // namespace korvelin
