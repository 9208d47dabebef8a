#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// How a cell's text becomes the key a match compares: the texts a browser
// shows alike give the same key.
//
// Always: white space runs (ASCII white space and every Unicode space
// separator, such as U+00A0, U+2007, U+202F and U+3000) are one space, none
// at either end; characters that show nothing (zero-width spaces and joiners,
// U+FEFF, the soft hyphen) are dropped; the text is in normalisation form
// NFC, so "e" with a combining accent equals "é". Options add case folding
// and compatibility forms (NFKC: full-width digits equal ASCII digits, "ﬁ"
// equals "fi").
//
// The key is only what is compared: every cell is written as it was read.
// An empty key matches nothing.
struct KeyFolding {
    bool ignoreCase = false;  // by Unicode case folding
    bool compatible = false;  // compatibility forms match (NFKC)

    // The key of `cell`: the cell itself when it is its own key (most are),
    // else its folded form in `scratch`, which is replaced.
    std::string_view key(std::string_view cell, std::string& scratch) const;

    bool operator==(const KeyFolding&) const = default;

private:
    std::string_view unicodeKey(std::string_view cell, std::string& scratch) const;
};

}  // namespace korvelin
