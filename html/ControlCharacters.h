#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// The HTML parser turns control characters (U+0001–U+001F other than white
// space, U+007F–U+009F) into U+FFFD, while browsers keep them in the text.
// protect() moves them out of its way, to the code points U+10FF00 + c of a
// private use plane, and restore() brings them back in rendered text.
//
// A page may hold characters of that block itself, as bytes or as numeric
// character references. protect() puts an escape mark (U+10FFA0) before each
// of them, and restore() drops the mark and keeps the character after it as
// it is, so every character of the page comes out as itself. Before a
// reference the mark is put in front of the "&": where the parser reads the
// reference the mark meets its character, and where it does not (raw text)
// the mark meets the "&" and is dropped alone.
class ControlCharacters {
public:
    // True when something was moved or marked.
    static bool protect(std::string& utf8);
    // Whether protect() would move or mark something in `utf8`.
    static bool needed(std::string_view utf8) { return scan(utf8).needed; }
    struct Found {
        bool needed = false;  // as needed() says
        // A NUL or a noncharacter, which the compact tree builder looks for
        // before it reads a text; only known where nothing is needed.
        bool unread = false;
        // Whether the text is well-formed UTF-8 (as Utf8::isValid says).
        bool valid = true;
    };
    // All three at once, in one pass.
    static Found scan(std::string_view utf8);
    static void restore(std::string& utf8);
};

}  // namespace korvelin
