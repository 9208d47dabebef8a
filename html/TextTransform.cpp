#include "html/TextTransform.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "base/Ascii.h"
#include "base/Utf8.h"

namespace korvelin {
namespace {

using Language = TextTransform::Language;

// A byte that starts no UTF-8 character, kept as it is: above every code
// point, so that no character property applies to it.
constexpr char32_t kStrayByte = 0x80000000u;

// The uppercase forms longer than one character: the unconditional
// mappings of Unicode's SpecialCasing.txt (15.0), which the simple mappings
// of the character database leave out.
struct FullUppercase {
    char16_t from;
    std::array<char16_t, 3> to;  // 0 past the end
};
constexpr FullUppercase kFullUppercase[] = {
    {0x00DF, {0x0053, 0x0053}},         {0x0149, {0x02BC, 0x004E}},
    {0x01F0, {0x004A, 0x030C}},         {0x0390, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03A5, 0x0308, 0x0301}}, {0x0587, {0x0535, 0x0552}},
    {0x1E96, {0x0048, 0x0331}},         {0x1E97, {0x0054, 0x0308}},
    {0x1E98, {0x0057, 0x030A}},         {0x1E99, {0x0059, 0x030A}},
    {0x1E9A, {0x0041, 0x02BE}},         {0x1F50, {0x03A5, 0x0313}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}}, {0x1F54, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x03A5, 0x0313, 0x0342}}, {0x1F80, {0x1F08, 0x0399}},
    {0x1F81, {0x1F09, 0x0399}},         {0x1F82, {0x1F0A, 0x0399}},
    {0x1F83, {0x1F0B, 0x0399}},         {0x1F84, {0x1F0C, 0x0399}},
    {0x1F85, {0x1F0D, 0x0399}},         {0x1F86, {0x1F0E, 0x0399}},
    {0x1F87, {0x1F0F, 0x0399}},         {0x1F88, {0x1F08, 0x0399}},
    {0x1F89, {0x1F09, 0x0399}},         {0x1F8A, {0x1F0A, 0x0399}},
    {0x1F8B, {0x1F0B, 0x0399}},         {0x1F8C, {0x1F0C, 0x0399}},
    {0x1F8D, {0x1F0D, 0x0399}},         {0x1F8E, {0x1F0E, 0x0399}},
    {0x1F8F, {0x1F0F, 0x0399}},         {0x1F90, {0x1F28, 0x0399}},
    {0x1F91, {0x1F29, 0x0399}},         {0x1F92, {0x1F2A, 0x0399}},
    {0x1F93, {0x1F2B, 0x0399}},         {0x1F94, {0x1F2C, 0x0399}},
    {0x1F95, {0x1F2D, 0x0399}},         {0x1F96, {0x1F2E, 0x0399}},
    {0x1F97, {0x1F2F, 0x0399}},         {0x1F98, {0x1F28, 0x0399}},
    {0x1F99, {0x1F29, 0x0399}},         {0x1F9A, {0x1F2A, 0x0399}},
    {0x1F9B, {0x1F2B, 0x0399}},         {0x1F9C, {0x1F2C, 0x0399}},
    {0x1F9D, {0x1F2D, 0x0399}},         {0x1F9E, {0x1F2E, 0x0399}},
    {0x1F9F, {0x1F2F, 0x0399}},         {0x1FA0, {0x1F68, 0x0399}},
    {0x1FA1, {0x1F69, 0x0399}},         {0x1FA2, {0x1F6A, 0x0399}},
    {0x1FA3, {0x1F6B, 0x0399}},         {0x1FA4, {0x1F6C, 0x0399}},
    {0x1FA5, {0x1F6D, 0x0399}},         {0x1FA6, {0x1F6E, 0x0399}},
    {0x1FA7, {0x1F6F, 0x0399}},         {0x1FA8, {0x1F68, 0x0399}},
    {0x1FA9, {0x1F69, 0x0399}},         {0x1FAA, {0x1F6A, 0x0399}},
    {0x1FAB, {0x1F6B, 0x0399}},         {0x1FAC, {0x1F6C, 0x0399}},
    {0x1FAD, {0x1F6D, 0x0399}},         {0x1FAE, {0x1F6E, 0x0399}},
    {0x1FAF, {0x1F6F, 0x0399}},         {0x1FB2, {0x1FBA, 0x0399}},
    {0x1FB3, {0x0391, 0x0399}},         {0x1FB4, {0x0386, 0x0399}},
    {0x1FB6, {0x0391, 0x0342}},         {0x1FB7, {0x0391, 0x0342, 0x0399}},
    {0x1FBC, {0x0391, 0x0399}},         {0x1FC2, {0x1FCA, 0x0399}},
    {0x1FC3, {0x0397, 0x0399}},         {0x1FC4, {0x0389, 0x0399}},
    {0x1FC6, {0x0397, 0x0342}},         {0x1FC7, {0x0397, 0x0342, 0x0399}},
    {0x1FCC, {0x0397, 0x0399}},         {0x1FD2, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x0399, 0x0308, 0x0301}}, {0x1FD6, {0x0399, 0x0342}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}}, {0x1FE2, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x03A5, 0x0308, 0x0301}}, {0x1FE4, {0x03A1, 0x0313}},
    {0x1FE6, {0x03A5, 0x0342}},         {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0399}},         {0x1FF3, {0x03A9, 0x0399}},
    {0x1FF4, {0x038F, 0x0399}},         {0x1FF6, {0x03A9, 0x0342}},
    {0x1FF7, {0x03A9, 0x0342, 0x0399}}, {0x1FFC, {0x03A9, 0x0399}},
    {0xFB00, {0x0046, 0x0046}},         {0xFB01, {0x0046, 0x0049}},
    {0xFB02, {0x0046, 0x004C}},         {0xFB03, {0x0046, 0x0046, 0x0049}},
    {0xFB04, {0x0046, 0x0046, 0x004C}}, {0xFB05, {0x0053, 0x0054}},
    {0xFB06, {0x0053, 0x0054}},         {0xFB13, {0x0544, 0x0546}},
    {0xFB14, {0x0544, 0x0535}},         {0xFB15, {0x0544, 0x053B}},
    {0xFB16, {0x054E, 0x0546}},         {0xFB17, {0x0544, 0x053D}},
};

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t code = 0;
        const auto n =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code);
        if (n <= 0) {
            out.push_back(kStrayByte | bytes[at]);
            ++at;
            continue;
        }
        out.push_back(static_cast<char32_t>(code));
        at += static_cast<std::size_t>(n);
    }
    return out;
}

