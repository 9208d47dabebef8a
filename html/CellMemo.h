#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "html/LayoutRecording.h"
#include "html/Renderer.h"

// The pieces of innerText's rendering that keep the layouts of nested cells, kept apart from its
// walk (InnerText.cpp); for that walk alone.
namespace korvelin::innertext {

// The layout of every nested cell a walk meets, kept until the table walk
// asks for the cell: a cell's text then costs the walk of its own markup
// once, not once more for every cell around it. A cell's recording refers to
// the recordings of the cells nested in it rather than holding a copy, so the
// memo grows with the document's text, not with its depth. Entries are in
// document order, the order in which cells are asked for; one asked for out
// of that order starts afresh. Each entry keeps the node's place among its
// neighbours, so that a memo left by a walk that was abandoned never answers
// for another document.
struct CellMemo {
    struct Entry {
        std::uint64_t node;
        std::uint64_t parent;
        std::uint64_t next;
        Context context;
        LayoutRecording recording;
    };

    std::vector<Entry> entries;
    std::size_t nextEntry = 0;
    // What the ancestors of the last element asked about hand it, for the
    // next one of the same parent (the next cell of a row).
    struct Ancestry {
        std::uint64_t parent = 0;
        std::uint64_t generation = 0;
        std::optional<Context> context;
        bool known = false;
    } ancestry;

    void reset() {
        entries.clear();
        entries.shrink_to_fit();
        nextEntry = 0;
    }

    template <class Sink>
    void play(std::size_t entry, Sink& sink) const {
        entries[entry].recording.playInto(sink, [&](std::size_t e) { play(e, sink); });
    }
};

}  // namespace korvelin::innertext
