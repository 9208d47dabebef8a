#include "html/TagNames.h"

#include <gtest/gtest.h>

#include <string>

using korvelin::TagNames;

// The builder and the nesting estimate must know every tag as the parser
// knows it, or a page reads differently on the fast path.
TEST(TagNames, AgreesWithTheParserOnEveryNameAndOthers) {
    for (int i = 0; i < GUMBO_TAG_LAST; ++i) {
        const std::string name = gumbo_normalized_tagname(static_cast<GumboTag>(i));
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        for (const std::string& variant :
             {name, upper, name + "x", name.substr(0, name.size() / 2)}) {
            EXPECT_EQ(TagNames::lookup(variant),
                      gumbo_tagn_enum(variant.data(), static_cast<unsigned>(variant.size())))
                << variant;
        }
    }
    const std::string others[] = {"",    "t\xC3\xA9",     std::string("td\0", 3),
                                  "TD ", "foreignobject", "annotation-xmlx",
                                  "h7",  "tdtdtdtd",      "T\xC4"};
    for (const std::string& other : others) {
        EXPECT_EQ(TagNames::lookup(other),
                  gumbo_tagn_enum(other.data(), static_cast<unsigned>(other.size())))
            << other;
    }
}
