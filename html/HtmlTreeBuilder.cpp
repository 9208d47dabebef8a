#include "html/HtmlTreeBuilder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Ascii.h"
#include "base/Utf8.h"
#include "html/NamedCharacterReferences.h"

namespace korvelin {
namespace {

using Id = HtmlTree::Id;
using Span = HtmlTree::Span;
constexpr Id kNone = HtmlTree::kNone;

// Thrown, and caught in build(), when the markup needs the full parser.
struct Declined {
    const char* why;
};

[[noreturn]] void decline(const char* why) {
    throw Declined{why};
}

bool isAlnum(char c) {
    return Ascii::isAlpha(c) || (c >= '0' && c <= '9');
}

// What windows-1252 has at 0x80 to 0x9F; 0 where it has nothing.
constexpr std::uint32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

class TagSet {
public:
    TagSet(std::initializer_list<GumboTag> tags) {
        for (const GumboTag t : tags) bits_[t] = true;
    }
    bool operator[](GumboTag t) const { return bits_[t]; }

private:
    std::array<bool, GUMBO_TAG_LAST + 1> bits_{};
};

// The elements the parser treats as "special": an end tag that meets one
// while looking for its element is ignored.
const TagSet kSpecial{
    GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,     GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
    GUMBO_TAG_ASIDE,      GUMBO_TAG_BASE,       GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,       GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
    GUMBO_TAG_CAPTION,    GUMBO_TAG_CENTER,     GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
    GUMBO_TAG_MENUITEM,   GUMBO_TAG_DD,         GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
    GUMBO_TAG_DIV,        GUMBO_TAG_DL,         GUMBO_TAG_DT,       GUMBO_TAG_EMBED,
    GUMBO_TAG_FIELDSET,   GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,   GUMBO_TAG_FOOTER,
    GUMBO_TAG_FORM,       GUMBO_TAG_FRAME,      GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,
    GUMBO_TAG_H2,         GUMBO_TAG_H3,         GUMBO_TAG_H4,       GUMBO_TAG_H5,
    GUMBO_TAG_H6,         GUMBO_TAG_HEAD,       GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
    GUMBO_TAG_HR,         GUMBO_TAG_HTML,       GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,
    GUMBO_TAG_INPUT,      GUMBO_TAG_ISINDEX,    GUMBO_TAG_LI,       GUMBO_TAG_LINK,
    GUMBO_TAG_LISTING,    GUMBO_TAG_MARQUEE,    GUMBO_TAG_MENU,     GUMBO_TAG_META,
    GUMBO_TAG_NAV,        GUMBO_TAG_NOEMBED,    GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT,
    GUMBO_TAG_OBJECT,     GUMBO_TAG_OL,         GUMBO_TAG_P,        GUMBO_TAG_PARAM,
    GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_PRE,        GUMBO_TAG_SCRIPT,   GUMBO_TAG_SECTION,
    GUMBO_TAG_SELECT,     GUMBO_TAG_SOURCE,     GUMBO_TAG_STYLE,    GUMBO_TAG_SUMMARY,
    GUMBO_TAG_TABLE,      GUMBO_TAG_TBODY,      GUMBO_TAG_TD,       GUMBO_TAG_TEMPLATE,
    GUMBO_TAG_TEXTAREA,   GUMBO_TAG_TFOOT,      GUMBO_TAG_TH,       GUMBO_TAG_THEAD,
    GUMBO_TAG_TITLE,      GUMBO_TAG_TR,         GUMBO_TAG_TRACK,    GUMBO_TAG_UL,
    GUMBO_TAG_WBR,        GUMBO_TAG_XMP,
};

// Where the search for an element "in scope" stops.
const TagSet kScopeBoundary{GUMBO_TAG_APPLET,  GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,
                            GUMBO_TAG_TABLE,   GUMBO_TAG_TD,      GUMBO_TAG_TH,
                            GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,  GUMBO_TAG_TEMPLATE};
const TagSet kButtonScopeBoundary{
    GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,   GUMBO_TAG_TABLE,    GUMBO_TAG_TD,
    GUMBO_TAG_TH,     GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE, GUMBO_TAG_BUTTON};
const TagSet kListScopeBoundary{GUMBO_TAG_APPLET,  GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,
                                GUMBO_TAG_TABLE,   GUMBO_TAG_TD,      GUMBO_TAG_TH,
                                GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,  GUMBO_TAG_TEMPLATE,
                                GUMBO_TAG_OL,      GUMBO_TAG_UL};
const TagSet kTableScopeBoundary{GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE};

// Elements an open end tag closes by implication.
const TagSet kImpliedEnd{GUMBO_TAG_DD,       GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTION,
                         GUMBO_TAG_OPTGROUP, GUMBO_TAG_P,  GUMBO_TAG_RP, GUMBO_TAG_RT};

const TagSet kFormatting{GUMBO_TAG_A,  GUMBO_TAG_B,     GUMBO_TAG_BIG,    GUMBO_TAG_CODE,
                         GUMBO_TAG_EM, GUMBO_TAG_FONT,  GUMBO_TAG_I,      GUMBO_TAG_NOBR,
                         GUMBO_TAG_S,  GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG,
                         GUMBO_TAG_TT, GUMBO_TAG_U};

const TagSet kClosesP{
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,      GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,        GUMBO_TAG_DIV,
    GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
    GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,     GUMBO_TAG_MENU,
    GUMBO_TAG_MAIN,    GUMBO_TAG_NAV,      GUMBO_TAG_OL,         GUMBO_TAG_P,
    GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,  GUMBO_TAG_UL};

const TagSet kBlockEnd{
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_BUTTON,  GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
    GUMBO_TAG_DIV,     GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION,
    GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
    GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,
    GUMBO_TAG_OL,      GUMBO_TAG_PRE,     GUMBO_TAG_SECTION,  GUMBO_TAG_SUMMARY,
    GUMBO_TAG_UL};

const TagSet kHeadings{GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3,
                       GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6};

// The start tags of a table's own structure: inside a caption or a cell they
// close it first.
const TagSet kTableStructure{GUMBO_TAG_CAPTION, GUMBO_TAG_COL,   GUMBO_TAG_COLGROUP,
                             GUMBO_TAG_TBODY,   GUMBO_TAG_TD,    GUMBO_TAG_TFOOT,
                             GUMBO_TAG_TH,      GUMBO_TAG_THEAD, GUMBO_TAG_TR};

// Start tags the builder leaves to the full parser wherever they appear.
const TagSet kDeclinedStart{
    GUMBO_TAG_FRAMESET, GUMBO_TAG_FRAME,   GUMBO_TAG_TEMPLATE, GUMBO_TAG_SELECT, GUMBO_TAG_MATH,
    GUMBO_TAG_SVG,      GUMBO_TAG_IMAGE,   GUMBO_TAG_ISINDEX,  GUMBO_TAG_NOBR,   GUMBO_TAG_MENUITEM,
    GUMBO_TAG_APPLET,   GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,   GUMBO_TAG_RB,     GUMBO_TAG_RP,
    GUMBO_TAG_RT,       GUMBO_TAG_RTC,
};

enum class Mode {
    Initial,
    BeforeHtml,
    BeforeHead,
    InHead,
    AfterHead,
    InBody,
    InTable,
    InCaption,
    InColumnGroup,
    InTableBody,
    InRow,
    InCell,
    AfterBody,
    AfterAfterBody,
};

enum class Raw { Rcdata, Rawtext, Script };

struct Token {
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    bool end = false;
    bool selfClosing = false;
    std::string name;  // lower case
    // Attribute names and values, as spans of `text`.
    std::vector<std::pair<Span, Span>> attributes;
    std::string text;
};

}  // namespace

class HtmlTreeBuilder::Builder {
public:
    Builder(std::string_view in, std::size_t budget, const std::atomic<bool>* cancel)
        : in_(in), budget_(budget), cancel_(cancel) {
        workLimit_ = 64 * in.size() + (std::size_t{1} << 20);
    }

