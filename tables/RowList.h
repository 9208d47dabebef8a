#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// A stored table's row list: its rows' labels, each followed by the
// store's separator ("Row 1||MySeparator123||Row 2||MySeparator123||").
// The reader labels every row, so the list is held as its row count alone
// and its text is written out only when asked for: for a table of millions
// of rows, the text would take as much memory as its cells, and reading the
// rows back would mean splitting it again.
class RowList {
public:
    RowList() = default;
    // "Row 1<separator>…Row count<separator>".
    static RowList ofRows(int count);

    std::string text() const;
    // The rows a listing shows, numbered 1 … rows().
    int rows() const { return count_; }

    friend bool operator==(const RowList& a, const RowList& b) { return a.count_ == b.count_; }
    // The list reads as its text does.
    friend bool operator==(const RowList& list, std::string_view text) {
        return list.text() == text;
    }

    static constexpr std::string_view kSeparator = "||MySeparator123||";

private:
    int count_ = 0;
};

}  // namespace korvelin
