#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::fuzz {

// A strict reader of RFC 4180 CSV as the join writes it: every record ends
// in CR LF, a field is quoted exactly when it holds a comma, a quote, CR or
// LF, and quotes inside are doubled. An empty line is a record without
// fields; a record of one empty field is written "". Anything else (a bare
// CR or LF, a quote in an unquoted field, a quoted field that did not need
// quoting, text after a closing quote) is refused.
class CsvReader {
public:
    struct Parsed {
        std::string error;  // empty when the text is well formed
        std::vector<std::vector<std::string>> records;
        bool ok() const { return error.empty(); }
    };

    static Parsed parse(std::string_view text);
};

}  // namespace korvelin::fuzz
