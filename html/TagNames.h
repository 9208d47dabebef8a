#pragma once
#include <gumbo.h>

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
    // bytes are taken in one load.
    static GumboTag lookupPadded(std::string_view name);
    // The parser's own (lower-case) name of a tag it knows.
    static std::string_view name(GumboTag tag);
};

}  // namespace korvelin
