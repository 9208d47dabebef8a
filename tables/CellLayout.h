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
    static bool inKeyOrder(const Blocks<RowSlot>& slots, Blocks<Run>& runBlocks);
    // The texts, in key order already, appended into `ids` (reserved for
    // `cells`, and taken only as it is written); `rowStarts` says where
    // each row's cells start in key order, each ending where the next
    // starts and the last at `cells`.
    static void inOrder(std::size_t cells, Blocks<Run>& runBlocks,
                        Blocks<TextArena::Id>& textBlocks, const TextArena::PlaceList& rowStarts,
                        TextArena::IdList& ids);
    // The texts laid out in key order: each slot's from where `rowStarts`
    // says its row starts, its row being `ranks` of the slot.
    static void byRank(std::size_t cells, const std::vector<std::uint32_t>& ranks,
                       Blocks<Run>& runBlocks, Blocks<TextArena::Id>& textBlocks,
                       const TextArena::PlaceList& rowStarts, TextArena::IdList& ids);
};

}  // namespace korvelin
