#pragma once
#include <bit>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/MemoryPages.h"

namespace korvelin {

// Append-only storage in blocks of a few megabytes. It grows without the
// moment a vector has, when its old and its new copy are both held: for
// the texts of a large file, that moment was the peak of its reading.
template <class T>
class Blocks {
    // A block is taken from the system unwritten, and only the values
    // pushed are written: a type whose construction writes would touch a
    // whole block at once, even for a few values.
    static_assert(std::is_trivially_default_constructible_v<T>);

public:
    bool empty() const { return blocks_.empty(); }
    std::size_t size() const {
        return blocks_.empty() ? 0 : (blocks_.size() - 1) * kPerBlock + used_;
    }
    T& back() { return blocks_.back()[used_ - 1]; }
    // By place, while no draining cursor has passed it.
    T& operator[](std::size_t at) { return blocks_[at / kPerBlock][at % kPerBlock]; }
    const T& operator[](std::size_t at) const { return blocks_[at / kPerBlock][at % kPerBlock]; }
    void push_back(const T& value) {
        if (used_ == kPerBlock) {
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kPerBlock));
            // Storage that has filled a block fills the next: its pages are
            // made at once. A first block may hold a few values only.
            if (blocks_.size() > 1)
                MemoryPages::populate(blocks_.back().get(), sizeof(T) * kPerBlock);
            used_ = 0;
        }
        blocks_.back()[used_++] = value;
    }
    void clear() {
        blocks_ = std::vector<std::unique_ptr<T[]>>();
        used_ = kPerBlock;
    }

    // Reads the values front to back; a draining cursor hands each block
    // back once past it, and empties the storage when done.
    class Cursor {
    public:
        Cursor(Blocks& blocks, bool drain) : blocks_(blocks), drain_(drain) {}
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        ~Cursor() {
            if (drain_) blocks_.clear();
        }
        bool done() const {
            return block_ == blocks_.blocks_.size() ||
                   (block_ + 1 == blocks_.blocks_.size() && at_ == blocks_.used_);
        }
        T next() {
            if (at_ == kPerBlock) {
                if (drain_) blocks_.blocks_[block_].reset();
                ++block_;
                at_ = 0;
            }
            return blocks_.blocks_[block_][at_++];
        }

    private:
        Blocks& blocks_;
        bool drain_;
        std::size_t block_ = 0;
        std::size_t at_ = 0;
    };

private:
    // A power of two, so that finding a value by its place is a shift and a mask.
    static constexpr std::size_t kPerBlock = std::bit_floor((std::size_t{4} << 20) / sizeof(T));
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t used_ = kPerBlock;
};

}  // namespace korvelin
