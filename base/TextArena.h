#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvelin {

// Append-only storage for millions of cell texts, each named by a 32-bit id
// and held once, behind a length of one byte for most of them. A view per
// text would cost sixteen bytes, more than a typical cell's text; an id
// costs four, and the length is read back from the text's first bytes.
//
// Ids are places in a space of 4 GiB, taken 1 MiB at a time: a large text
// takes as many whole megabytes of it as it needs. Text 0 is "".
class TextArena {
public:
    using Id = std::uint32_t;
    static constexpr Id kEmpty = 0;

    // Lists of millions of ids leave the room they grow into unwritten until
    // it is written: a list laid out out of order is sized first, and
    // filling it with zeros would take its whole memory at once.
    template <typename T>
    struct UnfilledAllocator : std::allocator<T> {
        using std::allocator<T>::allocator;
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using IdList = std::vector<Id, UnfilledAllocator<Id>>;
    // Places in such lists, kept alike: a list of where each of millions of
    // rows starts is filled in no order.
    using PlaceList = std::vector<std::uint32_t, UnfilledAllocator<std::uint32_t>>;

    TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // Throws std::length_error when the texts would pass 4 GiB.
    Id store(std::string_view text);
    // The same for a text with sixteen bytes readable from its start (in a
    // buffer with room past its end): a short one, as most cell texts are,
    // is copied as one block, in line.
    Id storeReadOn(std::string_view text) {
        constexpr std::size_t kBlock = 16;
        if (text.empty() || text.size() > kBlock || kSlot - used_ <= kBlock + 1) return store(text);
        char* place = slots_[slot_] + used_;
        place[0] = static_cast<char>(text.size());
        std::memcpy(place + 1, text.data(), kBlock);
        const auto id = static_cast<Id>((slot_ << kSlotBits) | used_);
        used_ += 1 + text.size();
        return id;
    }
    // The same, except that a long text stored before from the same place,
    // with the same content, is not copied again: a cell spanning a
    // thousand positions is handed over once per position, and a copy at
    // each would multiply its text a thousand times.
    Id storeShared(std::string_view text);

    std::string_view operator[](Id id) const {
        const auto* p =
            reinterpret_cast<const unsigned char*>(slots_[id >> kSlotBits]) + (id & (kSlot - 1));
        std::size_t size = *p++;
        if (size >= 0x80) size = longSize(size, p);
        return {reinterpret_cast<const char*>(p), size};
    }
    std::size_t bytesReserved() const { return reserved_; }

private:
    static constexpr unsigned kSlotBits = 20;
    static constexpr std::size_t kSlot = std::size_t{1} << kSlotBits;
    static constexpr std::size_t kSlots = std::size_t{1} << (32 - kSlotBits);
    static constexpr std::size_t kShareFrom = 256;  // shorter texts are copied

    // The length of a text whose first length byte is `first` (≥ 0x80);
    // moves `p` past the rest of the length.
    static std::size_t longSize(std::size_t first, const unsigned char*& p);
    // Allocates `bytes` behind as many new slots as they need; the first
    // slot's index.
    std::size_t takeSlots(std::size_t bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<char*> slots_;  // slot k holds ids [k << kSlotBits, (k + 1) << kSlotBits)
    std::size_t slot_ = 0;      // the slot small texts go to
    std::size_t used_ = 0;      // bytes of it taken
    std::size_t reserved_ = 0;
    std::unordered_map<const char*, Id> shared_;  // by the source's address
};

}  // namespace korvelin
