/*
 * Maps tag names to Gumbo tags through a table built once, as a static. Each short normalized name
 * is packed into an integer key and placed by linear probing. lookup packs its input the same way,
 * lowered, before searching. Names too long to pack go to gumbo_tagn_enum.
 */
#include "html/TagNames.h"

namespace korvelin {

TagNames::Table TagNames::makeTable() {
    Table table{};
    for (int i = 0; i < GUMBO_TAG_LAST; ++i) {
        const auto tag = static_cast<GumboTag>(i);
        const std::string_view name = gumbo_normalized_tagname(tag);
        if (name.empty() || name.size() > kLongest) continue;
        std::uint64_t key = 0;
        // Bytes past the name stay zero; the length is stored beside the key.
        std::memcpy(&key, name.data(), name.size());
        // Probing moves to the next slot, wrapping at the end, until one with length 0 is free;
        // the table needs more slots than names.
        std::size_t at = slotOf(key, name.size());
        while (table[at].length != 0) at = (at + 1) % table.size();
        table[at] = {key, static_cast<std::uint8_t>(name.size()), tag};
    }
    return table;
}

const TagNames::Table TagNames::kTable = TagNames::makeTable();

namespace {

const auto kNormalized = [] {
    std::array<std::string_view, GUMBO_TAG_LAST + 1> names{};
    for (int i = 0; i < GUMBO_TAG_LAST; ++i)
        names[static_cast<std::size_t>(i)] = gumbo_normalized_tagname(static_cast<GumboTag>(i));
    return names;
}();

}  // namespace

GumboTag TagNames::lookup(std::string_view name) {
    if (name.empty() || name.size() > kLongest) {
        // Empty, or too long for a key: Gumbo's own lookup takes it.
        return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    }
    std::uint64_t key = 0;
    std::memcpy(&key, name.data(), name.size());
    // The packed key is lowered, so lookup finds names written in any case.
    return find(lowered(key), name.size());
}

std::string_view TagNames::name(GumboTag tag) {
    return kNormalized[static_cast<std::size_t>(tag)];
}

}  // namespace korvelin
