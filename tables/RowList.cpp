/*
 * Holds a row list as its count alone and writes its label text only when text() asks for it.
 */
#include "tables/RowList.h"

namespace korvelin {

RowList RowList::ofRows(int count) {
    RowList list;
    // A negative count becomes 0, so text() then gives an empty string.
    list.count_ = count < 0 ? 0 : count;
    return list;
}

std::string RowList::text() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(count_) * (kSeparator.size() + 10));
    for (int m = 1; m <= count_; ++m) {
        text += "Row ";
        text += std::to_string(m);
        text += kSeparator;
    }
    return text;
}

}  // namespace korvelin
