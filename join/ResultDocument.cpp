#include "join/ResultDocument.h"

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

}  // namespace

void ResultDocument::appendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view entity = entityFor(text[i]);
        if (entity.empty()) continue;
        out.append(text.substr(plain, i - plain));
        out.append(entity);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

std::size_t ResultDocument::cellSize(std::string_view text) {
    std::size_t size = kCellOpen.size() + text.size() + kCellClose.size();
    for (const char c : text) {
        if (const std::string_view entity = entityFor(c); !entity.empty())
            size += entity.size() - 1;
    }
    return size;
}

std::size_t ResultDocument::headerSize(const std::vector<std::string>& names) {
    std::size_t size = kHeaderStart.size() + kHeaderEnd.size();
    for (const std::string& name : names) {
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
