/*
 * Checks a join's result document against a fixed grammar by consuming a view of it from the
 * front. It reads the head, then rows while a row start follows, each holding cells until its row
 * end, then the end. failAt gives the offset as the bytes consumed so far and clears the rows, so
 * a refused document yields none. A cell is either the filler or the text between <td> and the
 * next '<', unescaped.
 */
#include "DocumentGrammar.h"

namespace korvelin::fuzz {
namespace {

constexpr std::string_view kHead =
    "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n";
constexpr std::string_view kEnd = "</table></body></html>";
constexpr std::string_view kRowStart = "<tr>\r\n";
constexpr std::string_view kRowEnd = "</tr>\r\n";
constexpr std::string_view kFiller = "<td>&nbsp;</td>\r\n";
constexpr std::string_view kCellOpen = "<td>";
constexpr std::string_view kCellClose = "</td>\r\n";

// Consumes token only when rest starts with it and leaves rest unchanged otherwise, so callers may
// try one token after another.
bool take(std::string_view& rest, std::string_view token) {
    if (!rest.starts_with(token)) return false;
    rest.remove_prefix(token.size());
    return true;
}

// Unescapes a cell's text; false when it holds markup or a bare "&".
bool unescape(std::string_view raw, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<' || c == '>') return false;
        if (c != '&') {
            out += c;
            continue;
        }
        const std::string_view tail = raw.substr(i);
        if (tail.starts_with("&amp;")) {
            out += '&';
            // Four here plus the loop's step skip the five bytes of &amp;; &lt; and &gt; take
            // three plus one.
            i += 4;
        } else if (tail.starts_with("&lt;")) {
            out += '<';
            i += 3;
        } else if (tail.starts_with("&gt;")) {
            out += '>';
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

DocumentGrammar::Parsed DocumentGrammar::parse(std::string_view document) {
    Parsed parsed;
    auto failAt = [&](std::string_view rest, const char* what) {
        parsed.error =
            std::string(what) + " at byte " + std::to_string(document.size() - rest.size());
        parsed.rows.clear();
        return parsed;
    };
    std::string_view rest = document;
    if (!take(rest, kHead)) return failAt(rest, "head is not exact");
    while (take(rest, kRowStart)) {
        Row row;
        for (;;) {
            if (take(rest, kRowEnd)) break;
            // The filler is tried before kCellOpen because both start with <td>; the other way
            // round, &nbsp; would be read as text and refused as a bare &.
            if (take(rest, kFiller)) {
                row.push_back({true, {}});
                continue;
            }
            if (!take(rest, kCellOpen)) return failAt(rest, "neither a cell nor a row end");
            // The text ends at the first '<', which must then open </td> CR LF.
            const std::size_t close = rest.find('<');
            if (close == std::string_view::npos) return failAt(rest, "cell never closed");
            Cell cell;
            if (!unescape(rest.substr(0, close), cell.text))
                return failAt(rest, "cell text holds markup or a bare &");
            rest.remove_prefix(close);
            if (!take(rest, kCellClose)) return failAt(rest, "cell not closed by </td> CR LF");
            row.push_back(std::move(cell));
        }
        parsed.rows.push_back(std::move(row));
    }
    if (!take(rest, kEnd)) return failAt(rest, "end is not exact");
    if (!rest.empty()) return failAt(rest, "text after the end");
    return parsed;
}

}  // namespace korvelin::fuzz
