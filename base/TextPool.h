#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvelin {

// Append-only storage for millions of small texts. Texts are copied into
// large chunks that never move, so a stored view stays valid for the pool's
// life and there is no per-string allocation or reallocation copy.
class TextPool {
public:
    TextPool() = default;
    TextPool(TextPool&&) noexcept = default;
    TextPool& operator=(TextPool&&) noexcept = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    std::string_view store(std::string_view text);
    // The same, except that a long text stored before from the same place,
    // with the same content, is not copied again: a cell spanning a
    // thousand positions is handed over once per position, and a copy at
    // each would multiply its text a thousand times.
    std::string_view storeShared(std::string_view text);
    void clear();
    std::size_t bytesReserved() const;

private:
    static constexpr std::size_t kChunk = 1 << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::size_t> sizes_;
    char* cursor_ = nullptr;
    std::size_t left_ = 0;
    static constexpr std::size_t kShareFrom = 256;              // shorter texts are copied
    std::unordered_map<const char*, std::string_view> shared_;  // by the source's address
};

}  // namespace korvelin
