#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "join/TextSink.h"

namespace korvelin {

// The rows of a join as RFC 4180 CSV: fields separated by commas, every
// record ended by CR LF, a field quoted (with inner quotes doubled) when it
// holds a comma, a quote, CR or LF. A filler cell is an empty field. Once
// told the result's width, every record has that many fields, as CSV readers
// expect: a short row is padded with empty fields and fillers past the width
// are left out. Text passes through as UTF-8 bytes, without a byte-order mark.
class CsvWriter final : public TextSink {
public:
    void width(std::size_t columns) override { width_ = columns; }
    void rowStart() override { fields_ = 0; }
    void cell(std::string_view text) override;
    void filler() override;
    void rowEnd() override;

    static bool needsQuotes(std::string_view field);

private:
    std::size_t fields_ = 0;
    std::size_t width_ = 0;  // 0: rows keep their own lengths
    bool lastEmpty_ = false;
};

}  // namespace korvelin
