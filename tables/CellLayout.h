#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Blocks.h"
#include "base/TextArena.h"
#include "tables/WalkRecords.h"

namespace korvelin {

// How the table walk lays the texts it recorded out into the stored cells,
// in key order (by table number, then row number), once the walk is done.
// Each hands the blocks it reads back as it reads them.
class CellLayout {
public:
    using RowSlot = walk::RowSlot;
    using Run = walk::Run;

    // Whether the texts came in key order: the row slots made in order of
    // (table number, row number), and each slot's texts in one stretch
    // starting where those of the slots before it end. They do unless
    // tables nest.
    static bool inKeyOrder(const std::vector<RowSlot>& slots, Blocks<Run>& runBlocks);
    // The texts, in key order already, appended into `ids` (reserved for
    // `cells`, and taken only as it is written); `rowCells` counts each
    // row's cells in key order.
    static void inOrder(std::size_t cells, Blocks<Run>& runBlocks,
                        Blocks<TextArena::Id>& textBlocks,
                        const std::vector<std::uint32_t>& rowCells, TextArena::IdList& ids);
    // The texts laid out in key order: each slot's at the start `start` holds
    // for its rank (kept in place of its table), which then moves on past it.
    static void byRank(std::size_t cells, const std::vector<RowSlot>& slots, Blocks<Run>& runBlocks,
                       Blocks<TextArena::Id>& textBlocks, std::vector<std::uint32_t>& start,
                       TextArena::IdList& ids);
};

}  // namespace korvelin
