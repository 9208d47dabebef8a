#pragma once
#include <gumbo.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvelin {

// A tag name's GumboTag, as the parser's own lookup gives it (ASCII case
// ignored; GUMBO_TAG_UNKNOWN for a name it does not know), several times
// faster for the short names that nearly every tag of a page has: the
// passes over a whole file look up every tag's name.
class TagNames {
public:
    static GumboTag lookup(std::string_view name);
    // The same, where eight bytes can be read from the name's start (a name
    // inside the text it was read from, with more of it after): the name's
    // bytes are taken in one load. Inline, as the builder asks it for every
    // tag it reads.
    // The name looked up last, as it stood, and its tag: the tags of a page
    // come in runs of one name (a row's cells, their end tags).
    struct Recent {
        std::uint64_t bytes = 0;
        std::size_t length = 0;  // 0: none yet
        GumboTag tag = GUMBO_TAG_UNKNOWN;
    };
    static GumboTag lookupPadded(std::string_view name, Recent& recent) {
        if (std::endian::native != std::endian::little || name.empty() || name.size() > kLongest)
            return lookup(name);
        std::uint64_t key = 0;
        std::memcpy(&key, name.data(), kLongest);
        // Little-endian: the name's bytes are the low ones.
        if (name.size() < kLongest) key &= (std::uint64_t{1} << (8 * name.size())) - 1;
        if (key == recent.bytes && name.size() == recent.length) return recent.tag;
        recent = {key, name.size(), find(lowered(key), name.size())};
        return recent.tag;
    }
    // The parser's own (lower-case) name of a tag it knows.
    static std::string_view name(GumboTag tag);

private:
    // Names of up to eight bytes, lower-cased and packed into a word (first
    // byte lowest), in a table of open addressing built once from the
    // parser's own names.
    static constexpr std::size_t kLongest = 8;
    static constexpr unsigned kBits = 9;
    struct Slot {
        std::uint64_t key = 0;
        std::uint8_t length = 0;  // 0: empty
        GumboTag tag = GUMBO_TAG_UNKNOWN;
    };
    using Table = std::array<Slot, std::size_t{1} << kBits>;
    // Made as the program starts, so that looking a name up never checks
    // whether it was made yet.
    static const Table kTable;
    static Table makeTable();

    // Upper-case ASCII letters of eight packed bytes lowered, all at once: a
    // byte from 'A' to 'Z' has its high bit set by adding 0x80 - 'A' and not
    // by adding 0x80 - 'Z' - 1 (no carries, as the high bits are taken off
    // first).
    static std::uint64_t lowered(std::uint64_t key) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        const std::uint64_t low = key & (kOnes * 0x7F);
        const std::uint64_t upper =
            ((low + kOnes * (0x80 - 'A')) ^ (low + kOnes * (0x80 - 'Z' - 1))) & ~key &
            (kOnes * 0x80);
        return key | upper >> 2;
    }
    static std::size_t slotOf(std::uint64_t key, std::size_t length) {
        return static_cast<std::size_t>(((key + length) * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
    }
    static GumboTag find(std::uint64_t key, std::size_t length) {
        for (std::size_t at = slotOf(key, length);; at = (at + 1) % kTable.size()) {
            const Slot& slot = kTable[at];
            if (slot.length == 0) return GUMBO_TAG_UNKNOWN;
            if (slot.key == key && slot.length == length) return slot.tag;
        }
    }
};

}  // namespace korvelin
