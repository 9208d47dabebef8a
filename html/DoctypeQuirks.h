#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

// Whether a document's doctype puts it in quirks mode, as browsers decide
// it: a legacy public identifier (one of the HTML standard's list, matched
// by prefix and without regard to case), a name other than html, and a few
// exact identifiers. It matters where a table meets an open paragraph: in
// quirks mode the table goes inside it.
class DoctypeQuirks {
public:
    enum class Mode { No, Yes };

    // The mode for what stands between "<!DOCTYPE" and its ">", white space
    // trimmed.
    static Mode of(std::string_view doctype);

    // The full parser compares the standard's legacy identifiers as whole
    // strings, so the doctypes of real legacy pages ("…//DTD HTML 2.0//EN")
    // leave it in no-quirks mode. This replaces the text's leading doctype,
    // when it puts the document in quirks mode, by one that the parser
    // takes for quirks mode too, and an odd one that does not by a plain
    // one; true when it did.
    static bool markForParser(std::string& text);

private:
    struct Judged {
        Mode mode;
        bool wellFormed;
    };
    static Judged judge(std::string_view doctype);
};

}  // namespace korvelin
