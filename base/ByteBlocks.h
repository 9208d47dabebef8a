#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvelin {

// Sixteen bytes of text at a time, for the passes over a whole file that look
// for a few rare bytes: most blocks of a page hold none of them and are
// passed over in a few vector instructions (SSE2 or NEON, through the
// compiler's vector extension) instead of sixteen branches.
struct ByteBlocks {
    using Block = unsigned char __attribute__((vector_size(16)));
    static constexpr std::size_t kSize = 16;

    static Block load(const void* at) {
        Block block;
        std::memcpy(&block, at, sizeof block);
        return block;
    }
    // Comparisons give all ones in the bytes that match, zero elsewhere.
    static Block equal(Block block, unsigned char byte) {
        return reinterpret_cast<Block>(block == (Block{} + byte));
    }
    static Block below(Block block, unsigned char bound) {
        return reinterpret_cast<Block>(block < (Block{} + bound));
    }
    static Block atLeast(Block block, unsigned char bound) {
        return reinterpret_cast<Block>(block >= (Block{} + bound));
    }
    template <class... Bytes>
    static Block anyOf(Block block, Bytes... bytes) {
        return (equal(block, static_cast<unsigned char>(bytes)) | ...);
    }

    static bool none(Block mask) {
#if defined(__SSE2__)
        return bits(mask) == 0;
#else
        const auto [low, high] = halves(mask);
        return (low | high) == 0;
#endif
    }
    // Where the first matching byte is (from the block's first byte in
    // memory); kSize when none does.
    static std::size_t first(Block mask) {
#if defined(__SSE2__)
        // One bit a byte, the first byte's lowest; a bit past them stops
        // the count at kSize.
        return static_cast<std::size_t>(std::countr_zero(bits(mask) | 1u << kSize));
#else
        const auto [low, high] = halves(mask);
        if (low != 0) return firstIn(low);
        if (high != 0) return 8 + firstIn(high);
        return kSize;
#endif
    }

    // One bit a byte of the mask, the block's first byte in memory lowest.
    static unsigned bitsOf(Block mask) {
#if defined(__SSE2__)
        return bits(mask);
#else
        unsigned out = 0;
        for (std::size_t k = 0; k < kSize; ++k) out |= (mask[k] != 0 ? 1u : 0u) << k;
        return out;
#endif
    }

private:
#if defined(__SSE2__)
    // The top bit of each byte of the mask, in one instruction.
    static unsigned bits(Block mask) {
        return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
    }
#endif
    struct Halves {
        std::uint64_t low;
        std::uint64_t high;
    };
    // The first byte in memory of a word loaded from it is its lowest on a
    // little-endian machine, its highest on a big-endian one.
    static std::size_t firstIn(std::uint64_t word) {
        const int bits = std::endian::native == std::endian::little ? std::countr_zero(word)
                                                                    : std::countl_zero(word);
        return static_cast<std::size_t>(bits) / 8;
    }
    static Halves halves(Block mask) {
        Halves h;
        std::memcpy(&h.low, &mask, 8);
        std::memcpy(&h.high, reinterpret_cast<const unsigned char*>(&mask) + 8, 8);
        return h;
    }
};

}  // namespace korvelin
