#pragma once
#include <string>
#include <vector>

#include "html/HtmlTreeBuilder.h"

namespace korvelin {

// The text the full parser is given after the compact tree builder has read
// (or declined) it. The parser follows an older HTML standard and reads
// with scripting off; where the builder met a construct that a browser reads
// otherwise, the text is changed so that the parser builds the browser's
// tree too: noscript content escaped (NoscriptText), and a "</p>" in front
// of a dialog or search start tag that closes an open paragraph, and isindex
// tags renamed to kIsindexStandIn, which it reads as a browser reads
// isindex (an element of no meaning of its own). Numeric
// references past the last code point are written as U+FFFD when
// `oversizedReferences` (the builder's own list; a caller that has the
// parser's text repaired by OversizedReferences::repair passes false).
class ParserInput {
public:
    static void prepare(std::string& text, const HtmlTreeBuilder::Outcome& built,
                        bool oversizedReferences);

    static constexpr const char* kIsindexStandIn = "isindex-";
    // Renames the isindex tags whose names end at `nameEnds` (ascending) to
    // kIsindexStandIn: those that the builder did not read, where it
    // declined before them or was not asked.
    static void renameIsindex(std::string& text, const std::vector<std::size_t>& nameEnds);
};

}  // namespace korvelin
