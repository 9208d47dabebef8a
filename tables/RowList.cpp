#include "tables/RowList.h"

namespace korvelin {

RowList RowList::ofRows(int count) {
    RowList list;
    list.count_ = count < 0 ? 0 : count;
    return list;
}

std::string RowList::text() const {
    if (!count_) return text_;
    std::string text;
    text.reserve(static_cast<std::size_t>(*count_) * (kSeparator.size() + 10));
    for (int m = 1; m <= *count_; ++m) {
        text += "Row ";
        text += std::to_string(m);
        text += kSeparator;
    }
    return text;
}

long long RowList::rows() const {
    if (count_) return *count_;
    long long rows = 0;
    forEachRow([&rows](int) { ++rows; });
    return rows;
}

bool operator==(const RowList& a, const RowList& b) {
    if (a.count_ && b.count_) return *a.count_ == *b.count_;
    return a.text() == b.text();
}

}  // namespace korvelin
