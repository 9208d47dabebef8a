#include "tables/CellLayout.h"

namespace korvelin {

using namespace walk;

bool CellLayout::inKeyOrder(const std::vector<RowSlot>& slots, Blocks<Run>& runBlocks) {
    for (std::size_t s = 1; s < slots.size(); ++s) {
        if (slots[s].table < slots[s - 1].table) return false;
    }
    std::size_t written = 0;
    std::size_t before = 0;  // cells of the slots before `next`
    std::size_t next = 0;
    std::uint32_t slot = kRepeat;
    // Whether slot `s`, whose texts come next, starts where those of the
    // slots before it end.
    const auto startsInOrder = [&](std::uint32_t s) {
        if (slot != kRepeat && s < slot) return false;
        slot = s;
        while (next < slot) before += slots[next++].cells;
        return before == written;
    };
    for (Blocks<Run>::Cursor runs(runBlocks, false); !runs.done();) {
        const Run run = runs.next();
        if (isStretch(run)) {
            for (std::uint32_t s = firstOf(run); s < firstOf(run) + run.count; ++s) {
                if (!startsInOrder(s)) return false;
                written += slots[s].cells;
            }
            continue;
        }
        if (run.slot != kRepeat && run.slot != slot && !startsInOrder(run.slot)) return false;
        written += run.count;
    }
    return true;
}

// The texts, appended into the walk's cells as they come, into memory
// taken only as it is written, while their blocks are handed back as
// they are read: they are never held twice.
void CellLayout::inOrder(std::size_t cells, Blocks<Run>& runBlocks,
                         Blocks<TextArena::Id>& textBlocks,
                         const std::vector<std::uint32_t>& rowCells, TextArena::IdList& ids) {
    Blocks<Run>::Cursor runs(runBlocks, true);
    Blocks<TextArena::Id>::Cursor texts(textBlocks, true);
    ids.reserve(cells);
    while (!runs.done()) {
        const Run run = runs.next();
        if (run.slot == kRepeat) {
            ids.insert(ids.end(), run.count, ids.back());
            continue;
        }
        std::size_t count = run.count;
        if (isStretch(run)) {
            count = 0;
            for (std::uint32_t i = 0; i < run.count; ++i)
                count += rowCells[firstOf(run) + i];  // in key order, as the slots
        }
        for (std::size_t i = 0; i < count; ++i) ids.push_back(texts.next());
    }
}

// The texts, laid out in key order into the walk's cells: each row
// slot's where its rank (in place of its table) says, from the start
// the walk's list of rows holds for it.
void CellLayout::byRank(std::size_t cells, const std::vector<RowSlot>& slots,
                        Blocks<Run>& runBlocks, Blocks<TextArena::Id>& textBlocks,
                        std::vector<std::uint32_t>& start, TextArena::IdList& ids) {
    Blocks<Run>::Cursor runs(runBlocks, true);
    Blocks<TextArena::Id>::Cursor texts(textBlocks, true);
    ids.resize(cells);
    std::uint32_t* at = nullptr;
    while (!runs.done()) {
        const Run run = runs.next();
        if (run.slot == kRepeat) {
            std::fill_n(ids.begin() + static_cast<std::ptrdiff_t>(*at), run.count, ids[*at - 1]);
            *at += run.count;
            continue;
        }
        if (isStretch(run)) {
            for (std::uint32_t s = firstOf(run); s < firstOf(run) + run.count; ++s) {
                at = &start[slots[s].table];
                for (std::uint32_t i = 0; i < slots[s].cells; ++i) ids[(*at)++] = texts.next();
            }
            continue;
        }
        at = &start[slots[run.slot].table];
        for (std::uint32_t i = 0; i < run.count; ++i) ids[(*at)++] = texts.next();
    }
}

}  // namespace korvelin
