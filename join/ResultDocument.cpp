/*
 * Writes join rows as HTML text into the inherited string, escaping "&", "<" and ">" in every cell
 * and header name. firstEscaped finds the next such byte and appendEscaped copies the plain runs
 * between them. cellSize and headerSize count the same bytes ahead of time so a caller can
 * reserve, so they must stay in step with cell and headerRow.
 */
#include "join/ResultDocument.h"

#include "base/ByteBlocks.h"

namespace korvelin {
namespace {

std::string_view entityFor(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return {};
    }
}

// Where the first character that needs an entity is, from `from`; the
// text's size when none does. Most cell texts have none: sixteen bytes are
// looked at in one go.
std::size_t firstEscaped(std::string_view text, std::size_t from) {
    using B = ByteBlocks;
    std::size_t i = from;
    for (; i + B::kSize <= text.size(); i += B::kSize) {
        // A k below kSize is the offset of the first match among the sixteen loaded bytes.
        const std::size_t k = B::first(B::anyOf(B::load(text.data() + i), '&', '<', '>'));
        if (k < B::kSize) return i + k;
    }
    // The bytes left over, fewer than one block, are checked one at a time.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&' || c == '<' || c == '>') return i;
    }
    return i;
}

}  // namespace

void ResultDocument::appendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;  // start of the run not yet copied
    // Example "a<b": i is 1, so "a" then "&lt;" are appended and plain becomes 2. The next search,
    // from 2, returns 3 (the size), so the loop ends and "b" is appended after it.
    for (std::size_t i = firstEscaped(text, 0); i < text.size(); i = firstEscaped(text, i + 1)) {
        out.append(text.substr(plain, i - plain));
        out.append(entityFor(text[i]));
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

std::size_t ResultDocument::cellSize(std::string_view text) {
    std::size_t size = kCellOpen.size() + text.size() + kCellClose.size();
    for (std::size_t i = firstEscaped(text, 0); i < text.size(); i = firstEscaped(text, i + 1))
        size += entityFor(text[i]).size() - 1;
    return size;
}

std::size_t ResultDocument::headerSize(const std::vector<std::string>& names) {
    std::size_t size = kHeaderStart.size() + kHeaderEnd.size();
    for (const std::string& name : names) {
        // A name costs its escaped text inside <th> tags, so the cell tags that cellSize counted
        // are taken off again.
        size += cellSize(name) - kCellOpen.size() - kCellClose.size() + kNameOpen.size() +
                kNameClose.size();
    }
    return size;
}

void ResultDocument::headerRow(const std::vector<std::string>& names) {
    text_.append(kHeaderStart);
    for (const std::string& name : names) {
        text_.append(kNameOpen);
        appendEscaped(text_, name);
        text_.append(kNameClose);
    }
    text_.append(kHeaderEnd);
}

void ResultDocument::cell(std::string_view text) {
    text_.append(kCellOpen);
    appendEscaped(text_, text);
    text_.append(kCellClose);
}

}  // namespace korvelin
