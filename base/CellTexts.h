#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/TextArena.h"

namespace korvelin {

// The texts of many cells, one after another, at four bytes a position plus
// each distinct run's text. A text equal to the one stored just before it, or
// to the one at the position the caller names as the cell above, is not
// stored again: a cell spanning a thousand positions of a row, or a thousand
// rows of a column, costs its text once, and a block of spanned cells
// millions of positions wide costs those positions' indexes rather than
// millions of views and copies.
//
// The texts may live in an arena that whoever read them filled: they are
// then not copied at all (see share()).
class CellTexts {
public:
    CellTexts() : arena_(std::make_shared<TextArena>()) {}
    CellTexts(CellTexts&&) noexcept = default;
    CellTexts& operator=(CellTexts&&) noexcept = default;

    std::size_t size() const { return ids_.size(); }
    std::string_view operator[](std::size_t position) const { return (*arena_)[ids_[position]]; }
    TextArena::Id idAt(std::size_t position) const { return ids_[position]; }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Positions first … first + count − 1, as a row's cells are held.
    struct Range {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    // Appends `count` positions holding `text`; `above` is the position of
    // the cell above the first of them, or kNone.
    void append(std::string_view text, std::size_t count = 1, std::size_t above = kNone);
    void set(std::size_t position, std::string_view text, std::size_t above = kNone) {
        ids_[position] = idOf(text, above);
    }
    // Appends a copy of what `position` holds.
    void appendCopyOf(std::size_t position) { ids_.push_back(ids_[position]); }
    void clear();

    // Holds its texts in `arena` from now on, if it holds none yet (or
    // already holds them there); false, and nothing changes, otherwise.
    bool share(const std::shared_ptr<TextArena>& arena);
    // Takes `ids`, texts of the arena it shares, as its positions, while it
    // holds none.
    void take(TextArena::IdList&& ids) {
        if (ids_.empty()) ids_ = std::move(ids);
    }
    const std::shared_ptr<TextArena>& arena() const { return arena_; }
    // Appends a position holding text `id` of the arena it shares.
    void appendStored(TextArena::Id id);

    // Largest number of positions it can hold.
    static constexpr std::size_t kMaxPositions = 0xFFFF'FFFFu;

private:
    TextArena::Id idOf(std::string_view text, std::size_t above);

    std::shared_ptr<TextArena> arena_;
    TextArena::Id last_ = TextArena::kEmpty;  // the text stored last
    TextArena::IdList ids_;
};

}  // namespace korvelin
