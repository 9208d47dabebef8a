#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "join/RowSink.h"

namespace korvelin {

// The rows of a join as RFC 4180 CSV: fields separated by commas, every
// record ended by CR LF, a field quoted (with inner quotes doubled) when it
// holds a comma, a quote, CR or LF. A filler cell is an empty field. Rows
// keep their own lengths, as in the HTML table. Text passes through as UTF-8
// bytes, without a byte-order mark.
class CsvWriter final : public RowSink {
public:
    void reserve(std::size_t bytes) { text_.reserve(bytes); }

    void rowStart() override { fields_ = 0; }
    void cell(std::string_view text) override;
    void filler() override { cell({}); }
    void rowEnd() override;

    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

    static bool needsQuotes(std::string_view field);

private:
    std::string text_;
    std::size_t fields_ = 0;
    bool lastEmpty_ = false;
};

}  // namespace korvelin