void append(std::string& out, char32_t code) {
    if (code >= kStrayByte) {
        out += static_cast<char>(code & 0xFF);
    } else {
        Utf8::append(out, code);
    }
}

utf8proc_category_t category(char32_t c) {
    if (c > 0x10FFFF) return UTF8PROC_CATEGORY_CN;
    return utf8proc_category(static_cast<utf8proc_int32_t>(c));
}

void appendUppercase(std::string& out, char32_t c) {
    const auto* end = std::end(kFullUppercase);
    const auto* full =
        std::lower_bound(std::begin(kFullUppercase), end, c,
                         [](const FullUppercase& e, char32_t v) { return e.from < v; });
    if (full != end && full->from == c) {
        for (const char16_t to : full->to) {
            if (to != 0) Utf8::append(out, to);
        }
        return;
    }
    append(out, c > 0x10FFFF ? c : static_cast<char32_t>(utf8proc_toupper(static_cast<int>(c))));
}

// The word-break properties of Unicode's word segmentation as Chromium's
// break iterator applies them, with only the distinctions capitalize needs.
enum class WordPart { Letter, Number, Connector, Joiner, Extend, Other };

// Han, kana and Hangul, which the break iterator segments by dictionary:
// a Latin letter after them starts a word.
bool dictionaryScript(char32_t c) {
    constexpr std::array<std::pair<char32_t, char32_t>, 12> kRanges{{
        {0x1100, 0x11FF},
        {0x2E80, 0x30FF},
        {0x3130, 0x318F},
        {0x31F0, 0x31FF},
        {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},
        {0xA960, 0xA97F},
        {0xAC00, 0xD7FF},
        {0xF900, 0xFAFF},
        {0xFF66, 0xFFDC},
        {0x1B000, 0x1B16F},
        {0x20000, 0x3FFFF},
    }};
    return std::any_of(kRanges.begin(), kRanges.end(),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// Between two letters these keep one word ("o'neil", "l·l"): Unicode's
// MidLetter, MidNumLet and Single_Quote, less the full stops and colons that
// Chromium breaks words at.
bool joinsLetters(char32_t c) {
    switch (c) {
        case 0x0027:
        case 0x00B7:
        case 0x0387:
        case 0x055F:
        case 0x05F4:
        case 0x2018:
        case 0x2019:
        case 0x2024:
        case 0x2027:
        case 0xFE13:
        case 0xFE52:
        case 0xFF07:
            return true;
        default:
            return false;
    }
}

WordPart wordPart(char32_t c) {
    if (joinsLetters(c)) return WordPart::Joiner;
    switch (c) {
        case 0x00A0:  // no-break space breaks words as a space does
        case 0x200B:
            return WordPart::Other;
        case 0x202F:
            return WordPart::Connector;
        default:
            break;
    }
    switch (category(c)) {
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_CF:
            return WordPart::Extend;
        case UTF8PROC_CATEGORY_PC:
            return WordPart::Connector;
        case UTF8PROC_CATEGORY_ND:
            return WordPart::Number;
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_NL:
            return dictionaryScript(c) ? WordPart::Other : WordPart::Letter;
        case UTF8PROC_CATEGORY_SO:  // circled letters are letters of a word
            return utf8proc_tolower(static_cast<int>(c)) != static_cast<int>(c) ||
                           utf8proc_toupper(static_cast<int>(c)) != static_cast<int>(c)
                       ? WordPart::Letter
                       : WordPart::Other;
        default:
            return WordPart::Other;
    }
}

// Whether a word starts at `at` of `text` (text[0] is the character before
// the transformed text): no break between letters, digits and connectors,
// nor at a letter that a joiner ties to the letter before it. Marks and
// format characters belong to the character before them.
bool startsWord(const std::vector<char32_t>& text, std::size_t at) {
    const auto previous = [&text](std::size_t i) -> std::optional<std::size_t> {
        while (i > 0) {
            --i;
            if (wordPart(text[i]) != WordPart::Extend) return i;
        }
        return std::nullopt;
    };
    const WordPart here = wordPart(text[at]);
    const auto p = previous(at);
    if (!p) return true;
    const WordPart before = wordPart(text[*p]);
    const auto inWord = [](WordPart w) {
        return w == WordPart::Letter || w == WordPart::Number || w == WordPart::Connector;
    };
    if (inWord(here) && inWord(before)) return false;
    if (here != WordPart::Letter || before != WordPart::Joiner) return true;
    const auto pp = previous(*p);
    return !pp || wordPart(text[*pp]) != WordPart::Letter;
}

void capitalize(std::string_view text, char32_t before, std::string& out) {
    std::vector<char32_t> chars{before};
    const std::vector<char32_t> rest = decode(text);
    chars.insert(chars.end(), rest.begin(), rest.end());
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // Chromium capitalizes with Unicode's simple title case mapping,
        // which leaves "ﬁ" and "ß" as they are (utf8proc alone makes ß ẞ).
        if (c <= 0x10FFFF && c != U'ß' && wordPart(c) != WordPart::Extend && startsWord(chars, i)) {
            append(out, static_cast<char32_t>(utf8proc_totitle(static_cast<int>(c))));
        } else {
            append(out, c);
        }
    }
}

bool cased(char32_t c) {
    if (c > 0x10FFFF) return false;
    const auto cat = category(c);
    const int i = static_cast<int>(c);
    return cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LL ||
           cat == UTF8PROC_CATEGORY_LT || utf8proc_toupper(i) != i || utf8proc_tolower(i) != i;
}

bool caseIgnorable(char32_t c) {
    if (joinsLetters(c)) return true;
    switch (c) {
        // The full stops and colons among Unicode's word joiners.
        case 0x002E:
        case 0x003A:
        case 0xFE55:
        case 0xFF0E:
        case 0xFF1A:
            return true;
        default:
            break;
    }
    const auto cat = category(c);
    return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME ||
           cat == UTF8PROC_CATEGORY_CF || cat == UTF8PROC_CATEGORY_LM ||
           cat == UTF8PROC_CATEGORY_SK;
}

// Unicode's Final_Sigma: a capital sigma after a cased letter and not before
// one (case-ignorable characters between them aside) ends a word. Judged
// within the one text node, as Chromium does.
bool finalSigma(const std::vector<char32_t>& text, std::size_t at) {
    bool after = false;
    for (std::size_t i = at; i > 0;) {
        const char32_t c = text[--i];
        if (cased(c)) {
            after = true;
            break;
        }
        if (!caseIgnorable(c)) break;
    }
    if (!after) return false;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (cased(text[i])) return false;
        if (!caseIgnorable(text[i])) break;
    }
    return true;
}

