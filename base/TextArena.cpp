#include "base/TextArena.h"

#include <cstring>
#include <stdexcept>

#include "base/MemoryPages.h"

namespace korvelin {

TextArena::TextArena() {
    takeSlots(kSlot);
    slots_[0][0] = 0;  // text 0: ""
    used_ = 1;
}

std::size_t TextArena::longSize(std::size_t first, const unsigned char*& p) {
    std::size_t size = first & 0x7F;
    for (unsigned shift = 7;; shift += 7) {
        const unsigned char byte = *p++;
        size |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return size;
    }
}

std::size_t TextArena::takeSlots(std::size_t bytes) {
    const std::size_t count = (bytes + kSlot - 1) / kSlot;
    if (count > kSlots - slots_.size()) throw std::length_error("the cell texts pass 4 GiB");
    blocks_.emplace_back(new char[bytes]);
    // Texts fill a slot from its start to its end.
    MemoryPages::populate(blocks_.back().get(), bytes);
    reserved_ += bytes;
    const std::size_t first = slots_.size();
    for (std::size_t i = 0; i < count; ++i) slots_.push_back(blocks_.back().get() + i * kSlot);
    return first;
}

TextArena::Id TextArena::store(std::string_view text) {
    if (text.empty()) return kEmpty;
    // Most texts are cell texts of a few words: one length byte, and room
    // left in the current slot.
    if (text.size() < 0x80 && text.size() < kSlot - used_) {
        char* place = slots_[slot_] + used_;
        place[0] = static_cast<char>(text.size());
        std::memcpy(place + 1, text.data(), text.size());
        const auto id = static_cast<Id>((slot_ << kSlotBits) | used_);
        used_ += 1 + text.size();
        return id;
    }
    unsigned char length[10];
    std::size_t lengthBytes = 0;
    for (std::size_t size = text.size();; size >>= 7) {
        length[lengthBytes++] =
            static_cast<unsigned char>((size & 0x7F) | (size >= 0x80 ? 0x80 : 0));
        if (size < 0x80) break;
    }
    const std::size_t need = lengthBytes + text.size();
    std::size_t slot = slot_;
    std::size_t at = used_;
    if (need > kSlot - used_) {
        // A large text takes whole slots of its own, so the current one
        // keeps its room.
        if (need > kSlot / 4) {
            slot = takeSlots(need);
            at = 0;
        } else {
            slot_ = slot = takeSlots(kSlot);
            used_ = at = 0;
        }
    }
    char* place = slots_[slot] + at;
    std::memcpy(place, length, lengthBytes);
    std::memcpy(place + lengthBytes, text.data(), text.size());
    if (slot == slot_) used_ += need;
    return static_cast<Id>((slot << kSlotBits) | at);
}

TextArena::Id TextArena::storeShared(std::string_view text) {
    if (text.size() < kShareFrom) return store(text);
    // The content is compared too: the place may since hold another text.
    if (const auto it = shared_.find(text.data());
        it != shared_.end() && (*this)[it->second] == text) {
        return it->second;
    }
    const Id stored = store(text);
    shared_[text.data()] = stored;
    return stored;
}

}  // namespace korvelin
