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
};

}  // namespace korvelin
