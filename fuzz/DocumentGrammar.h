#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::fuzz {

// Reads a join's result document back by its grammar, written out here
// literally rather than taken from the writer, so that a change to the
// writer's texts shows up as a broken document:
//
//   head   <html><meta charset="utf-8"><title>Join Results</title><body><table border=1> CR LF
//   row    <tr> CR LF, cells, </tr> CR LF
//   cell   <td> text </td> CR LF, or the filler <td>&nbsp;</td> CR LF
//   end    </table></body></html>, with nothing after it
//
// A cell's text holds no "<" or ">", and each "&" starts "&amp;", "&lt;" or
// "&gt;"; the text is given back unescaped.
class DocumentGrammar {
public:
    struct Cell {
        bool filler = false;
        std::string text;
        bool operator==(const Cell&) const = default;
    };
    using Row = std::vector<Cell>;

    struct Parsed {
        std::string error;  // empty when the document is well formed
        std::vector<Row> rows;
        bool ok() const { return error.empty(); }
    };

    static Parsed parse(std::string_view document);
};

}  // namespace korvelin::fuzz
