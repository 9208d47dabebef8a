/*
 * Rewrites the string in one pass into a new buffer, writing '<' as "&lt;" and '&' as "&amp;"
 * inside the given spans only, and copying the rest unchanged.
 */
#include "html/NoscriptText.h"

#include <utility>

namespace korvelin {

void NoscriptText::escapeAt(std::string& text,
                            const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    if (spans.empty()) return;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t done = 0;
    for (const auto& [begin, end] : spans) {
        // A span that overlaps an earlier one, runs backwards or passes the end is skipped whole.
        if (begin < done || end < begin || end > text.size()) continue;  // not from the builder
        out.append(text, done, begin - done);
        for (std::size_t i = begin; i < end; ++i) {
            if (text[i] == '<') {
                out += "&lt;";
            } else if (text[i] == '&') {
                out += "&amp;";
            } else {
                out += text[i];
            }
        }
        done = end;
    }
    out.append(text, done, std::string::npos);
    text = std::move(out);
}

}  // namespace korvelin
