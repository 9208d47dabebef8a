#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// The ASCII-only character rules of HTML: tag and attribute names compare
// without regard to ASCII case, and its white space is five characters.
struct Ascii {
    static char lower(char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    // HTML's white space: space, tab, line feed, form feed, carriage return.
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    }
    static bool equalsNoCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (lower(a[i]) != lower(b[i])) return false;
        }
        return true;
    }
    // Without the white space at either end.
    static std::string_view trim(std::string_view text) {
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        return text;
    }
    static std::string lowerCase(std::string_view text) {
        std::string out(text);
        for (char& c : out) c = lower(c);
        return out;
    }
};

}  // namespace korvelin
