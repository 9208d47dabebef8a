#include "tables/CellLayout.h"

#include <algorithm>
#include <unordered_map>

namespace korvelin {

using namespace walk;

namespace {

// Where the row after `row` starts: where the row's cells end.
std::size_t endOf(std::size_t row, const TextArena::PlaceList& rowStarts, std::size_t cells) {
    return row + 1 < rowStarts.size() ? rowStarts[row + 1] : cells;
}

}  // namespace

bool CellLayout::inKeyOrder(const Blocks<RowSlot>& slots, Blocks<Run>& runBlocks) {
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
                         Blocks<TextArena::Id>& textBlocks, const TextArena::PlaceList& rowStarts,
                         TextArena::IdList& ids) {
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
        if (isStretch(run))  // its slots' rows, in key order as the slots are
            count = endOf(lastOf(run), rowStarts, cells) - rowStarts[firstOf(run)];
        for (std::size_t i = 0; i < count; ++i) ids.push_back(texts.next());
    }
}

// The texts, laid out in key order into the walk's cells: each row
// slot's from where its row starts. A slot in a stretch has all its texts
// there; one whose texts come in runs of its own keeps count of those laid
// out, and such slots are few: a run of texts holds a whole row but where
// tables nest.
void CellLayout::byRank(std::size_t cells, const std::vector<std::uint32_t>& ranks,
                        Blocks<Run>& runBlocks, Blocks<TextArena::Id>& textBlocks,
                        const TextArena::PlaceList& rowStarts, TextArena::IdList& ids) {
    Blocks<Run>::Cursor runs(runBlocks, true);
    Blocks<TextArena::Id>::Cursor texts(textBlocks, true);
    ids.resize(cells);
    std::unordered_map<std::uint32_t, std::uint32_t> laidOut;  // by slot
    std::uint32_t* counted = nullptr;                          // of the slot of the last run
    std::size_t at = 0;                                        // where its next text goes
    while (!runs.done()) {
        const Run run = runs.next();
        if (run.slot == kRepeat) {
            std::fill_n(ids.begin() + static_cast<std::ptrdiff_t>(at), run.count, ids[at - 1]);
            at += run.count;
            *counted += run.count;
            continue;
        }
        if (isStretch(run)) {
            for (std::uint32_t s = firstOf(run); s <= lastOf(run); ++s) {
                const std::uint32_t row = ranks[s];
                const std::size_t end = endOf(row, rowStarts, cells);
                for (at = rowStarts[row]; at < end; ++at) ids[at] = texts.next();
            }
            continue;
        }
        counted = &laidOut[run.slot];
        at = rowStarts[ranks[run.slot]] + std::size_t{*counted};
        for (std::uint32_t i = 0; i < run.count; ++i) ids[at++] = texts.next();
        *counted += run.count;
    }
}

}  // namespace korvelin
