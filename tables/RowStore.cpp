#include "tables/RowStore.h"

namespace korvelin {

RowStore::Side RowStore::side(int s) {
    if (s == 1) return {mColRows1, mColColumnsCount1, mDicColumns1};
    return {mColRows2, mColColumnsCount2, mDicColumns2};
}

RowStore::ConstSide RowStore::side(int s) const {
    if (s == 1) return {mColRows1, mColColumnsCount1, mDicColumns1};
    return {mColRows2, mColColumnsCount2, mDicColumns2};
}

std::string RowStore::tableName(int number) {
    return "Table " + std::to_string(number);
}

std::string RowStore::rowListText(int count) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * (kSeparator.size() + 10));
    for (int m = 1; m <= count; ++m) {
        text += "Row ";
        text += std::to_string(m);
        text += kSeparator;
    }
    return text;
}

}  // namespace korvelin
