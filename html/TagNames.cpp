#include "html/TagNames.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korvelin {
namespace {

// Names of up to eight bytes, lower-cased and packed into a word (first
// byte lowest), in a table of open addressing built once from the parser's
// own names.
constexpr std::size_t kLongest = 8;
constexpr unsigned kBits = 9;

struct Slot {
    std::uint64_t key = 0;
    std::uint8_t length = 0;  // 0: empty
    GumboTag tag = GUMBO_TAG_UNKNOWN;
};

// Upper-case ASCII letters of eight packed bytes lowered.
std::uint64_t lowered(std::uint64_t key) {
    // Upper-case ASCII letters lowered, eight at once: a byte from 'A' to
    // 'Z' has its high bit set by adding 0x80 - 'A' and not by adding
    // 0x80 - 'Z' - 1 (no carries, as the high bits are taken off first).
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t low = key & (kOnes * 0x7F);
    const std::uint64_t upper =
        ((low + kOnes * (0x80 - 'A')) ^ (low + kOnes * (0x80 - 'Z' - 1))) & ~key & (kOnes * 0x80);
    return key | upper >> 2;
}

std::uint64_t pack(std::string_view name) {
    std::uint64_t key = 0;
    std::memcpy(&key, name.data(), name.size());
    return lowered(key);
}

std::size_t slotOf(std::uint64_t key, std::size_t length) {
    return static_cast<std::size_t>(((key + length) * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
}

using Table = std::array<Slot, std::size_t{1} << kBits>;

Table makeTable() {
    Table table{};
    for (int i = 0; i < GUMBO_TAG_LAST; ++i) {
        const auto tag = static_cast<GumboTag>(i);
        const std::string_view name = gumbo_normalized_tagname(tag);
        if (name.empty() || name.size() > kLongest) continue;
        const std::uint64_t key = pack(name);
        std::size_t at = slotOf(key, name.size());
        while (table[at].length != 0) at = (at + 1) % table.size();
        table[at] = {key, static_cast<std::uint8_t>(name.size()), tag};
    }
    return table;
}

// Made as the program starts, so that looking a name up never checks
// whether they were made yet.
const Table kTable = makeTable();
const auto kNormalized = [] {
    std::array<std::string_view, GUMBO_TAG_LAST + 1> names{};
    for (int i = 0; i < GUMBO_TAG_LAST; ++i)
        names[static_cast<std::size_t>(i)] = gumbo_normalized_tagname(static_cast<GumboTag>(i));
    return names;
}();

GumboTag find(std::uint64_t key, std::size_t length) {
    const Table& table = kTable;
    for (std::size_t at = slotOf(key, length);; at = (at + 1) % table.size()) {
        const Slot& slot = table[at];
        if (slot.length == 0) return GUMBO_TAG_UNKNOWN;
        if (slot.key == key && slot.length == length) return slot.tag;
    }
}

}  // namespace

GumboTag TagNames::lookup(std::string_view name) {
    if (name.empty() || name.size() > kLongest) {
        return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    }
    return find(pack(name), name.size());
}

GumboTag TagNames::lookupPadded(std::string_view name) {
    if (std::endian::native != std::endian::little || name.empty() || name.size() > kLongest)
        return lookup(name);
    std::uint64_t key = 0;
    std::memcpy(&key, name.data(), kLongest);
    // Little-endian: the name's bytes are the low ones.
    if (name.size() < kLongest) key &= (std::uint64_t{1} << (8 * name.size())) - 1;
    return find(lowered(key), name.size());
}

std::string_view TagNames::name(GumboTag tag) {
    return kNormalized[static_cast<std::size_t>(tag)];
}

}  // namespace korvelin
