#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "html/InlineStyle.h"

namespace korvelin {

// The case changes of text-transform along one walk of a block's text, made
// as Chromium makes them to each text node before its white space
// collapses: uppercase and lowercase with Unicode's full case mappings (ß
// becomes SS, and a capital sigma that ends a word a final ς), capitalize
// with the first letter of each word in title case and the rest as written.
// A word goes on from one text node into the next through inline elements,
// so capitalize keeps the last character it was given.
class TextTransform {
public:
    // The languages whose case rules differ from Unicode's default ones, as
    // a browser applies them in uppercase and lowercase (capitalize maps
    // each first letter alone) to the element's language: Turkish and
    // Azerbaijani dotted and dotless i, Lithuanian's dot above a lowercase i
    // that carries an accent, Greek capitals without accents.
    enum class Language : std::uint8_t { Other, Turkic, Lithuanian, Greek };
    // The language a lang attribute names ("tr", "az-Latn", "el-GR").
    static Language languageOf(std::string_view lang);

    // The text of one text node in the case `transform` gives (valid until
    // the next call). Bytes that are not UTF-8 are kept as they are.
    std::string_view apply(std::string_view text, CaseTransform transform,
                           Language language = Language::Other);

    // What comes next starts a word: the text after it starts a block, or
    // follows a block or an image.
    void endWord() { before_ = U' '; }
    // What comes next follows `text`, shown but not laid out here: the value
    // of a form control, whose last character a word goes on from.
    void follow(std::string_view text);

private:
    std::string buffer_;
    char32_t before_ = U' ';
};

}  // namespace korvelin