// An accent above, as Lithuanian's dot rule sees it (combining class 230).
bool accentAbove(char32_t c) {
    if (c > 0x10FFFF) return false;
    const auto* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
    return p->combining_class == 230;
}

// The accents a Greek capital drops; the diaeresis stays.
bool greekAccent(char32_t c) {
    switch (c) {
        case 0x0300:
        case 0x0301:
        case 0x0313:
        case 0x0314:
        case 0x0342:
        case 0x0343:
        case 0x0344:
            return true;
        default:
            return false;
    }
}

bool greek(char32_t c) {
    return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF);
}

// Greek capitals drop their accents: each letter decomposed, capitalized
// without them, and composed again.
void greekUppercase(const std::vector<char32_t>& chars, std::string& out) {
    std::string decomposed;
    bool afterGreek = false;
    for (const char32_t c : chars) {
        if (c > 0x10FFFF) {
            append(decomposed, c);
            afterGreek = false;
            continue;
        }
        std::array<utf8proc_int32_t, 8> parts{};
        const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts.data(),
                                               parts.size(), UTF8PROC_DECOMPOSE, nullptr);
        if (n < 1 || static_cast<std::size_t>(n) > parts.size()) {
            appendUppercase(decomposed, c);
            continue;
        }
        for (utf8proc_ssize_t k = 0; k < n; ++k) {
            const auto part = static_cast<char32_t>(parts[static_cast<std::size_t>(k)]);
            if (afterGreek && greekAccent(part)) continue;
            if (part == 0x0345 && afterGreek) {  // ypogegrammeni: a capital iota
                Utf8::append(decomposed, 0x0399);
                continue;
            }
            if (category(part) != UTF8PROC_CATEGORY_MN) afterGreek = greek(part);
            appendUppercase(decomposed, part);
        }
    }
    auto* composed = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(decomposed.c_str()));
    if (composed == nullptr) {
        out += decomposed;
        return;
    }
    out += reinterpret_cast<const char*>(composed);
    std::free(composed);
}

