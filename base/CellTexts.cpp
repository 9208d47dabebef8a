#include "base/CellTexts.h"

#include <stdexcept>

namespace korvelin {

std::uint32_t CellTexts::idOf(std::string_view text, std::size_t above) {
    if (text.empty()) return 0;
    if (above < ids_.size() && texts_[ids_[above]] == text) return ids_[above];
    // The content is compared, not the place: a caller may hand over one
    // buffer again with another text in it.
    if (texts_.size() > 1 && texts_.back() == text)
        return static_cast<std::uint32_t>(texts_.size() - 1);
    if (texts_.size() >= kMaxPositions) throw std::length_error("too many cell texts");
    texts_.push_back(pool_.storeShared(text));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

void CellTexts::append(std::string_view text, std::size_t count, std::size_t above) {
    if (count > kMaxPositions - ids_.size()) throw std::length_error("too many cells");
    const std::uint32_t id = idOf(text, above);
    if (count == 1) {
        ids_.push_back(id);
    } else {
        ids_.insert(ids_.end(), count, id);
    }
}

void CellTexts::clear() {
    *this = CellTexts();
}

}  // namespace korvelin
