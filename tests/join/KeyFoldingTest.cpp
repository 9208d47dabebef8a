#include "join/KeyFolding.h"

#include <gtest/gtest.h>

#include <string>

namespace korvelin {
namespace {

// What the join's reference test cannot see: whether a key is the cell
// itself (the join of half a million rows relies on most keys costing no
// copy), text that is not UTF-8, and a few foldings pinned by hand rather
// than by the same library the product uses.
TEST(KeyFolding, KeysByHand) {
    const KeyFolding plain;
    const KeyFolding caseless{true, false};
    const KeyFolding compatible{false, true};
    struct Case {
        const char* name;
        KeyFolding folding;
        std::string cell;
        std::string key;
        bool isCell;  // the key must view the cell's own bytes
    };
    const Case cases[] = {
        {"folded ASCII is its own key", plain, "Order 7", "Order 7", true},
        {"lower-case ASCII is its own caseless key", caseless, "order 7", "order 7", true},
        {"ASCII capitals are copied to fold", caseless, "Order 7", "order 7", false},
        {"ASCII spaces are copied to fold", caseless, "\t order  7 ", "order 7", false},
        {"sharp s folds to ss", caseless, "Stra\u00DFe", "strasse", false},
        {"capital sharp s folds to ss", caseless, "STRA\u1E9EE", "strasse", false},
        {"sharp s stays without case folding", plain, "Stra\u00DFe", "Stra\u00DFe", false},
        {"a ligature splits as a compatibility form", compatible, "\uFB01le", "file", false},
        {"an ideographic space is a space", compatible, "a\u3000\u3000b\u3000", "a b", false},
        {"a stray continuation byte stands", caseless, "\x80 x  \x80", "\x80 x \x80", false},
        {"a cut sequence stands, spaces folded", plain, "\xE2\x80  \xC3", "\xE2\x80 \xC3", false},
        {"a surrogate stands", plain, "\xED\xA0\x80" + std::string("\u00A0"), "\xED\xA0\x80",
         false},
    };
    // One scratch for every case, as the join reuses its own: nothing of one
    // key may show in the next.
    std::string scratch = "left over";
    for (const auto& tc : cases) {
        const std::string_view key = tc.folding.key(tc.cell, scratch);
        EXPECT_EQ(key, tc.key) << tc.name;
        if (tc.isCell) EXPECT_EQ(static_cast<const void*>(key.data()), tc.cell.data()) << tc.name;
    }
}

}  // namespace
}  // namespace korvelin
