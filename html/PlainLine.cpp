#include "html/PlainLine.h"

#include "base/ByteBlocks.h"
#include "base/Utf8.h"
#include "html/ControlCharacters.h"
#include "html/TextDecoder.h"

namespace korvelin {

namespace {

// Words a single space apart, which lay out as they stand.
bool singleSpacedWords(std::string_view text) {
    if (text.empty() || PlainLine::collapsible(text.front()) || PlainLine::collapsible(text.back()))
        return false;
    // Sixteen bytes at a time: no tab or line break, no space after a space.
    using B = ByteBlocks;
    bool space = false;
    std::size_t i = 0;
    for (; i + B::kSize <= text.size(); i += B::kSize) {
        const B::Block block = B::load(text.data() + i);
        if (!B::none(B::anyOf(block, '\t', '\n', '\r'))) return false;
        const unsigned spaces = B::bitsOf(B::equal(block, ' '));
        if ((spaces & (spaces >> 1)) != 0 || (space && (spaces & 1u) != 0)) return false;
        space = (spaces >> (B::kSize - 1) & 1u) != 0;
    }
    for (const char c : text.substr(i)) {
        if (!PlainLine::collapsible(c)) {
            space = false;
        } else if (c != ' ' || space) {
            return false;
        } else {
            space = true;
        }
    }
    return true;
}

}  // namespace

void PlainLine::text(std::string_view text) {
    // Most texts of a cell are words a single space apart.
    if (singleSpacedWords(text)) {
        if (space_ && !lineStart_) out_.put(' ');
        space_ = lineStart_ = false;
        out_.put(text);
        return;
    }
    for (std::size_t i = 0; i < text.size();) {
        if (collapsible(text[i])) {
            space_ = true;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && !collapsible(text[end])) ++end;
        if (space_ && !lineStart_) out_.put(' ');
        space_ = lineStart_ = false;
        out_.put(text.substr(i, end - i));
        i = end;
    }
}

std::string PlainLine::take(bool validUtf8) {
    std::string text(out_.view().substr(start_));
    finish(text, validUtf8);
    dropText();
    return text;
}

std::string_view PlainLine::finishedHere(bool validUtf8, bool moved) {
    const std::string_view lines = out_.view().substr(start_);
    const bool restores = moved && lines.find('\xF4') != std::string_view::npos;
    if (restores || (!validUtf8 && !Utf8::isValid(lines))) {
        std::string text(lines);
        finish(text, validUtf8, moved);
        out_.truncate(start_);
        out_.put(text);
    }
    return out_.view().substr(start_);
}

// The parser can leave stray bytes in a text: it lets a numeric character
// reference past 2^31 ("&#4112114112;") wrap into a negative code point and
// writes one stray byte for it; a browser shows U+FFFD there.
void PlainLine::finish(std::string& text, bool validUtf8, bool moved) {
    if (moved) ControlCharacters::restore(text);
    if (!validUtf8 && !Utf8::isValid(text)) {
        if (auto repaired = TextDecoder::toUtf8(text, "UTF-8")) text = std::move(repaired.value());
    }
}

}  // namespace korvelin
