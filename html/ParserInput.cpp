/*
 * Applies the tree builder's recorded edits to the text before the full parser reads it: noscript
 * contents escaped, "</p>" inserted, isindex names lengthened and, when asked, oversized
 * references replaced. prepare gathers all kinds into one list and applies them from the highest
 * offset down, so no edit shifts the offsets of those still to come. renameIsindex instead
 * rebuilds the text in one forward pass from ascending offsets.
 */
#include "html/ParserInput.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "html/NoscriptText.h"
#include "html/OversizedReferences.h"

namespace korvelin {

void ParserInput::prepare(std::string& text, const HtmlTreeBuilder::Outcome& built,
                          bool oversizedReferences) {
    enum class Kind { Noscript, Paragraph, Reference, Isindex };
    struct Edit {
        std::size_t begin;
        std::size_t end;
        Kind kind;
    };
    std::vector<Edit> edits;
    for (const auto& [b, e] : built.noscriptTexts) edits.push_back({b, e, Kind::Noscript});
    for (const std::size_t at : built.paragraphsClosed) edits.push_back({at, at, Kind::Paragraph});
    for (const std::size_t at : built.isindexTags) edits.push_back({at, at, Kind::Isindex});
    if (oversizedReferences) {
        for (const auto& [b, e] : built.oversizedReferences) {
            edits.push_back({b, e, Kind::Reference});
        }
    }
    // All at the builder's offsets: the last first, so that the earlier ones
    // stay where they are.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    for (const Edit& edit : edits) {
        // An edit whose end lies past the text is skipped rather than applied.
        if (edit.end > text.size()) continue;
        switch (edit.kind) {
            case Kind::Noscript:
                NoscriptText::escapeAt(text, {{edit.begin, edit.end}});
                break;
            case Kind::Paragraph:
                text.insert(edit.begin, "</p>");
                break;
            case Kind::Isindex:
                text.insert(edit.begin, 1, '-');  // "isindex" becomes kIsindexStandIn
                break;
            case Kind::Reference:
                OversizedReferences::repairAt(text, {{edit.begin, edit.end}});
                break;
        }
    }
}

void ParserInput::renameIsindex(std::string& text, const std::vector<std::size_t>& nameEnds) {
    if (nameEnds.empty()) return;
    // One pass, however many there are.
    std::string renamed;
    // Each rename adds one '-', so this is the final size when every offset is used.
    renamed.reserve(text.size() + nameEnds.size());
    std::size_t from = 0;
    for (const std::size_t at : nameEnds) {
        // Offsets behind the copy point or past the text are skipped; e.g. ends 10 and 30 give
        // text[0,10) "-" text[10,30) "-" and the rest.
        if (at < from || at > text.size()) continue;
        renamed.append(text, from, at - from);
        renamed += '-';  // "isindex" becomes kIsindexStandIn
        from = at;
    }
    renamed.append(text, from, std::string::npos);
    text = std::move(renamed);
}

}  // namespace korvelin
