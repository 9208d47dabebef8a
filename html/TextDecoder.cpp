/*
 * Works out which encoding a page's bytes are in and turns them into UTF-8. detect tries a byte
 * order mark, then the transport's label, then a prescan of the first 1024 bytes for a meta that
 * declares a charset, then a later meta still in the head. If none of these gives an encoding, it
 * picks UTF-8 when the bytes are valid UTF-8 and windows-1252 otherwise. The two meta scans share
 * helpers that skip comments, tags and raw-text contents, and readMeta, which reads a meta's
 * attributes through AttributeReader. Labels become canonical names through kLabels, and decode
 * converts through TextConverter in one piece.
 */
#include "html/TextDecoder.h"

#include <algorithm>
#include <vector>

#include "base/Utf8.h"
#include "html/TextConverter.h"

namespace korvelin {
namespace {

// One row of the label table: a lower-case label and the canonical name it stands for;
// canonicalName matches a trimmed, lower-cased label against the first column only.
struct Label {
    std::string_view label;
    std::string_view encoding;
};

// Labels as browsers map them. "latin1", "iso-8859-1" and "us-ascii" all mean
// windows-1252 there, which differs from ISO-8859-1 in 0x80–0x9F.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso88593", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso88594", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso885910", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"x-user-defined", "x-user-defined"},
};

// The five ASCII whitespace bytes HTML counts (tab, LF, FF, CR, space); vertical tab 0x0B is not
// among them.
bool isSpace(unsigned char c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}
bool isAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// ASCII-only lowering: bytes 0x80 and up pass unchanged, so a label with non-ASCII bytes never
// matches a table entry.
char lower(unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// `prefix` must already be lower-case, as only `text` is lowered. The min keeps an `at` past the
// end from underflowing: text "abc", at 5 gives 3 - 3 = 0 bytes left, fewer than any prefix, so
// false.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - std::min(at, text.size()) < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

// The charset named in a meta element's content attribute
// ("text/html; charset=utf-8"), or "" when there is none.
std::string charsetFromContent(std::string_view content) {
    // Searches for "charset" in any case; when no '=' follows it (after spaces), the search goes
    // on from just past it. For "text/html; charset=utf-8" it is found at 11, pos becomes 18 at
    // '=', then 19, and the unquoted value "utf-8" runs to the end.
    std::size_t pos = 0;
    for (;;) {
        std::size_t found = std::string_view::npos;
        for (std::size_t i = pos; i + 7 <= content.size(); ++i) {
            if (startsWithNoCase(content, i, "charset")) {
                found = i;
                break;
            }
        }
        if (found == std::string_view::npos) return {};
        pos = found + 7;
        while (pos < content.size() && isSpace(static_cast<unsigned char>(content[pos]))) ++pos;
        if (pos >= content.size() || content[pos] != '=') continue;
        ++pos;
        while (pos < content.size() && isSpace(static_cast<unsigned char>(content[pos]))) ++pos;
        // An '=' with nothing after it gives no charset.
        if (pos >= content.size()) return {};
        const char quote = content[pos];
        if (quote == '"' || quote == '\'') {
            const std::size_t end = content.find(quote, pos + 1);
            // A quote that never closes gives no charset, not the rest of the text.
            if (end == std::string_view::npos) return {};
            return std::string(content.substr(pos + 1, end - pos - 1));
        }
        // An unquoted value ends at whitespace or ';', or at the end of the content.
        std::size_t end = pos;
        while (end < content.size() && !isSpace(static_cast<unsigned char>(content[end])) &&
               content[end] != ';') {
            ++end;
        }
        return std::string(content.substr(pos, end - pos));
    }
}

// Reads the attributes of a tag the way the encoding prescan does; works on a
// window of at most 1024 bytes, so every loop is bounded by it.
class AttributeReader {
public:
    // Holds a reference to the caller's position, so the caller sees where reading stopped; the
    // caller tells the end of the window from the end of the tag by whether that position reached
    // the window's size. Names and values both come out lower-cased.
    AttributeReader(std::string_view bytes, std::size_t& pos) : b_(bytes), pos_(pos) {}

    // False when the tag ends (or the window does) before another attribute.
    bool next(std::string& name, std::string& value) {
        name.clear();
        value.clear();
        while (pos_ < b_.size() && (isSpace(at()) || at() == '/')) ++pos_;
        if (pos_ >= b_.size() || at() == '>') return false;
        for (;;) {
            if (pos_ >= b_.size()) return false;
            const unsigned char c = at();
            // An '=' only ends a name that already has a byte; as the first byte it becomes part
            // of the name.
            if (c == '=' && !name.empty()) break;
            if (isSpace(c)) {
                while (pos_ < b_.size() && isSpace(at())) ++pos_;
                if (pos_ >= b_.size()) return false;
                // Whitespace after a name not followed by '=' means a name without a value: true
                // with an empty value, the position left at the next attribute.
                if (at() != '=') return true;
                break;
            }
            // The position stays on the '/' or '>', so the next call skips the slash and returns
            // false at the '>'.
            if (c == '/' || c == '>') return true;
            name += lower(c);
            ++pos_;
        }
        ++pos_;  // '='
        while (pos_ < b_.size() && isSpace(at())) ++pos_;
        if (pos_ >= b_.size()) return false;
        const unsigned char first = at();
        // A quoted value runs to the same quote; the window ending inside it gives false.
        if (first == '"' || first == '\'') {
            ++pos_;
            for (;;) {
                if (pos_ >= b_.size()) return false;
                if (at() == first) {
                    ++pos_;
                    return true;
                }
                value += lower(at());
                ++pos_;
            }
        }
        // "name=>" gives an empty value, and the '>' stays for the next call to end the tag on.
        if (first == '>') return true;
        // An unquoted value ends at whitespace or '>' only; a '/' stays in the value.
        for (;;) {
            if (pos_ >= b_.size()) return false;
            const unsigned char c = at();
            if (isSpace(c) || c == '>') return true;
            value += lower(c);
            ++pos_;
        }
    }

private:
    unsigned char at() const { return static_cast<unsigned char>(b_[pos_]); }
    std::string_view b_;
    std::size_t& pos_;
};

// Moves `pos` past a comment that opens there; false when it never closes
// within the window. It ends at the first "-->" whose dashes may overlap the
// opening ones.
bool skipComment(std::string_view b, std::size_t& pos) {
    // Looking starts two bytes in, at the first dash of "<!--", so "<!-->" closes at once: end =
    // pos + 2 finds "-->" at bytes 2 to 4 and pos becomes pos + 5.
    for (std::size_t end = pos + 2; end + 2 < b.size(); ++end) {
        if (b[end] == '-' && b[end + 1] == '-' && b[end + 2] == '>') {
            pos = end + 3;
            return true;
        }
    }
    return false;
}

// Moves `pos` past a start or end tag whose name begins there; false when the
// window ends inside it.
bool skipTag(std::string_view b, std::size_t& pos) {
    while (pos < b.size() && !isSpace(static_cast<unsigned char>(b[pos])) && b[pos] != '>') ++pos;
    // The loop above passes the '<' too when called on it, as it stops only at whitespace or '>';
    // attributes are then read and thrown away, leaving pos on the tag's closing '>'.
    std::string name, value;
    AttributeReader reader(b, pos);
    while (reader.next(name, value)) {
    }
    // Reaching the window's end while reading attributes means the tag never closed in it.
    if (pos >= b.size()) return false;
    ++pos;
    return true;
}

// Elements whose contents are text up to their end tag: a meta written
// there is not an element (inside title, text a browser shows).
constexpr std::string_view kRawText[] = {"title",   "textarea", "style",  "xmp",     "iframe",
                                         "noembed", "noframes", "script", "noscript"};
// Tags that keep a browser's look for a late meta going: any other tag, and
// an end tag of html or head, ends it.
constexpr std::string_view kHeadElements[] = {"html",   "head",  "base",   "link",  "meta",
                                              "object", "title", "script", "style", "noscript"};

// The end of the window also ends a name.
bool isTagNameEnd(std::string_view b, std::size_t at) {
    return at >= b.size() || isSpace(static_cast<unsigned char>(b[at])) || b[at] == '>' ||
           b[at] == '/';
}

// The lower-case name of the tag that opens at `pos` (just past "<").
std::string tagNameAt(std::string_view b, std::size_t pos) {
    // Names are cut at 16 bytes; the names compared against are at most 8 long, so a cut name
    // matches none of them.
    std::string name;
    while (pos < b.size() && !isTagNameEnd(b, pos) && name.size() < 16) {
        name += lower(static_cast<unsigned char>(b[pos++]));
    }
    return name;
}

// A linear search, enough for the short fixed lists here.
template <std::size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Moves `pos` past the end tag `name` (the contents of a raw text element);
// false when there is none.
bool skipRawText(std::string_view b, std::size_t& pos, std::string_view name) {
    // On a match pos stands just past "</", at the end tag's name; callers go on scanning from
    // there, reading that name as plain text. "</titlex" does not end a title, as its name is
    // "titlex".
    for (;;) {
        pos = b.find("</", pos);
        if (pos == std::string_view::npos) return false;
        pos += 2;
        if (tagNameAt(b, pos) == name) return true;
    }
}

// The result of reading one meta; windowEnded tells the caller to stop with no encoding.
struct MetaOutcome {
    std::string charset;  // the encoding to use, or "" when this meta gives none
    bool windowEnded = false;
};

// Reads the attributes of a meta element from `pos` (just past its name) and
// decides whether it declares the encoding.
MetaOutcome readMeta(std::string_view b, std::size_t& pos) {
    // Only the first of repeated attribute names counts. A charset attribute always sets the
    // charset, even after a content one, and needs no http-equiv; a content charset counts only
    // while none is set, and needs http-equiv content-type. A charset attribute with an unknown
    // label leaves the charset empty, and a later content attribute no longer counts.
    std::vector<std::string> seen;
    std::string name, value;
    bool gotPragma = false;
    int needPragma = -1;  // -1 unknown, 0 no, 1 yes
    std::string charset;
    bool charsetSet = false;
    AttributeReader reader(b, pos);
    while (reader.next(name, value)) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        if (name == "http-equiv") {
            if (value == "content-type") gotPragma = true;
        } else if (name == "content") {
            if (!charsetSet) {
                const std::string label = charsetFromContent(value);
                if (!label.empty()) {
                    charset = TextDecoder::canonicalName(label);
                    charsetSet = true;
                    needPragma = 1;
                }
            }
        } else if (name == "charset") {
            charset = TextDecoder::canonicalName(value);
            charsetSet = true;
            needPragma = 0;
        }
    }
    // The attributes ran to the window's end before the tag closed.
    if (pos >= b.size()) return {{}, true};
    if (needPragma == -1 || (needPragma == 1 && !gotPragma) || charset.empty()) return {};
    // UTF-16 named in a meta becomes UTF-8, and x-user-defined becomes windows-1252.
    if (charset == "UTF-16LE" || charset == "UTF-16BE") return {"UTF-8"};
    if (charset == "x-user-defined") return {"windows-1252"};
    return {charset};
}

// A browser that meets a meta charset later in the head than the first 1024
// bytes starts over in that encoding; one in the body, or as text inside the
// title, changes nothing. Returns the encoding such a meta declares, or "".
std::string declaredInHead(std::string_view b) {
    // Scans all the bytes, not just the first 1024, and only while every tag met belongs in a
    // head; the first other tag, or an end tag of head or html, ends the search with no result.
    std::size_t pos = 0;
    while (pos < b.size()) {
        pos = b.find('<', pos);
        if (pos == std::string_view::npos) return {};
        if (b.compare(pos, 4, "<!--") == 0) {
            if (!skipComment(b, pos)) return {};
            continue;
        }
        // A '<' not followed by a letter (or "/" and a letter) is passed by one byte.
        const bool end = pos + 1 < b.size() && b[pos + 1] == '/';
        const std::size_t at = pos + (end ? 2 : 1);
        if (at >= b.size() || !isAlpha(static_cast<unsigned char>(b[at]))) {
            ++pos;
            continue;
        }
        const std::string name = tagNameAt(b, at);
        if (!among(kHeadElements, name) || (end && (name == "head" || name == "html"))) return {};
        if (!end && name == "meta") {
            // Just past "meta"; tagNameAt gave exactly "meta", so a byte ending the name follows.
            pos = at + 4;
            const MetaOutcome meta = readMeta(b, pos);
            if (meta.windowEnded) return {};
            if (!meta.charset.empty()) return meta.charset;
            continue;
        }
        // Other head tags are skipped whole, and a start tag of a raw-text element also skips its
        // contents, so a meta inside title is never read. Any tag cut by the end of the bytes ends
        // the search.
        pos = at;
        if (!skipTag(b, pos)) return {};
        if (!end && among(kRawText, name) && !skipRawText(b, pos, name)) return {};
    }
    return {};
}

}  // namespace

