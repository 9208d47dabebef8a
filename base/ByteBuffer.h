#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/ByteBlocks.h"

namespace korvelin {

// Bytes written at a cursor into room made as it is needed, and never
// filled in advance: for texts put together a few bytes at a time, over and
// over, with no call for each short piece. Room is made a block beyond what
// is to be written, so a short piece may be copied as one block, and a
// block can be read from wherever anything was written.
class ByteBuffer {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    // Starts again with nothing written, keeping the memory.
    void clear() { size_ = 0; }
    // Drops what was written past `size`.
    void truncate(std::size_t size) { size_ = size; }

    void put(char c) {
        room(1)[0] = c;
        ++size_;
    }
    void put(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    // The first `size` bytes of `block` (at most its size).
    void put(ByteBlocks::Block block, std::size_t size) {
        std::memcpy(room(0), &block, sizeof block);
        size_ += size;
    }
    // Where `more` bytes, and a block besides, can be written at the end;
    // wrote() then counts what was.
    char* room(std::size_t more) {
        if (capacity_ - size_ < more + ByteBlocks::kSize) grow(more);
        return bytes_.get() + size_;
    }
    void wrote(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.get()); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;

    void grow(std::size_t more);
};

}  // namespace korvelin