void uppercase(std::string_view text, Language language, std::string& out) {
    const std::vector<char32_t> chars = decode(text);
    if (language == Language::Greek) return greekUppercase(chars, out);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (language == Language::Turkic && c == U'i') {
            Utf8::append(out, 0x0130);
        } else if (language == Language::Lithuanian && c == 0x0307 && i > 0 &&
                   (chars[i - 1] == U'i' || chars[i - 1] == U'j' || chars[i - 1] == 0x012F)) {
            // The dot of a lowercase i goes with it.
        } else {
            appendUppercase(out, c);
        }
    }
}

void lowercase(std::string_view text, Language language, std::string& out) {
    const std::vector<char32_t> chars = decode(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const bool accentNext = i + 1 < chars.size() && accentAbove(chars[i + 1]);
        if (language == Language::Turkic && c == U'I') {
            // A dot above after it makes it i; else it is dotless.
            const bool dotted = i + 1 < chars.size() && chars[i + 1] == 0x0307;
            out += dotted ? "i" : "\xC4\xB1";
            if (dotted) ++i;
        } else if (language == Language::Turkic && c == 0x0130) {
            out += 'i';
        } else if (language == Language::Lithuanian &&
                   ((c == U'I' || c == U'J' || c == 0x012E) && accentNext)) {
            Utf8::append(out, static_cast<char32_t>(utf8proc_tolower(static_cast<int>(c))));
            out += "\xCC\x87";
        } else if (language == Language::Lithuanian && (c == 0xCC || c == 0xCD || c == 0x128)) {
            out += "i\xCC\x87";
            Utf8::append(out, c == 0xCC ? 0x0300 : c == 0xCD ? 0x0301 : 0x0303);
        } else if (c == 0x0130) {  // İ: i and a combining dot above
            out += "i\xCC\x87";
        } else if (c == 0x03A3) {
            out += finalSigma(chars, i) ? "\xCF\x82" : "\xCF\x83";
        } else if (c > 0x10FFFF) {
            append(out, c);
        } else {
            append(out, static_cast<char32_t>(utf8proc_tolower(static_cast<int>(c))));
        }
    }
}