// Trims HTML whitespace from both ends, lowers ASCII letters and searches the table in order; an
// unknown label gives "". For example " UTF8 \n" becomes "utf8", which gives "UTF-8".
std::string TextDecoder::canonicalName(std::string_view label) {
    while (!label.empty() && isSpace(static_cast<unsigned char>(label.front())))
        label.remove_prefix(1);
    while (!label.empty() && isSpace(static_cast<unsigned char>(label.back())))
        label.remove_suffix(1);
    std::string key;
    key.reserve(label.size());
    for (const char c : label) key += lower(static_cast<unsigned char>(c));
    for (const auto& entry : kLabels) {
        if (entry.label == key) return std::string(entry.encoding);
    }
    return {};
}

// Checks at each position in this order: a comment, a meta with attributes, another start or end
// tag, other markup ("<!", "</", "<?") up to its '>', else one byte on. Anything left open at the
// window's end gives "".
std::string TextDecoder::prescan(std::string_view bytes) {
    const std::string_view b = bytes.substr(0, 1024);
    std::size_t pos = 0;
    while (pos < b.size()) {
        if (b.compare(pos, 4, "<!--") == 0) {
            if (!skipComment(b, pos)) return {};
            continue;
        }
        // "<meta" must be followed by whitespace or '/', so a bare "<meta>" falls to the tag
        // branch below and is skipped.
        if (startsWithNoCase(b, pos, "<meta") && pos + 5 < b.size() &&
            (isSpace(static_cast<unsigned char>(b[pos + 5])) || b[pos + 5] == '/')) {
            // Past "<meta" and the byte after it.
            pos += 6;
            const MetaOutcome meta = readMeta(b, pos);
            if (meta.windowEnded) return {};
            if (!meta.charset.empty()) return meta.charset;
            // readMeta stopped on the tag's '>' (windowEnded would have returned otherwise), so
            // this passes it.
            ++pos;
            continue;
        }
        if (b[pos] == '<' && pos + 1 < b.size() &&
            (isAlpha(static_cast<unsigned char>(b[pos + 1])) ||
             (b[pos + 1] == '/' && pos + 2 < b.size() &&
              isAlpha(static_cast<unsigned char>(b[pos + 2]))))) {
            // A meta inside title (or script, style…) is text, not an element.
            const std::string rawText = b[pos + 1] == '/' ? "" : tagNameAt(b, pos + 1);
            // skipTag starts on the '<' here, which its name loop passes.
            if (!skipTag(b, pos)) return {};
            if (among(kRawText, rawText) && !skipRawText(b, pos, rawText)) return {};
            continue;
        }
        // A doctype, "</" without a letter after it, or a processing instruction is skipped to the
        // next '>'.
        if (b[pos] == '<' && pos + 1 < b.size() &&
            (b[pos + 1] == '!' || b[pos + 1] == '/' || b[pos + 1] == '?')) {
            const std::size_t end = b.find('>', pos + 2);
            if (end == std::string_view::npos) return {};
            pos = end + 1;
            continue;
        }
        ++pos;
    }
    return {};
}