    HtmlTree run() {
        screen();
        const std::size_t n = in_.size();
        while (pos_ < n) {
            // A text run goes up to the next '<' that starts markup.
            const std::size_t start = pos_;
            std::size_t lt = pos_;
            for (;;) {
                const void* found = std::memchr(in_.data() + lt, '<', n - lt);
                lt = found ? static_cast<std::size_t>(static_cast<const char*>(found) - in_.data())
                           : n;
                if (lt + 1 >= n) {
                    lt = n;
                    break;
                }
                const char c = in_[lt + 1];
                if (Ascii::isAlpha(c) || c == '/' || c == '!' || c == '?') break;
                ++lt;
            }
            if (lt > start) characters(start, lt);
            if (lt >= n) break;
            pos_ = lt;
            markup();
            if ((++markups_ & 0xFFF) == 0) {
                checkBudget();
                if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
                    decline("cancelled");
                }
            }
        }
        endOfFile();
        checkBudget();
        return std::move(tree_);
    }

private:
    // Characters the tokenizer would treat in ways the builder does not
    // follow: NUL, a carriage return, and the control characters and
    // noncharacters the parser replaces.
    void screen() {
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data());
        const std::size_t n = in_.size();
        std::size_t tags = 0;  // for the node reserve below
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            if (c >= 0x80) {
                if (c == 0xC2 && i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F) {
                    decline("a control character");
                }
                if (c == 0xEF && i + 2 < n &&
                    ((p[i + 1] == 0xB7 && p[i + 2] >= 0x90 && p[i + 2] <= 0xAF) ||
                     (p[i + 1] == 0xBF && p[i + 2] >= 0xBE))) {
                    decline("a noncharacter");
                }
                if (c >= 0xF0 && i + 3 < n && (p[i + 1] & 0x0F) == 0x0F && p[i + 2] == 0xBF &&
                    p[i + 3] >= 0xBE) {
                    decline("a noncharacter");
                }
                continue;
            }
            // Control characters other than white space become U+FFFD in
            // the parser (the reader moves them out of its way beforehand,
            // unless the text already uses the code points it moves them to).
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F) {
                decline("a NUL, carriage return or control character");
            }
            if (c == '<') ++tags;
        }
        // At most two nodes a tag (an element and the text before it) and a
        // few implied ones; only what is filled costs memory.
        tree_.nodes_.reserve(std::min(2 * tags + 8, budget_ / sizeof(HtmlTree::Node) + 1));
        tree_.buffer_.reserve(n + 64);
    }

    void checkBudget() {
        if (tree_.nodes_.size() * sizeof(HtmlTree::Node) + tree_.buffer_.size() +
                tree_.attributes_.size() * sizeof(HtmlTree::Attribute) >
            budget_) {
            decline("the tree would pass its memory budget");
        }
    }

    void work(std::size_t steps) {
        work_ += steps;
        if (work_ > workLimit_) decline("markup that keeps the stack of open elements deep");
    }

    // ---- Tokenizer --------------------------------------------------------

    void markup() {
        const char c = in_[pos_ + 1];
        if (c == '!') {
            if (in_.compare(pos_, 4, "<!--") == 0) return comment();
            if (isDoctype()) return doctype();
            return bogusComment(pos_ + 2);
        }
        // "<?xml …?>" and the like are comments to HTML.
        if (c == '?') return bogusComment(pos_ + 1);
        if (c == '/' && (pos_ + 2 >= in_.size() || !Ascii::isAlpha(in_[pos_ + 2]))) {
            if (pos_ + 2 >= in_.size()) decline("an end tag without a name");
            // "</>" is dropped, but the parser then misreads the name of an
            // unknown element that follows.
            if (in_[pos_ + 2] == '>') decline("an empty end tag");
            return bogusComment(pos_ + 2);
        }
        readTag(token_);
        if (token_.end) {
            endTag(token_);
        } else {
            startTag(token_);
        }
    }

    void comment() {
        const std::size_t from = pos_ + 4;
        if (from < in_.size() && (in_[from] == '>' || in_.compare(from, 2, "->") == 0)) {
            decline("an abruptly closed comment");
        }
        const std::size_t end = in_.find("-->", from);
        if (end == std::string_view::npos) decline("a comment that runs to the end");
        if (in_.substr(from, end - from).find("--!") != std::string_view::npos) {
            decline("a comment closed with --!>");
        }
        pos_ = end + 3;
    }

    // A comment that ends at the first '>' (or at the end of the text).
    void bogusComment(std::size_t from) {
        const std::size_t end = in_.find('>', from);
        pos_ = end == std::string_view::npos ? in_.size() : end + 1;
    }

    bool isDoctype() const {
        static constexpr std::string_view kWord = "<!doctype";
        if (in_.size() - pos_ < kWord.size()) return false;
        for (std::size_t k = 0; k < kWord.size(); ++k) {
            if (Ascii::lower(in_[pos_ + k]) != kWord[k]) return false;
        }
        return true;
    }

    void doctype() {
        // Every doctype ends at its first '>'.
        const std::size_t end = in_.find('>', pos_);
        if (end == std::string_view::npos) decline("a doctype that runs to the end");
        std::string_view rest = in_.substr(pos_ + 9, end - pos_ - 9);
        while (!rest.empty() && Ascii::isSpace(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && Ascii::isSpace(rest.back())) rest.remove_suffix(1);
        const bool plain = rest.size() == 4 && Ascii::lower(rest[0]) == 'h' &&
                           Ascii::lower(rest[1]) == 't' && Ascii::lower(rest[2]) == 'm' &&
                           Ascii::lower(rest[3]) == 'l';
        pos_ = end + 1;
        if (mode_ != Mode::Initial) return;  // ignored past the start
        // Which of the legacy doctypes put a page in quirks mode is a long
        // list; it matters only where a table meets an open paragraph.
        quirks_ = plain ? Quirks::No : Quirks::Unknown;
        mode_ = Mode::BeforeHtml;
    }

    // Reads the tag at pos_ into `t`; pos_ moves past its '>'.
    void readTag(Token& t) {
        const std::size_t n = in_.size();
        std::size_t i = pos_ + 1;
        t.end = in_[i] == '/';
        if (t.end) ++i;
        t.selfClosing = false;
        t.name.clear();
        t.attributes.clear();
        t.text.clear();
        while (i < n && !Ascii::isSpace(in_[i]) && in_[i] != '/' && in_[i] != '>') {
            t.name += Ascii::lower(in_[i]);
            ++i;
        }
        t.tag = gumbo_tagn_enum(t.name.data(), static_cast<unsigned>(t.name.size()));
        for (;;) {
            while (i < n && Ascii::isSpace(in_[i])) ++i;
            if (i >= n) decline("a tag that runs to the end");
            char c = in_[i];
            if (c == '>') {
                ++i;
                break;
            }
            if (c == '/') {
                ++i;
                if (i < n && in_[i] == '>') {
                    t.selfClosing = true;
                    ++i;
                    break;
                }
                continue;
            }
            if (c == '=') decline("an attribute name starting with =");
            const std::size_t nameStart = i;
            while (i < n && !Ascii::isSpace(in_[i]) && in_[i] != '/' && in_[i] != '>' &&
                   in_[i] != '=') {
                if (in_[i] == '"' || in_[i] == '\'' || in_[i] == '<') {
                    decline("a quote or < in an attribute name");
                }
                ++i;
            }
            if (i >= n) decline("a tag that runs to the end");
            Span name{static_cast<std::uint32_t>(t.text.size()), 0};
            for (std::size_t k = nameStart; k < i; ++k) t.text += Ascii::lower(in_[k]);
            name.size = static_cast<std::uint32_t>(t.text.size() - name.begin);
            while (i < n && Ascii::isSpace(in_[i])) ++i;
            if (i >= n) decline("a tag that runs to the end");
            Span value{static_cast<std::uint32_t>(t.text.size()), 0};
            const bool valued = in_[i] == '=';
            if (valued) {
                ++i;
                while (i < n && Ascii::isSpace(in_[i])) ++i;
                if (i >= n) decline("a tag that runs to the end");
                c = in_[i];
                if (c == '"' || c == '\'') {
                    const std::size_t close = in_.find(c, i + 1);
                    if (close == std::string_view::npos) decline("an unclosed attribute value");
                    decode(i + 1, close, t.text, true);
                    i = close + 1;
                } else if (c == '>') {
                    decline("an attribute without a value after =");
                } else {
                    const std::size_t valueStart = i;
                    while (i < n && !Ascii::isSpace(in_[i]) && in_[i] != '>') {
                        const char v = in_[i];
                        if (v == '"' || v == '\'' || v == '<' || v == '=' || v == '`') {
                            decline("a quote, <, = or ` in an unquoted attribute value");
                        }
                        ++i;
                    }
                    decode(valueStart, i, t.text, true);
                }
                value.size = static_cast<std::uint32_t>(t.text.size() - value.begin);
            }
            // A repeated attribute is dropped; the first one counts.
            const std::string_view newName(t.text.data() + name.begin, name.size);
            bool repeated = false;
            for (const auto& [oldName, oldValue] : t.attributes) {
                if (std::string_view(t.text.data() + oldName.begin, oldName.size) == newName) {
                    repeated = true;
                    break;
                }
            }
            // The parser carries the name of a repeated attribute without a
            // value over into the next attribute's name.
            if (repeated && !valued) decline("a repeated attribute without a value");
            if (!repeated) t.attributes.push_back({name, value});
            if (t.attributes.size() > 256) decline("a tag with very many attributes");
        }
        pos_ = i;
    }

    // Appends in_[from, to) to `out` with its character references decoded.
    void decode(std::size_t from, std::size_t to, std::string& out, bool attribute) {
        std::size_t i = from;
        while (i < to) {
            const void* amp = std::memchr(in_.data() + i, '&', to - i);
            const std::size_t at =
                amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - in_.data()) : to;
            out.append(in_.data() + i, at - i);
            if (at >= to) return;
            i = reference(at, to, out, attribute);
        }
    }

    // Decodes the reference at in_[at] == '&' into `out`; returns where the
    // text goes on.
    std::size_t reference(std::size_t at, std::size_t to, std::string& out, bool attribute) {
        std::size_t i = at + 1;
        if (i < to && in_[i] == '#') {
            ++i;
            const bool hex = i < to && (in_[i] == 'x' || in_[i] == 'X');
            if (hex) ++i;
            const std::size_t digits = i;
            std::uint32_t cp = 0;
            while (i < to && i - digits < 8) {
                const char c = in_[i];
                std::uint32_t d;
                if (c >= '0' && c <= '9') {
                    d = static_cast<std::uint32_t>(c - '0');
                } else if (hex && Ascii::lower(c) >= 'a' && Ascii::lower(c) <= 'f') {
                    d = static_cast<std::uint32_t>(Ascii::lower(c) - 'a' + 10);
                } else {
                    break;
                }
                cp = cp * (hex ? 16 : 10) + d;
                ++i;
            }
            if (i == digits) decline("a numeric character reference without digits");
            if (i < to && i - digits >= 8 && std::isxdigit(static_cast<unsigned char>(in_[i]))) {
                decline("a very long numeric character reference");
            }
            // Code points 0x80 to 0x9F stand for what windows-1252 has there.
            if (cp >= 0x80 && cp <= 0x9F && kWindows1252[cp - 0x80] != 0) {
                cp = kWindows1252[cp - 0x80];
            }
            const bool control =
                (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\f') || (cp >= 0x7F && cp < 0xA0);
            const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || control ||
                nonCharacter) {
                decline("a numeric character reference the parser replaces");
            }
            Utf8::append(out, cp);
            return i < to && in_[i] == ';' ? i + 1 : i;
        }
        std::size_t end = i;
        while (end < to && isAlnum(in_[end]) && end - i < 40) ++end;
        if (end == i) {
            out += '&';
            return i;
        }
        if (end < to && in_[end] == ';') {
            // name plus semicolon, looked up in place
            if (const auto text = NamedCharacterReferences::find(in_.substr(i, end - i + 1))) {
                out += *text;
                return end + 1;
            }
        }
        // The legacy references are read without their semicolon too, the
        // longest that fits; in an attribute value not when a letter, digit
        // or "=" follows ("?a=1&copy=2" is a query, not a copyright sign).
        for (std::size_t len = std::min<std::size_t>(end - i, 8); len > 0; --len) {
            const auto text = NamedCharacterReferences::find(in_.substr(i, len));
            if (!text) continue;
            const std::size_t after = i + len;
            if (attribute && after < to && (isAlnum(in_[after]) || in_[after] == '=')) break;
            out += *text;
            return after;
        }
        // Not a reference: the text stands as it is.
        out.append(in_.data() + at, end - at);
        return end;
    }

    // ---- Tree -------------------------------------------------------------

    Id current() const { return stack_.back().id; }
    GumboTag currentTag() const { return stack_.back().tag; }

    static bool tableish(GumboTag tag) {
        return tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT ||
               tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TR;
    }

    // A new node, placed where the next node goes: after the current node's
    // children, or, for content stray inside a table, in front of the table.
    Id addNode(HtmlTree::Type type, GumboTag tag = GUMBO_TAG_UNKNOWN) {
        const auto id = static_cast<Id>(tree_.nodes_.size());
        if (id == kNone) decline("too many nodes");
        HtmlTree::Node& node = tree_.nodes_.emplace_back();
        node.type = type;
        node.tag = static_cast<std::uint16_t>(tag);
        if (foster_ && tableish(currentTag())) {
            fosterParent(id);
            return id;
        }
        const Id parent = current();
        node.parent = parent;
        HtmlTree::Node& p = tree_.nodes_[parent];
        // What stands before a table, for content moved in front of it later.
        if (tag == GUMBO_TAG_TABLE) beforeTable_.emplace(id, p.last);
        if (p.last == kNone) {
            p.first = id;
        } else {
            tree_.nodes_[p.last].next = id;
        }
        p.last = id;
        return id;
    }

    void fosterParent(Id id) {
        std::size_t i = stack_.size();
        while (i-- > 1 && stack_[i].tag != GUMBO_TAG_TABLE) work(1);
        if (i == 0) decline("no table to move content in front of");
        const Id table = stack_[i].id;
        const auto at = beforeTable_.find(table);
        if (at == beforeTable_.end()) decline("a table without a place");
        const Id parent = tree_.nodes_[table].parent;
        HtmlTree::Node& node = tree_.nodes_[id];
        node.parent = parent;
        node.next = table;
        if (at->second == kNone) {
            tree_.nodes_[parent].first = id;
        } else {
            tree_.nodes_[at->second].next = id;
        }
        at->second = id;
    }

    Id element(const Token* t, GumboTag tag) {
        const Id id = addNode(HtmlTree::Type::Element, tag);
        HtmlTree::Node& node = tree_.nodes_[id];
        node.tag = static_cast<std::uint16_t>(tag);
        if (t == nullptr) return id;
        if (tag == GUMBO_TAG_UNKNOWN) {
            if (t->name.size() > 255) decline("a very long tag name");
            node.name = static_cast<std::uint32_t>(tree_.buffer_.size());
            node.nameSize = static_cast<std::uint8_t>(t->name.size());
            tree_.buffer_ += t->name;
        }
        if (!t->attributes.empty()) {
            const auto base = static_cast<std::uint32_t>(tree_.buffer_.size());
            tree_.buffer_ += t->text;
            node.begin = static_cast<std::uint32_t>(tree_.attributes_.size());
            node.size = static_cast<std::uint32_t>(t->attributes.size());
            for (const auto& [name, value] : t->attributes) {
                tree_.attributes_.push_back(
                    {{base + name.begin, name.size}, {base + value.begin, value.size}});
            }
        }
        return id;
    }

    // Inserts an element for `t` (or an implied one) at the current node and
    // opens it.
    Id insert(const Token* t, GumboTag tag) {
        const Id id = element(t, tag);
        stack_.push_back({id, tag});
        if (stack_.size() > 100000) decline("very deep nesting");
        return id;
    }
    Id insert(const Token& t) { return insert(&t, t.tag); }
    void insertVoid(const Token& t) { element(&t, t.tag); }

    void insertText(Span span) {
        if (span.size == 0) return;
        const Id id = addNode(HtmlTree::Type::Text);
        tree_.nodes_[id].begin = span.begin;
        tree_.nodes_[id].size = span.size;
    }

    void pop() { stack_.pop_back(); }

    void popUntil(GumboTag tag) {
        while (!stack_.empty()) {
            const GumboTag t = currentTag();
            pop();
            if (t == tag) return;
        }
        decline("an element missing from the stack");
    }

    bool inScope(GumboTag tag, const TagSet& boundary) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            work(1);
            if (stack_[i].tag == tag) return true;
            if (boundary[stack_[i].tag]) return false;
        }
        return false;
    }

    void generateImpliedEndTags(GumboTag except = GUMBO_TAG_LAST) {
        while (kImpliedEnd[currentTag()] && currentTag() != except) pop();
    }

    void closeP() {
        if (inScope(GUMBO_TAG_P, kButtonScopeBoundary)) {
            generateImpliedEndTags(GUMBO_TAG_P);
            popUntil(GUMBO_TAG_P);
        }
    }

    // The list of active formatting elements; a marker has no element.
    struct Formatting {
        Id id;
        std::size_t depth;  // its place in the stack of open elements
        GumboTag tag;
    };

    bool onStack(const Formatting& f) const {
        return f.depth < stack_.size() && stack_[f.depth].id == f.id;
    }

    void pushMarker() { formatting_.push_back({kNone, 0, GUMBO_TAG_LAST}); }

    void clearToMarker() {
        while (!formatting_.empty()) {
            const bool marker = formatting_.back().id == kNone;
            formatting_.pop_back();
            if (marker) return;
        }
    }

    void addFormatting(Id id, GumboTag tag) {
        int same = 0;
        for (std::size_t i = formatting_.size(); i-- > 0;) {
            work(1);
            if (formatting_[i].id == kNone) break;
            if (formatting_[i].tag == tag) ++same;
        }
        if (same >= 3) decline("many identical formatting elements");
        formatting_.push_back({id, stack_.size() - 1, tag});
    }

    // Content inserted while a formatting element was closed early needs
    // that element reopened around it; the full parser does that.
    void reconstruct() {
        if (formatting_.empty()) return;
        const Formatting& last = formatting_.back();
        if (last.id == kNone || onStack(last)) return;
        decline("a formatting element reopened after misnesting");
    }

    void adoptionAgency(const Token& t) {
        const GumboTag subject = t.tag;
        if (currentTag() == subject) {
            bool listed = false;
            for (const Formatting& f : formatting_) {
                if (f.id == current()) {
                    listed = true;
                    break;
                }
            }
            work(formatting_.size());
            if (!listed) {
                pop();
                return;
            }
        }
        std::size_t index = formatting_.size();
        for (std::size_t i = formatting_.size(); i-- > 0;) {
            if (formatting_[i].id == kNone) break;
            if (formatting_[i].tag == subject) {
                index = i;
                break;
            }
        }
        if (index == formatting_.size()) return anyOtherEndTag(t);
        const Formatting f = formatting_[index];
        if (!onStack(f)) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        // The parser looks for the tag in scope, not this very element.
        for (std::size_t i = f.depth + 1; i < stack_.size(); ++i) {
            if (stack_[i].tag == subject) decline("nested formatting elements of one kind");
        }
        if (!inScope(subject, kScopeBoundary)) return;
        for (std::size_t i = f.depth + 1; i < stack_.size(); ++i) {
            if (kSpecial[stack_[i].tag]) decline("misnested formatting elements");
        }
        stack_.resize(f.depth);
        formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void anyOtherEndTag(const Token& t) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            work(1);
            const GumboTag tag = stack_[i].tag;
            if (tag == t.tag) {
                // The parser matches elements it has no tag for by the
                // missing tag alone, whatever their names.
                if (tag == GUMBO_TAG_UNKNOWN && tree_.tagName(stack_[i].id) != t.name) {
                    decline("an end tag of an unknown element closing another");
                }
                generateImpliedEndTags(tag);
                stack_.resize(i);
                return;
            }
            if (kSpecial[tag]) return;
        }
    }

    // ---- Text ---------------------------------------------------------------

    void characters(std::size_t from, std::size_t to) {
        std::string& buffer = tree_.buffer_;
        const std::size_t mark = buffer.size();
        decode(from, to, buffer, false);
        Span span{static_cast<std::uint32_t>(mark),
                  static_cast<std::uint32_t>(buffer.size() - mark)};
        if (buffer.size() > 0xFFFFFFF0u) decline("a very large text");
        text(span);
    }

    static std::size_t leadingSpace(std::string_view s) {
        std::size_t i = 0;
        while (i < s.size() && Ascii::isSpace(s[i])) ++i;
        return i;
    }

    void text(Span span) {
        while (span.size > 0) {
            const std::string_view s = tree_.view(span);
            const std::size_t space = leadingSpace(s);
            const Span head{span.begin, static_cast<std::uint32_t>(space)};
            const Span rest{static_cast<std::uint32_t>(span.begin + space),
                            static_cast<std::uint32_t>(span.size - space)};
            switch (mode_) {
                case Mode::Initial:
                    if (rest.size == 0) return;
                    quirks_ = Quirks::Yes;
                    mode_ = Mode::BeforeHtml;
                    span = rest;
                    continue;
                case Mode::BeforeHtml:
                    if (rest.size == 0) return;
                    insert(nullptr, GUMBO_TAG_HTML);
                    mode_ = Mode::BeforeHead;
                    span = rest;
                    continue;
                case Mode::BeforeHead:
                    if (rest.size == 0) return;
                    head_ = insert(nullptr, GUMBO_TAG_HEAD);
                    mode_ = Mode::InHead;
                    span = rest;
                    continue;
                case Mode::InHead:
                    insertText(head);
                    if (rest.size == 0) return;
                    pop();
                    mode_ = Mode::AfterHead;
                    span = rest;
                    continue;
                case Mode::AfterHead:
                    insertText(head);
                    if (rest.size == 0) return;
                    insert(nullptr, GUMBO_TAG_BODY);
                    mode_ = Mode::InBody;
                    span = rest;
                    continue;
                case Mode::InBody:
                case Mode::InCaption:
                case Mode::InCell:
                    reconstruct();
                    insertText(span);
                    return;
                case Mode::InTable:
                case Mode::InTableBody:
                case Mode::InRow:
                    // Inside an element that was itself moved in front of
                    // the table, text goes into that element.
                    if (!tableish(currentTag())) {
                        reconstruct();
                        insertText(span);
                        return;
                    }
                    // Only white space stays in a table; a run with other
                    // text in it moves in front of the table whole.
                    if (rest.size == 0) {
                        insertText(span);
                        return;
                    }
                    reconstruct();
                    foster_ = true;
                    insertText(span);
                    foster_ = false;
                    return;
                case Mode::InColumnGroup:
                    insertText(head);
                    if (rest.size == 0) return;
                    if (currentTag() != GUMBO_TAG_COLGROUP) decline("text in a column group");
                    pop();
                    mode_ = Mode::InTable;
                    span = rest;
                    continue;
                case Mode::AfterBody:
                case Mode::AfterAfterBody:
                    if (rest.size == 0) {
                        reconstruct();
                        insertText(span);
                        return;
                    }
                    mode_ = Mode::InBody;
                    continue;
            }
        }
    }

    // The text of a raw-text element up to its end tag, then the end tag.
    void rawText(const Token& t, Raw kind) {
        insert(t);
        // A line break right after <textarea> is not content.
        if (t.tag == GUMBO_TAG_TEXTAREA && pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
        const std::size_t n = in_.size();
        std::size_t search = pos_;
        std::size_t end = std::string_view::npos;
        while (true) {
            const std::size_t lt = in_.find("</", search);
            if (lt == std::string_view::npos) decline("a raw text element that runs to the end");
            std::size_t k = lt + 2;
            bool same = true;
            for (const char c : t.name) {
                if (k >= n || Ascii::lower(in_[k]) != c) {
                    same = false;
                    break;
                }
                ++k;
            }
            if (same && k < n && (Ascii::isSpace(in_[k]) || in_[k] == '/' || in_[k] == '>')) {
                end = lt;
                break;
            }
            search = lt + 2;
        }
        if (kind == Raw::Script &&
            in_.substr(pos_, end - pos_).find("<!--") != std::string_view::npos) {
            decline("a script with an escaped part");
        }
        std::string& buffer = tree_.buffer_;
        const std::size_t mark = buffer.size();
        if (kind == Raw::Rcdata) {
            decode(pos_, end, buffer, false);
        } else {
            buffer.append(in_.data() + pos_, end - pos_);
        }
        insertText(
            {static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(buffer.size() - mark)});
        pos_ = end;
        Token closing;
        readTag(closing);
        pop();
    }

    // Elements that the rules for a document's head insert wherever they
    // appear. True when `t` was one of them.
    bool headElement(const Token& t) {
        switch (t.tag) {
            case GUMBO_TAG_BASE:
            case GUMBO_TAG_BASEFONT:
            case GUMBO_TAG_BGSOUND:
            case GUMBO_TAG_LINK:
            case GUMBO_TAG_META:
                insertVoid(t);
                return true;
            case GUMBO_TAG_TITLE:
                rawText(t, Raw::Rcdata);
                return true;
            case GUMBO_TAG_NOFRAMES:
            case GUMBO_TAG_STYLE:
                rawText(t, Raw::Rawtext);
                return true;
            case GUMBO_TAG_SCRIPT:
                rawText(t, Raw::Script);
                return true;
            default:
                return false;
        }
    }

    // ---- Start tags ---------------------------------------------------------

    void startTag(const Token& t) {
        if (kDeclinedStart[t.tag]) decline("an element left to the full parser");
        // A second html start tag adds its attributes to the first one.
        if (t.tag == GUMBO_TAG_HTML && mode_ != Mode::Initial && mode_ != Mode::BeforeHtml) {
            decline("a second html start tag");
        }
        for (;;) {
            switch (mode_) {
                case Mode::Initial:
                    quirks_ = Quirks::Yes;
                    mode_ = Mode::BeforeHtml;
                    continue;
                case Mode::BeforeHtml:
                    if (t.tag == GUMBO_TAG_HTML) {
                        insert(t);
                        mode_ = Mode::BeforeHead;
                        return;
                    }
                    insert(nullptr, GUMBO_TAG_HTML);
                    mode_ = Mode::BeforeHead;
                    continue;
                case Mode::BeforeHead:
                    if (t.tag == GUMBO_TAG_HEAD) {
                        head_ = insert(t);
                        mode_ = Mode::InHead;
                        return;
                    }
                    head_ = insert(nullptr, GUMBO_TAG_HEAD);
                    mode_ = Mode::InHead;
                    continue;
                case Mode::InHead:
                    if (t.tag == GUMBO_TAG_NOSCRIPT) decline("noscript in the head");
                    if (t.tag == GUMBO_TAG_HEAD) return;
                    if (headElement(t)) return;
                    pop();
                    mode_ = Mode::AfterHead;
                    continue;
                case Mode::AfterHead:
                    if (t.tag == GUMBO_TAG_HEAD) return;
                    if (t.tag == GUMBO_TAG_BODY) {
                        insert(t);
                        mode_ = Mode::InBody;
                        return;
                    }
                    if (t.tag == GUMBO_TAG_BASE || t.tag == GUMBO_TAG_BASEFONT ||
                        t.tag == GUMBO_TAG_BGSOUND || t.tag == GUMBO_TAG_LINK ||
                        t.tag == GUMBO_TAG_META || t.tag == GUMBO_TAG_NOFRAMES ||
                        t.tag == GUMBO_TAG_SCRIPT || t.tag == GUMBO_TAG_STYLE ||
                        t.tag == GUMBO_TAG_TITLE) {
                        stack_.push_back({head_, GUMBO_TAG_HEAD});
                        headElement(t);
                        stack_.pop_back();
                        return;
                    }
                    insert(nullptr, GUMBO_TAG_BODY);
                    mode_ = Mode::InBody;
                    continue;
                case Mode::InBody:
                    return inBody(t);
                case Mode::InTable:
                    if (inTable(t)) continue;
                    return;
                case Mode::InCaption:
                    if (inCaption(t)) continue;
                    return;
                case Mode::InColumnGroup:
                    if (t.tag == GUMBO_TAG_COL) {
                        insertVoid(t);
                        return;
                    }
                    if (currentTag() != GUMBO_TAG_COLGROUP) decline("a column group out of place");
                    pop();
                    mode_ = Mode::InTable;
                    continue;
                case Mode::InTableBody:
                    if (inTableBody(t)) continue;
                    return;
                case Mode::InRow:
                    if (inRow(t)) continue;
                    return;
                case Mode::InCell:
                    if (inCell(t)) continue;
                    return;
                case Mode::AfterBody:
                case Mode::AfterAfterBody:
                    mode_ = Mode::InBody;
                    continue;
            }
        }
    }

    void inBody(const Token& t) {
        const GumboTag tag = t.tag;
        if (headElement(t)) return;
        if (kClosesP[tag]) {
            closeP();
            insert(t);
            return;
        }
        if (kHeadings[tag]) {
            closeP();
            if (kHeadings[currentTag()]) pop();
            insert(t);
            return;
        }
        if (kFormatting[tag]) {
            if (tag == GUMBO_TAG_A) {
                for (std::size_t i = formatting_.size(); i-- > 0;) {
                    if (formatting_[i].id == kNone) break;
                    if (formatting_[i].tag == GUMBO_TAG_A) decline("a link inside a link");
                }
            }
            reconstruct();
            addFormatting(insert(t), tag);
            return;
        }
        switch (tag) {
            case GUMBO_TAG_PRE:
            case GUMBO_TAG_LISTING:
                closeP();
                insert(t);
                // A line break right after the start tag is not content.
                if (pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
                return;
            case GUMBO_TAG_LI:
            case GUMBO_TAG_DD:
            case GUMBO_TAG_DT:
                closeListItem(tag == GUMBO_TAG_LI);
                closeP();
                insert(t);
                return;
            case GUMBO_TAG_BUTTON:
                if (inScope(GUMBO_TAG_BUTTON, kScopeBoundary)) decline("a button inside a button");
                reconstruct();
                insert(t);
                return;
            case GUMBO_TAG_TABLE:
                // In quirks mode a table may sit inside a paragraph.
                if (quirks_ == Quirks::No) {
                    closeP();
                } else if (quirks_ == Quirks::Unknown &&
                           inScope(GUMBO_TAG_P, kButtonScopeBoundary)) {
                    decline("a table in a paragraph under a legacy doctype");
                }
                insert(t);
                mode_ = Mode::InTable;
                return;
            case GUMBO_TAG_AREA:
            case GUMBO_TAG_BR:
            case GUMBO_TAG_EMBED:
            case GUMBO_TAG_IMG:
            case GUMBO_TAG_KEYGEN:
            case GUMBO_TAG_WBR:
                reconstruct();
                insertVoid(t);
                return;
            case GUMBO_TAG_INPUT:
                reconstruct();
                insertVoid(t);
                return;
            case GUMBO_TAG_FORM:
                // One form at a time: a form start tag inside another is dropped.
                if (form_ != kNone) return;
                closeP();
                form_ = insert(t);
                return;
            case GUMBO_TAG_TEXTAREA:
                rawText(t, Raw::Rcdata);
                return;
            case GUMBO_TAG_XMP:
                closeP();
                reconstruct();
                rawText(t, Raw::Rawtext);
                return;
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_NOEMBED:
                rawText(t, Raw::Rawtext);
                return;
            case GUMBO_TAG_PLAINTEXT: {
                // Everything after it is its text.
                closeP();
                insert(t);
                std::string& buffer = tree_.buffer_;
                const std::size_t mark = buffer.size();
                buffer.append(in_.data() + pos_, in_.size() - pos_);
                insertText({static_cast<std::uint32_t>(mark),
                            static_cast<std::uint32_t>(buffer.size() - mark)});
                pos_ = in_.size();
                return;
            }
            case GUMBO_TAG_BODY:
                decline("a second body start tag");
            case GUMBO_TAG_PARAM:
            case GUMBO_TAG_SOURCE:
            case GUMBO_TAG_TRACK:
                insertVoid(t);
                return;
            case GUMBO_TAG_HR:
                closeP();
                insertVoid(t);
                return;
            case GUMBO_TAG_OPTION:
            case GUMBO_TAG_OPTGROUP:
                if (currentTag() == GUMBO_TAG_OPTION) pop();
                reconstruct();
                insert(t);
                return;
            case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_COL:
            case GUMBO_TAG_COLGROUP:
            case GUMBO_TAG_HEAD:
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TFOOT:
            case GUMBO_TAG_TH:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TR:
                return;  // ignored outside a table
            default:
                reconstruct();
                insert(t);
                return;
        }
    }

    void closeListItem(bool li) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            work(1);
            const GumboTag tag = stack_[i].tag;
            if (li ? tag == GUMBO_TAG_LI : (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT)) {
                generateImpliedEndTags(tag);
                popUntil(tag);
                return;
            }
            if (kSpecial[tag] && tag != GUMBO_TAG_ADDRESS && tag != GUMBO_TAG_DIV &&
                tag != GUMBO_TAG_P) {
                return;
            }
        }
    }

    void clearTo(const TagSet& context) {
        while (!context[currentTag()]) pop();
    }
    void clearToTableContext() {
        static const TagSet context{GUMBO_TAG_TABLE, GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE};
        clearTo(context);
    }
    void clearToTableBodyContext() {
        static const TagSet context{GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT,
                                    GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE};
        clearTo(context);
    }
    void clearToRowContext() {
        static const TagSet context{GUMBO_TAG_TR, GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE};
        clearTo(context);
    }

    void resetMode() {
        // Index 0 holds the document; an html element is never left on top
        // here, since the body stays open.
        for (std::size_t i = stack_.size(); i-- > 1;) {
            switch (stack_[i].tag) {
                case GUMBO_TAG_TD:
                case GUMBO_TAG_TH:
                    mode_ = Mode::InCell;
                    return;
                case GUMBO_TAG_TR:
                    mode_ = Mode::InRow;
                    return;
                case GUMBO_TAG_TBODY:
                case GUMBO_TAG_THEAD:
                case GUMBO_TAG_TFOOT:
                    mode_ = Mode::InTableBody;
                    return;
                case GUMBO_TAG_CAPTION:
                    mode_ = Mode::InCaption;
                    return;
                case GUMBO_TAG_COLGROUP:
                    mode_ = Mode::InColumnGroup;
                    return;
                case GUMBO_TAG_TABLE:
                    mode_ = Mode::InTable;
                    return;
                case GUMBO_TAG_BODY:
                    mode_ = Mode::InBody;
                    return;
                case GUMBO_TAG_HTML:
                    decline("an html element left as the current node");
                case GUMBO_TAG_HEAD:
                case GUMBO_TAG_SELECT:
                case GUMBO_TAG_TEMPLATE:
                case GUMBO_TAG_FRAMESET:
                    decline("an unusual insertion mode");
                default:
                    break;
            }
        }
        decline("no body to return to");
    }

    // False when the table is not open (the tag is then ignored).
    bool closeTable() {
        if (!inScope(GUMBO_TAG_TABLE, kTableScopeBoundary)) return false;
        popUntil(GUMBO_TAG_TABLE);
        resetMode();
        return true;
    }

    // The rules of the table modes for a start tag; true to reprocess it in
    // the mode they switched to.
    bool inTable(const Token& t) {
        switch (t.tag) {
            case GUMBO_TAG_CAPTION:
                clearToTableContext();
                pushMarker();
                insert(t);
                mode_ = Mode::InCaption;
                return false;
            case GUMBO_TAG_COLGROUP:
                clearToTableContext();
                insert(t);
                mode_ = Mode::InColumnGroup;
                return false;
            case GUMBO_TAG_COL:
                clearToTableContext();
                insert(nullptr, GUMBO_TAG_COLGROUP);
                mode_ = Mode::InColumnGroup;
                return true;
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_TFOOT:
            case GUMBO_TAG_THEAD:
                clearToTableContext();
                insert(t);
                mode_ = Mode::InTableBody;
                return false;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
            case GUMBO_TAG_TR:
                clearToTableContext();
                insert(nullptr, GUMBO_TAG_TBODY);
                mode_ = Mode::InTableBody;
                return true;
            case GUMBO_TAG_TABLE:
                return closeTable();
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_SCRIPT:
                headElement(t);
                return false;
            case GUMBO_TAG_FORM:
                // A form in a table is an empty element there.
                if (form_ != kNone) return false;
                form_ = insert(t);
                pop();
                return false;
            case GUMBO_TAG_INPUT:
                // A hidden input stays in the table; any other moves out.
                if (const auto type = attributeOf(t, "type");
                    type && Ascii::equalsNoCase(*type, "hidden")) {
                    insertVoid(t);
                    return false;
                }
                [[fallthrough]];
            default:
                // Anything else goes in front of the table.
                foster_ = true;
                inBody(t);
                foster_ = false;
                return false;
        }
    }

    static std::optional<std::string_view> attributeOf(const Token& t, std::string_view name) {
        for (const auto& [n, v] : t.attributes) {
            if (std::string_view(t.text.data() + n.begin, n.size) == name) {
                return std::string_view(t.text.data() + v.begin, v.size);
            }
        }
        return std::nullopt;
    }

    bool inCaption(const Token& t) {
        if (!kTableStructure[t.tag]) {
            inBody(t);
            return false;
        }
        if (!inScope(GUMBO_TAG_CAPTION, kTableScopeBoundary)) return false;
        popUntil(GUMBO_TAG_CAPTION);
        clearToMarker();
        mode_ = Mode::InTable;
        return true;
    }

    bool inTableBody(const Token& t) {
        switch (t.tag) {
            case GUMBO_TAG_TR:
                clearToTableBodyContext();
                insert(t);
                mode_ = Mode::InRow;
                return false;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                clearToTableBodyContext();
                insert(nullptr, GUMBO_TAG_TR);
                mode_ = Mode::InRow;
                return true;
            case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_COL:
            case GUMBO_TAG_COLGROUP:
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_TFOOT:
            case GUMBO_TAG_THEAD:
                if (!leaveTableBody()) return false;
                return true;
            default:
                return inTable(t);
        }
    }

    bool leaveTableBody() {
        if (!inScope(GUMBO_TAG_TBODY, kTableScopeBoundary) &&
            !inScope(GUMBO_TAG_THEAD, kTableScopeBoundary) &&
            !inScope(GUMBO_TAG_TFOOT, kTableScopeBoundary)) {
            return false;
        }
        clearToTableBodyContext();
        pop();
        mode_ = Mode::InTable;
        return true;
    }

    bool inRow(const Token& t) {
        switch (t.tag) {
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                clearToRowContext();
                insert(t);
                mode_ = Mode::InCell;
                pushMarker();
                return false;
            case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_COL:
            case GUMBO_TAG_COLGROUP:
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_TFOOT:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TR:
                return closeRow();
            default:
                return inTable(t);
        }
    }

    bool closeRow() {
        if (!inScope(GUMBO_TAG_TR, kTableScopeBoundary)) return false;
        clearToRowContext();
        pop();
        mode_ = Mode::InTableBody;
        return true;
    }

    bool inCell(const Token& t) {
        if (!kTableStructure[t.tag]) {
            inBody(t);
            return false;
        }
        if (!inScope(GUMBO_TAG_TD, kTableScopeBoundary) &&
            !inScope(GUMBO_TAG_TH, kTableScopeBoundary)) {
            return false;
        }
        closeCell();
        return true;
    }

    void closeCell() {
        const GumboTag cell =
            inScope(GUMBO_TAG_TD, kTableScopeBoundary) ? GUMBO_TAG_TD : GUMBO_TAG_TH;
        generateImpliedEndTags();
        popUntil(cell);
        clearToMarker();
        mode_ = Mode::InRow;
    }

    // ---- End tags -----------------------------------------------------------

    void endTag(const Token& t) {
        const GumboTag tag = t.tag;
        if (tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_BR) {
            decline("an end tag left to the full parser");
        }
        for (;;) {
            switch (mode_) {
                case Mode::Initial:
                    quirks_ = Quirks::Yes;
                    mode_ = Mode::BeforeHtml;
                    continue;
                case Mode::BeforeHtml:
                    if (tag != GUMBO_TAG_HEAD && tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) {
                        return;
                    }
                    insert(nullptr, GUMBO_TAG_HTML);
                    mode_ = Mode::BeforeHead;
                    continue;
                case Mode::BeforeHead:
                    if (tag != GUMBO_TAG_HEAD && tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) {
                        return;
                    }
                    head_ = insert(nullptr, GUMBO_TAG_HEAD);
                    mode_ = Mode::InHead;
                    continue;
                case Mode::InHead:
                    if (tag == GUMBO_TAG_HEAD) {
                        pop();
                        mode_ = Mode::AfterHead;
                        return;
                    }
                    if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) return;
                    pop();
                    mode_ = Mode::AfterHead;
                    continue;
                case Mode::AfterHead:
                    if (tag != GUMBO_TAG_BODY && tag != GUMBO_TAG_HTML) return;
                    insert(nullptr, GUMBO_TAG_BODY);
                    mode_ = Mode::InBody;
                    continue;
                case Mode::InBody:
                    if (endInBody(t)) continue;
                    return;
                case Mode::InTable:
                    if (endInTable(t)) continue;
                    return;
                case Mode::InCaption:
                    if (tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_TABLE) {
                        if (!inScope(GUMBO_TAG_CAPTION, kTableScopeBoundary)) return;
                        if (tag == GUMBO_TAG_CAPTION) generateImpliedEndTags();
                        popUntil(GUMBO_TAG_CAPTION);
                        clearToMarker();
                        mode_ = Mode::InTable;
                        if (tag == GUMBO_TAG_TABLE) continue;
                        return;
                    }
                    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_COL ||
                        tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML ||
                        tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TFOOT ||
                        tag == GUMBO_TAG_TH || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TR) {
                        return;
                    }
                    if (endInBody(t)) continue;
                    return;
                case Mode::InColumnGroup:
                    if (tag == GUMBO_TAG_COLGROUP) {
                        if (currentTag() != GUMBO_TAG_COLGROUP) return;
                        pop();
                        mode_ = Mode::InTable;
                        return;
                    }
                    if (tag == GUMBO_TAG_COL) return;
                    if (currentTag() != GUMBO_TAG_COLGROUP) decline("a column group out of place");
                    pop();
                    mode_ = Mode::InTable;
                    continue;
                case Mode::InTableBody:
                    if (tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT ||
                        tag == GUMBO_TAG_THEAD) {
                        if (!inScope(tag, kTableScopeBoundary)) return;
                        clearToTableBodyContext();
                        pop();
                        mode_ = Mode::InTable;
                        return;
                    }
                    if (tag == GUMBO_TAG_TABLE) {
                        if (!leaveTableBody()) return;
                        continue;
                    }
                    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                        tag == GUMBO_TAG_TR || tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML ||
                        tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                        return;
                    }
                    if (endInTable(t)) continue;
                    return;
                case Mode::InRow:
                    if (tag == GUMBO_TAG_TR) {
                        closeRow();
                        return;
                    }
                    if (tag == GUMBO_TAG_TABLE) {
                        if (closeRow()) continue;
                        return;
                    }
                    if (tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT ||
                        tag == GUMBO_TAG_THEAD) {
                        if (!inScope(tag, kTableScopeBoundary)) return;
                        if (closeRow()) continue;
                        return;
                    }
                    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                        tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TD ||
                        tag == GUMBO_TAG_TH) {
                        return;
                    }
                    if (endInTable(t)) continue;
                    return;
                case Mode::InCell:
                    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                        if (!inScope(tag, kTableScopeBoundary)) return;
                        generateImpliedEndTags();
                        popUntil(tag);
                        clearToMarker();
                        mode_ = Mode::InRow;
                        return;
                    }
                    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_COL ||
                        tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_HTML) {
                        return;
                    }
                    if (tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TBODY ||
                        tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TR) {
                        if (!inScope(tag, kTableScopeBoundary)) return;
                        closeCell();
                        continue;
                    }
                    if (endInBody(t)) continue;
                    return;
                case Mode::AfterBody:
                    if (tag == GUMBO_TAG_HTML) {
                        mode_ = Mode::AfterAfterBody;
                        return;
                    }
                    mode_ = Mode::InBody;
                    continue;
                case Mode::AfterAfterBody:
                    mode_ = Mode::InBody;
                    continue;
            }
        }
    }

    bool endInTable(const Token& t) {
        switch (t.tag) {
            case GUMBO_TAG_TABLE:
                closeTable();
                return false;
            case GUMBO_TAG_BODY:
            case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_COL:
            case GUMBO_TAG_COLGROUP:
            case GUMBO_TAG_HTML:
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TFOOT:
            case GUMBO_TAG_TH:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TR:
                return false;
            default: {
                foster_ = true;
                const bool again = endInBody(t);
                foster_ = false;
                return again;
            }
        }
    }

    // True to reprocess the tag in the mode the rules switched to.
    bool endInBody(const Token& t) {
        const GumboTag tag = t.tag;
        if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) {
            if (!inScope(GUMBO_TAG_BODY, kScopeBoundary)) return false;
            mode_ = Mode::AfterBody;
            return tag == GUMBO_TAG_HTML;
        }
        if (kBlockEnd[tag]) {
            if (!inScope(tag, kScopeBoundary)) return false;
            generateImpliedEndTags();
            popUntil(tag);
            return false;
        }
        if (tag == GUMBO_TAG_FORM) {
            const Id form = form_;
            form_ = kNone;
            if (form == kNone) return false;
            bool open = false;
            for (std::size_t i = stack_.size(); i-- > 0;) {
                work(1);
                if (stack_[i].id == form) {
                    open = true;
                    break;
                }
                if (kScopeBoundary[stack_[i].tag]) break;
            }
            if (!open) return false;
            generateImpliedEndTags();
            // The form leaves the stack wherever it is; the elements inside it
            // stay open.
            if (current() != form) decline("a form closed around open elements");
            // The parser places text that runs up to </form> after the form,
            // not in it.
            const Id last = tree_.nodes_[form].last;
            if (last != kNone && tree_.isText(last)) decline("text right before </form>");
            pop();
            return false;
        }
        if (tag == GUMBO_TAG_P) {
            if (!inScope(GUMBO_TAG_P, kButtonScopeBoundary)) insert(nullptr, GUMBO_TAG_P);
            generateImpliedEndTags(GUMBO_TAG_P);
            popUntil(GUMBO_TAG_P);
            return false;
        }
        if (tag == GUMBO_TAG_LI) {
            if (!inScope(GUMBO_TAG_LI, kListScopeBoundary)) return false;
            generateImpliedEndTags(GUMBO_TAG_LI);
            popUntil(GUMBO_TAG_LI);
            return false;
        }
        if (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
            if (!inScope(tag, kScopeBoundary)) return false;
            generateImpliedEndTags(tag);
            popUntil(tag);
            return false;
        }
        if (kHeadings[tag]) {
            bool open = false;
            for (std::size_t i = stack_.size(); i-- > 0;) {
                work(1);
                if (kHeadings[stack_[i].tag]) {
                    open = true;
                    break;
                }
                if (kScopeBoundary[stack_[i].tag]) break;
            }
            if (!open) return false;
            generateImpliedEndTags();
            while (true) {
                const GumboTag popped = currentTag();
                pop();
                if (kHeadings[popped]) break;
            }
            return false;
        }
        if (kFormatting[tag]) {
            adoptionAgency(t);
            return false;
        }
        if (tag == GUMBO_TAG_APPLET || tag == GUMBO_TAG_MARQUEE || tag == GUMBO_TAG_OBJECT) {
            return false;  // never open here
        }
        anyOtherEndTag(t);
        return false;
    }

    void endOfFile() {
        for (;;) {
            switch (mode_) {
                case Mode::Initial:
                    quirks_ = Quirks::Yes;
                    mode_ = Mode::BeforeHtml;
                    continue;
                case Mode::BeforeHtml:
                    insert(nullptr, GUMBO_TAG_HTML);
                    mode_ = Mode::BeforeHead;
                    continue;
                case Mode::BeforeHead:
                    head_ = insert(nullptr, GUMBO_TAG_HEAD);
                    mode_ = Mode::InHead;
                    continue;
                case Mode::InHead:
                    pop();
                    mode_ = Mode::AfterHead;
                    continue;
                case Mode::AfterHead:
                    insert(nullptr, GUMBO_TAG_BODY);
                    mode_ = Mode::InBody;
                    continue;
                default:
                    return;
            }
        }
    }

    struct Open {
        Id id;
        GumboTag tag;
    };

    std::string_view in_;
    std::size_t budget_;
    const std::atomic<bool>* cancel_;
    std::size_t markups_ = 0;
    std::size_t pos_ = 0;
    std::size_t work_ = 0;
    std::size_t workLimit_ = 0;
    HtmlTree tree_;
    std::vector<Open> stack_{{HtmlTree::kDocument, GUMBO_TAG_LAST}};
    std::vector<Formatting> formatting_;
    Mode mode_ = Mode::Initial;
    // Content stray inside a table goes in front of the table while this is
    // set; what stands there so far, by table.
    bool foster_ = false;
    Id form_ = kNone;  // the form element start tags go to, while there is one
    std::unordered_map<Id, Id> beforeTable_;
    enum class Quirks { No, Yes, Unknown };
    Quirks quirks_ = Quirks::No;
    Id head_ = kNone;
    Token token_;
};

HtmlTreeBuilder::Outcome HtmlTreeBuilder::build(std::string_view text, std::size_t budget,
                                                const std::atomic<bool>* cancel) {
    Outcome outcome;
    try {
        Builder builder(text, budget, cancel);
        outcome.tree = builder.run();
    } catch (const Declined& d) {
        outcome.declined = d.why;
    } catch (const std::bad_alloc&) {
        outcome.declined = "not enough memory";
    }
    return outcome;
}

}  // namespace korvelin