// The last character of `text`, which is not empty.
char32_t lastCharacter(std::string_view text) {
    std::size_t start = text.size() - 1;
    // Back to the lead byte, at most three continuation bytes away.
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    utf8proc_int32_t code = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + start);
    const auto n =
        utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - start), &code);
    if (n <= 0 || static_cast<std::size_t>(n) != text.size() - start) return 0xFFFD;
    return static_cast<char32_t>(code);
}

// The mathematical italic form of a letter, where Unicode has one (italic
// h is the Planck constant of the letterlike symbols); others as they are.
char32_t mathItalic(char32_t c) {
    if (c >= U'A' && c <= U'Z') return 0x1D434 + (c - U'A');
    if (c == U'h') return 0x210E;
    if (c >= U'a' && c <= U'z') return 0x1D44E + (c - U'a');
    if (c >= 0x391 && c <= 0x3A1) return 0x1D6E2 + (c - 0x391);
    if (c >= 0x3A3 && c <= 0x3A9) return 0x1D6F4 + (c - 0x3A3);
    if (c >= 0x3B1 && c <= 0x3C9) return 0x1D6FC + (c - 0x3B1);
    // The letters and symbols outside those ranges that have an italic form.
    constexpr std::pair<char32_t, char32_t> kOthers[] = {
        {0x131, 0x1D6A4},   // dotless i
        {0x237, 0x1D6A5},   // dotless j
        {0x3F4, 0x1D6F3},   // capital theta symbol
        {0x2207, 0x1D6FB},  // nabla
        {0x2202, 0x1D715},  // partial differential
        {0x3F5, 0x1D716},   // lunate epsilon
        {0x3D1, 0x1D717},   // theta symbol
        {0x3F0, 0x1D718},   // kappa symbol
        {0x3D5, 0x1D719},   // phi symbol
        {0x3F1, 0x1D71A},   // rho symbol
        {0x3D6, 0x1D71B},   // pi symbol
    };
    for (const auto& [from, to] : kOthers) {
        if (c == from) return to;
    }
    return c;
}

}  // namespace

TextTransform::Language TextTransform::languageOf(std::string_view lang) {
    // Two letters, alone or before a subtag: most pages name another language.
    if (lang.size() < 2 || (lang.size() > 2 && lang[2] != '-' && lang[2] != '_'))
        return Language::Other;
    const char first = Ascii::lower(lang[0]);
    const char second = Ascii::lower(lang[1]);
    if ((first == 't' && second == 'r') || (first == 'a' && second == 'z')) return Language::Turkic;
    if (first == 'l' && second == 't') return Language::Lithuanian;
    if (first == 'e' && second == 'l') return Language::Greek;
    return Language::Other;
}

void TextTransform::follow(std::string_view text) {
    before_ = text.empty() ? U' ' : lastCharacter(text);
}

std::string_view TextTransform::apply(std::string_view text, CaseTransform transform,
                                      Language language) {
    if (text.empty()) return text;
    if (transform == CaseTransform::None) {
        before_ = lastCharacter(text);
        return text;
    }
    buffer_.clear();
    switch (transform) {
        case CaseTransform::Uppercase:
            uppercase(text, language, buffer_);
            break;
        case CaseTransform::Lowercase:
            lowercase(text, language, buffer_);
            break;
        case CaseTransform::MathItalic:
            for (const char32_t c : decode(text)) append(buffer_, mathItalic(c));
            break;
        default:
            // Capitalize maps each first letter alone, whatever the language.
            capitalize(text, before_, buffer_);
            break;
    }
    before_ = lastCharacter(buffer_);
    return buffer_;
}

}  // namespace korvelin
