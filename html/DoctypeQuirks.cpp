#include "html/DoctypeQuirks.h"

#include <algorithm>
#include <array>

#include "base/Ascii.h"

namespace korvelin {
namespace {

// The public identifiers whose documents are in quirks mode, by prefix.
constexpr std::array<std::string_view, 55> kLegacyPrefixes = {
    "+//Silmaril//dtd html Pro v0r11 19970101//",
    "-//AS//DTD HTML 3.0 asWedit + extensions//",
    "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
    "-//IETF//DTD HTML 2.0 Level 1//",
    "-//IETF//DTD HTML 2.0 Level 2//",
    "-//IETF//DTD HTML 2.0 Strict Level 1//",
    "-//IETF//DTD HTML 2.0 Strict Level 2//",
    "-//IETF//DTD HTML 2.0 Strict//",
    "-//IETF//DTD HTML 2.0//",
    "-//IETF//DTD HTML 2.1E//",
    "-//IETF//DTD HTML 3.0//",
    "-//IETF//DTD HTML 3.2 Final//",
    "-//IETF//DTD HTML 3.2//",
    "-//IETF//DTD HTML 3//",
    "-//IETF//DTD HTML Level 0//",
    "-//IETF//DTD HTML Level 1//",
    "-//IETF//DTD HTML Level 2//",
    "-//IETF//DTD HTML Level 3//",
    "-//IETF//DTD HTML Strict Level 0//",
    "-//IETF//DTD HTML Strict Level 1//",
    "-//IETF//DTD HTML Strict Level 2//",
    "-//IETF//DTD HTML Strict Level 3//",
    "-//IETF//DTD HTML Strict//",
    "-//IETF//DTD HTML//",
    "-//Metrius//DTD Metrius Presentational//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 2.0 Tables//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 3.0 Tables//",
    "-//Netscape Comm. Corp.//DTD HTML//",
    "-//Netscape Comm. Corp.//DTD Strict HTML//",
    "-//O'Reilly and Associates//DTD HTML 2.0//",
    "-//O'Reilly and Associates//DTD HTML Extended 1.0//",
    "-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
    "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
    "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
    "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
    "-//Spyglass//DTD HTML 2.0 Extended//",
    "-//Sun Microsystems Corp.//DTD HotJava HTML//",
    "-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
    "-//W3C//DTD HTML 3 1995-03-24//",
    "-//W3C//DTD HTML 3.2 Draft//",
    "-//W3C//DTD HTML 3.2 Final//",
    "-//W3C//DTD HTML 3.2//",
    "-//W3C//DTD HTML 3.2S Draft//",
    "-//W3C//DTD HTML 4.0 Frameset//",
    "-//W3C//DTD HTML 4.0 Transitional//",
    "-//W3C//DTD HTML Experimental 19960712//",
    "-//W3C//DTD HTML Experimental 970421//",
    "-//W3C//DTD W3 HTML//",
    "-//W3O//DTD W3 HTML 3.0//",
    "-//WebTechs//DTD Mozilla HTML 2.0//",
    "-//WebTechs//DTD Mozilla HTML//",
};

// The same, but only when the doctype names no system identifier.
constexpr std::array<std::string_view, 2> kLegacyWithoutSystem = {
    "-//W3C//DTD HTML 4.01 Frameset//",
    "-//W3C//DTD HTML 4.01 Transitional//",
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           Ascii::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// `hasSystem` tells an empty system identifier from a missing one.
bool legacy(std::string_view publicId, std::string_view systemId, bool hasSystem) {
    if (Ascii::equalsNoCase(publicId, "-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
        Ascii::equalsNoCase(publicId, "-/W3C/DTD HTML 4.0 Transitional/EN") ||
        Ascii::equalsNoCase(publicId, "HTML") ||
        Ascii::equalsNoCase(systemId,
                            "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
        return true;
    }
    const auto matches = [&](std::string_view prefix) {
        return startsWithNoCase(publicId, prefix);
    };
    if (std::any_of(kLegacyPrefixes.begin(), kLegacyPrefixes.end(), matches)) return true;
    return !hasSystem &&
           std::any_of(kLegacyWithoutSystem.begin(), kLegacyWithoutSystem.end(), matches);
}

// The quoted identifier at the start of `rest` (moved past it), or nothing
// when it is not quoted or not closed.
std::optional<std::string_view> quoted(std::string_view& rest) {
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return std::nullopt;
    const std::size_t close = rest.find(rest[0], 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view id = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
    return id;
}

std::size_t skipSpace(std::string_view& rest) {
    std::size_t n = 0;
    while (n < rest.size() && Ascii::isSpace(rest[n])) ++n;
    rest.remove_prefix(n);
    return n;
}

// Where the doctype that opens `text` (after white space and comments, as
// the first insertion mode takes them) is: [begin, end) of "<!DOCTYPE …>".
std::optional<std::pair<std::size_t, std::size_t>> leadingDoctype(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && Ascii::isSpace(text[at])) ++at;
        if (text.compare(at, 4, "<!--") != 0) break;
        const std::size_t close = text.find("-->", at + 4);
        if (close == std::string_view::npos) return std::nullopt;
        at = close + 3;
    }
    if (!startsWithNoCase(text.substr(at), "<!doctype")) return std::nullopt;
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    return std::pair{at, end + 1};
}

}  // namespace

// The mode, and whether the doctype has the plain or a well-formed PUBLIC
// or SYSTEM shape. A browser's tokenizer takes any doctype: one whose
// keyword or identifiers it cannot read is in quirks mode, and text after
// the identifiers is passed over.
DoctypeQuirks::Judged DoctypeQuirks::judge(std::string_view doctype) {
    std::size_t n = 0;
    while (n < doctype.size() && !Ascii::isSpace(doctype[n])) ++n;
    if (!Ascii::equalsNoCase(doctype.substr(0, n), "html")) return {Mode::Yes, true};
    std::string_view rest = doctype.substr(n);
    skipSpace(rest);
    if (rest.empty()) return {Mode::No, true};
    const std::string_view keyword = rest.substr(0, 6);
    const bool isPublic = Ascii::equalsNoCase(keyword, "public");
    if (!isPublic && !Ascii::equalsNoCase(keyword, "system")) return {Mode::Yes, false};
    rest.remove_prefix(keyword.size());
    bool wellFormed = skipSpace(rest) > 0;
    const auto first = quoted(rest);
    if (!first) return {Mode::Yes, false};
    std::string_view publicId;
    std::string_view systemId = *first;
    bool hasSystem = !isPublic;
    if (isPublic) {
        publicId = *first;
        systemId = {};
        const bool gap = skipSpace(rest) > 0;
        if (!rest.empty()) {
            const auto second = quoted(rest);
            if (!second) return {Mode::Yes, false};
            systemId = *second;
            hasSystem = true;
            wellFormed = wellFormed && gap;
        }
    }
    skipSpace(rest);
    if (!rest.empty()) wellFormed = false;
    return {legacy(publicId, systemId, hasSystem) ? Mode::Yes : Mode::No, wellFormed};
}

DoctypeQuirks::Mode DoctypeQuirks::of(std::string_view doctype) {
    return judge(doctype).mode;
}

bool DoctypeQuirks::markForParser(std::string& text) {
    const auto found = leadingDoctype(text);
    if (!found) return false;
    const auto [begin, end] = *found;
    std::string_view body = std::string_view(text).substr(begin + 9, end - 1 - (begin + 9));
    while (!body.empty() && Ascii::isSpace(body.front())) body.remove_prefix(1);
    while (!body.empty() && Ascii::isSpace(body.back())) body.remove_suffix(1);
    const Judged judged = judge(body);
    if (judged.mode == Mode::Yes) {
        // A name other than html is quirks mode to the parser as to a browser.
        text.replace(begin, end - begin, "<!DOCTYPE quirks>");
        return true;
    }
    // The parser reads an odd doctype by an older rule; a plain one leaves
    // it in the mode a browser chose.
    if (judged.wellFormed) return false;
    text.replace(begin, end - begin, "<!DOCTYPE html>");
    return true;
}

}  // namespace korvelin