// The order decides which declaration wins: a byte order mark, then the transport's label (an
// unknown one is ignored), then the prescan, then a later meta in the head. Only a byte order mark
// gives a nonzero length to strip.
std::optional<TextDecoder::Decision> TextDecoder::declared(std::string_view bytes,
                                                           std::string_view transport) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return Decision{"UTF-8", 3};
    if (bytes.starts_with("\xFF\xFE")) return Decision{"UTF-16LE", 2};
    if (bytes.starts_with("\xFE\xFF")) return Decision{"UTF-16BE", 2};
    if (std::string name = canonicalName(transport); !name.empty()) return Decision{name, 0};
    if (std::string name = prescan(bytes); !name.empty()) return Decision{std::move(name), 0};
    if (std::string name = declaredInHead(bytes); !name.empty())
        return Decision{std::move(name), 0};
    return std::nullopt;
}

// With nothing declared, bytes that are valid UTF-8 (all ASCII bytes included) are taken as UTF-8;
// anything else as windows-1252.
TextDecoder::Decision TextDecoder::detect(std::string_view bytes, std::string_view transport) {
    if (auto decision = declared(bytes, transport)) return std::move(*decision);
    if (Utf8::isValid(bytes)) return {"UTF-8", 0};
    return {"windows-1252", 0};
}

