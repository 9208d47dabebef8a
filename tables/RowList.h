#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

// A stored table's row list: its rows' labels, each followed by the
// store's separator ("Row 1||MySeparator123||Row 2||MySeparator123||").
// A non-empty label's place, from 1, is the row number its cells are stored
// under. The list of a table read from a file is that text for its row
// count, held as the count alone and written out only when asked for: for a
// table of millions of rows, the text would take as much memory as its cells.
class RowList {
public:
    RowList() = default;
    // Any text, such as one a caller made itself.
    RowList(std::string text) : text_(std::move(text)) {}  // NOLINT: a text is a row list
    // "Row 1<separator>…Row count<separator>".
    static RowList ofRows(int count);

    std::string text() const;
    // How many labels are not empty: the rows a listing shows.
    long long rows() const;
    // Calls `f` with the place of every label that is not empty, in order.
    template <class F>
    void forEachRow(F f) const {
        if (count_) {
            for (int row = 1; row <= *count_; ++row) f(row);
            return;
        }
        int row = 0;
        for (std::size_t start = 0; start <= text_.size();) {
            std::size_t stop = text_.find(kSeparator, start);
            if (stop == std::string::npos) stop = text_.size();
            ++row;
            if (stop > start) f(row);
            start = stop + kSeparator.size();
        }
    }

    friend bool operator==(const RowList& a, const RowList& b);

    static constexpr std::string_view kSeparator = "||MySeparator123||";

private:
    std::string text_;
    std::optional<int> count_;
};

}  // namespace korvelin
