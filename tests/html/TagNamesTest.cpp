#include "html/TagNames.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using korvelin::TagNames;

namespace {

// Both lookups, the second with the name inside a longer text whose next
// bytes are letters, which must not count.
void expectAsTheParser(const std::string& name) {
    const GumboTag expected = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    EXPECT_EQ(TagNames::lookup(name), expected) << name;
    const std::string text = name + "abcdefgh";
    // Kept from name to name, as the builder keeps it from tag to tag.
    static TagNames::Recent recent;
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(TagNames::lookupPadded(std::string_view(text).substr(0, name.size()), recent),
                  expected)
            << name;
    }
}

}  // namespace

// The builder and the nesting estimate must know every tag as the parser
// knows it, or a page reads differently on the fast path.
TEST(TagNames, AgreesWithTheParserOnEveryNameAndOthers) {
    for (int i = 0; i < GUMBO_TAG_LAST; ++i) {
        const std::string name = gumbo_normalized_tagname(static_cast<GumboTag>(i));
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        for (const std::string& variant :
             {name, upper, name + "x", name.substr(0, name.size() / 2)}) {
            expectAsTheParser(variant);
        }
    }
    const std::string others[] = {"",    "t\xC3\xA9",     std::string("td\0", 3),
                                  "TD ", "foreignobject", "annotation-xmlx",
                                  "h7",  "tdtdtdtd",      "T\xC4"};
    for (const std::string& other : others) expectAsTheParser(other);
}
