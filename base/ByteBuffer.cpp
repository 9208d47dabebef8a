/*
 * Makes room in a ByteBuffer by moving what was written into larger storage.
 */
#include "base/ByteBuffer.h"

#include <algorithm>
#include <utility>

namespace korvelin {

void ByteBuffer::grow(std::size_t more) {
    // The buffer at least doubles, and keeps a block plus 64 bytes spare beyond the request.
    const std::size_t capacity = std::max(2 * capacity_, size_ + more + ByteBlocks::kSize + 64);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

}  // namespace korvelin
