#pragma once
#include <string>

namespace korvelin {

// The HTML parser turns control characters (U+0001–U+001F other than white
// space, U+007F–U+009F) into U+FFFD, while browsers keep them in the text.
// protect() moves them out of its way, to the code points U+10FF00 + c of a
// private use plane, and restore() brings them back in rendered text.
// protect() leaves a text alone that already uses those code points.
class ControlCharacters {
public:
    // True when something was moved.
    static bool protect(std::string& utf8);
    static void restore(std::string& utf8);
};

}  // namespace korvelin
