/*
 * Turns cell texts into arena ids. It reuses the id at the named position above, or the text
 * stored last, before storing a new text, and it bounds the number of positions.
 */
#include "base/CellTexts.h"

#include <stdexcept>

namespace korvelin {

TextArena::Id CellTexts::idOf(std::string_view text, std::size_t above) {
    if (text.empty()) return TextArena::kEmpty;
    // The position above is checked first, so a rowspan can reuse the row before's text even when
    // other texts were stored since.
    if (above < ids_.size() && (*arena_)[ids_[above]] == text) return ids_[above];
    // The content is compared, not the place: a caller may hand over one
    // buffer again with another text in it.
    if (last_ != TextArena::kEmpty && (*arena_)[last_] == text) return last_;
    last_ = arena_->storeShared(text);
    return last_;
}

void CellTexts::append(std::string_view text, std::size_t count, std::size_t above) {
    // Subtracting avoids overflowing count plus size.
    if (count > kMaxPositions - ids_.size()) throw std::length_error("too many cells");
    const TextArena::Id id = idOf(text, above);
    if (count == 1) {
        ids_.push_back(id);
    } else {
        ids_.insert(ids_.end(), count, id);
    }
}

bool CellTexts::share(const std::shared_ptr<TextArena>& arena) {
    if (arena == arena_) return true;
    // Ids already held point into the old arena, so the arena cannot be swapped once anything is
    // stored.
    if (!ids_.empty() || last_ != TextArena::kEmpty) return false;
    arena_ = arena;
    return true;
}

void CellTexts::appendStored(TextArena::Id id) {
    if (ids_.size() >= kMaxPositions) throw std::length_error("too many cells");
    ids_.push_back(id);
}

// Assigning a fresh object also gives it a new arena of its own, which drops any shared one.
void CellTexts::clear() {
    *this = CellTexts();
}

}  // namespace korvelin
