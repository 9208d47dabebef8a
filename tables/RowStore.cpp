/*
 * Picks one side's three members by number and formats a table's name, row list text and
 * table-list entry. Any side number other than 1 gives side 2's members.
 */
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
    return RowList::ofRows(count).text();
}

std::string RowStore::tableListEntry(int number, std::string_view label, int rows, int columns) {
    std::string entry = tableName(number);
    // White space runs fold to one space; a caption may be long or span lines.
    std::string folded;
    for (const char c : label) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        // Leading white space is dropped, and each later run keeps only its first character, as a
        // space; so a tab and two newlines between words leave one space.
        if (space && (folded.empty() || folded.back() == ' ')) continue;
        folded += space ? ' ' : c;
    }
    while (!folded.empty() && folded.back() == ' ') folded.pop_back();
    if (!folded.empty()) {
        constexpr std::size_t kMaxLabel = 60;
        std::size_t characters = 0, cut = 0;
        for (; cut < folded.size(); ++cut) {
            // Only bytes not of the form 10xxxxxx start a UTF-8 character, so the 61st such byte
            // stops the loop. That keeps 60 whole characters, and an ellipsis follows when bytes
            // are left over.
            if ((static_cast<unsigned char>(folded[cut]) & 0xC0) != 0x80 &&
                ++characters > kMaxLabel)
                break;
        }
        entry += " \u00B7 " + folded.substr(0, cut) + (cut < folded.size() ? "\u2026" : "");
    }
    // Exactly 1 takes the singular: "(1 row × 3 columns)".
    entry += " (" + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " \u00D7 " +
             std::to_string(columns) + (columns == 1 ? " column)" : " columns)");
    return entry;
}

}  // namespace korvelin