namespace {}  // namespace

// The whole input goes in as the last piece, so a character cut at its end becomes U+FFFD; an
// encoding iconv does not know gives the open error.
Result<std::string> TextDecoder::toUtf8(std::string_view bytes, const std::string& encoding) {
    auto converter = TextConverter::open(encoding);
    if (!converter) return Error{converter.error()};
    return converter.value().convert(bytes, true);
}

// The encoding is reported before converting, so `encodingUsed` is set even when conversion fails.
// Valid UTF-8 after the mark is returned as the moved-in string with the mark erased; UTF-8 with
// invalid bytes goes through the converter, which replaces them.
Result<std::string> TextDecoder::decode(std::string&& bytes, std::string* encodingUsed,
                                        std::string_view transport) {
    const Decision decision = detect(bytes, transport);
    if (encodingUsed) *encodingUsed = decision.encoding;
    if (decision.encoding == "UTF-8" &&
        Utf8::isValid(std::string_view(bytes).substr(decision.bomLength))) {
        bytes.erase(0, decision.bomLength);
        return std::move(bytes);
    }
    return toUtf8(std::string_view(bytes).substr(decision.bomLength), decision.encoding);
}

// In place: CRLF and a lone CR each become one LF, as in "a\r\nb\rc" to "a\nb\nc". The write index
// never passes the read index, so bytes are not overwritten before they are read; text with no CR
// is left untouched.
void TextDecoder::normalizeLineBreaks(std::string& text) {
    std::size_t at = text.find('\r');
    if (at == std::string::npos) return;
    std::size_t out = at;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            text[out++] = text[i];
        }
    }
    text.resize(out);
}

}  // namespace korvelin
