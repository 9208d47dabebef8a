#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Collection.h"
#include "tables/CellMap.h"
#include "tables/RowList.h"

namespace korvelin {

// Every stored table (a table with at least one row) of the two source files:
// per side the row lists, the column counts and the cell texts, under the
// names the join-options page has always used for them. A table is read by
// its position in the lists and its number in the cell map; its name, row
// list text and cell keys are how the store shows it, not how it is read.
struct RowStore {
    Collection<RowList> mColRows1;
    Collection<RowList> mColRows2;
    Collection<std::int32_t> mColColumnsCount1;
    Collection<std::int32_t> mColColumnsCount2;
    CellMap mDicColumns1;
    CellMap mDicColumns2;

    // One side's three members; side is 1 or 2.
    struct Side {
        Collection<RowList>& rows;
        Collection<std::int32_t>& columnCounts;
        CellMap& cells;
    };
    struct ConstSide {
        const Collection<RowList>& rows;
        const Collection<std::int32_t>& columnCounts;
        const CellMap& cells;
    };
    Side side(int s);
    ConstSide side(int s) const;

    // "Table N".
    static std::string tableName(int number);
    // What a table list shows of a table: "Table 3 · Where everyone works
    // (12 rows × 5 columns)"; a label is cut short at 60 characters, and a
    // table without one shows its name and size alone.
    static std::string tableListEntry(int number, std::string_view label, int rows, int columns);
    // "Row 1||MySeparator123||Row 2||MySeparator123||…" for rows 1 … count.
    static std::string rowListText(int count);
};

}  // namespace korvelin
