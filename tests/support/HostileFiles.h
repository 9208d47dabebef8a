#pragma once
// Hostile input files for the reader, built in memory at the sizes of the
// reliability checks; bench/hostile/hostile_files.py builds the same ones
// for the measurements. Each case says what a correct reader makes of it:
// the tables and cells it stores, or the words of its refusal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::test::hostile {

inline std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Fragments of markup mixed with random bytes, the same for the same seed.
inline std::string tokenSoup(std::size_t size, std::uint32_t seed) {
    static const char* const tokens[] = {
        "<table>",    "<tr>",        "<td>",       "</td>",      "</tr>",     "</table>",
        "<th>",       "<tbody>",     "<thead>",    "<caption>",  "<col>",     "<b>",
        "</b>",       "<i>",         "<a href=x>", "</a>",       "<p>",       "<div>",
        "</div>",     "<select>",    "<option>",   "<svg>",      "</svg>",    "<math>",
        "<template>", "</template>", "<!--",       "-->",        "<![CDATA[", "]]>",
        "&amp;",      "&#x",         "&#",         ";",          "<script>",  "</script>",
        "<style>",    "<textarea>",  "<br>",       "<frameset>", "<form>",    "<li>",
        "<pre>",      "<noscript>",  "<image>",    "<html>",     "<body>",    "\"",
        "'",          "=",           " "};
    constexpr std::size_t kTokens = sizeof tokens / sizeof tokens[0];
    std::uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    };
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) {
        if (next() % 10 < 6) {
            out += tokens[next() % kTokens];
        } else {
            for (std::uint32_t n = 1 + next() % 12; n > 0; --n)
                out += static_cast<char>(next() & 0xFF);
        }
    }
    out.resize(size);
    return out;
}

// A small valid PNG image (8x8 grey, stored uncompressed in zlib).
inline std::string png() {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    const auto crc32 = [](std::string_view bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (const char ch : bytes) {
            c ^= static_cast<unsigned char>(ch);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    const auto be32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
        return s;
    };
    const auto chunk = [&](std::string_view kind, const std::string& body) {
        out += be32(static_cast<std::uint32_t>(body.size()));
        const std::string typed = std::string(kind) + body;
        out += typed;
        out += be32(crc32(typed));
    };
    chunk("IHDR", be32(8) + be32(8) + std::string("\x08\x00\x00\x00\x00", 5));
    std::string raw;
    for (int y = 0; y < 8; ++y) {
        raw += '\0';
        for (int x = 0; x < 8; ++x) raw += static_cast<char>(x * 32 + y);
    }
    // zlib stream with one stored block, and its Adler-32.
    std::string z("\x78\x01\x01", 3);
    z += static_cast<char>(raw.size() & 0xFF);
    z += static_cast<char>(raw.size() >> 8);
    z += static_cast<char>(~raw.size() & 0xFF);
    z += static_cast<char>((~raw.size() >> 8) & 0xFF);
    z += raw;
    std::uint32_t a = 1, b = 0;
    for (const char ch : raw) {
        a = (a + static_cast<unsigned char>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    z += be32((b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", "");
    return out;
}

// What a hostile file is, and what the reader must make of it.
struct Case {
    std::string name;
    std::string content;
    // Loaded: the stored tables and their data cells in all.
    long tables = -1;
    long cells = -1;
    // Refused: words of the message ("" when the file loads).
    std::string refusal;
    // A cell text the loaded store must hold ("" for no check).
    std::string someCell;
};

inline Case loads(std::string name, std::string content, long tables, long cells,
                  std::string someCell = {}) {
    return Case{std::move(name), std::move(content), tables, cells, {}, std::move(someCell)};
}
inline Case refuses(std::string name, std::string content, std::string words) {
    return Case{std::move(name), std::move(content), -1, -1, std::move(words), {}};
}

// The messages of the reader's limits.
inline constexpr std::string_view kTooDeep = "levels deep";
inline constexpr std::string_view kTooManyAttributes = "too many attributes";
inline constexpr std::string_view kTooSlow = "takes the parser longer than";
inline constexpr std::string_view kTooMuchText = "runs past";

// Deep nesting: refused by the nesting estimate before the parser runs, or
// by the parser's time bound where the estimate cannot see it coming.
inline std::vector<Case> deepNesting() {
    return {
        refuses("100,000 nested div", repeat("<div>", 100'000), std::string(kTooDeep)),
        refuses("20,000 nested table><tr><td", repeat("<table><tr><td>", 20'000),
                std::string(kTooDeep)),
        refuses("2,000 nested unclosed tables with rows",
                repeat("<table><tr><td>a<td>b<tr><td>c<td>", 2'000), std::string(kTooDeep)),
        refuses("100,000 nested inline elements in one cell",
                "<table><tr><td>" + repeat("<b><i><span>", 33'334) + "deep</table>",
                std::string(kTooDeep)),
        // A li (or dd) stays open when another special element lies above it,
        // so this nests two levels a round.
        refuses("li and dd that nest each other",
                "<table><tr><td>" + repeat("<li>l<dd>d", 50'000) + "</table>",
                std::string(kTooDeep)),
        // Rows of nested tables count again in every table around them.
        refuses("200 nested tables around 10,000 rows",
                repeat("<table><tr><td>", 200) + "<table>" +
                    repeat("<tr><td>x</td><td>y</td></tr>", 10'000) + "</table>" +
                    repeat("</td></tr></table>", 200),
                std::string(kTooMuchText)),
    };
}

// Markup that nests ever deeper through implied end tags and reconstructed
// formatting elements, beyond what the estimate follows: the time bound
// refuses it.
inline Case crawlingParse() {
    // The math at the start leaves the page to the full parser.
    return refuses("p, li, dd, a, nobr and option that keep each other open",
                   "<math><p>x</p></math><table><tr><td>" +
                       repeat("<p>p<li>l<dd>d<a href=x>a<nobr>n<option>o", 50'000) +
                       "</td></tr></table>",
                   std::string(kTooSlow));
}

inline std::vector<Case> hugeOrMany() {
    return {
        loads("a 20 MB attribute value",
              "<table><tr><td title=\"" + std::string(20u << 20, 'a') + "\">x</td></tr></table>", 1,
              1, "x"),
        refuses(
            "100,000 attributes on one cell",
            [] {
                std::string s = "<table><tr><td";
                for (int i = 0; i < 100'000; ++i) s += " a" + std::to_string(i) + "=v";
                return s + ">x</td></tr></table>";
            }(),
            std::string(kTooManyAttributes)),
        loads("200,000 foster-parented elements",
              "<table><tr><td>cell</td></tr>" + repeat("<span>f</span>", 200'000) + "</table>", 1,
              1, "cell"),
        loads("a million td with no tr", "<table>" + repeat("<td>x", 1'000'000) + "</table>", 1,
              1'000'000, "x"),
        loads("100,000 tables of one cell", repeat("<table><tr><td>t</td></tr></table>", 100'000),
              100'000, 100'000, "t"),
        // A spanned cell is one text however many positions it fills; a
        // small file whose spans ask for gigabytes of text is refused.
        loads("a cell spanning 1000 x 2,000 positions",
              "<table><tr><td colspan=1000 rowspan=2000>x" + repeat("<tr>", 1'999) + "</table>", 1,
              2'000'000, "x"),
        refuses("a 600,000-character cell spanning 1000 positions",
                "<table><tr><td colspan=1000>" + std::string(600'000, 'w') + "</table>",
                std::string(kTooMuchText)),
        loads("one cell of 8 MB text",
              "<table><tr><td>" + repeat("word ", 8u << 18) + "</td></tr></table>", 1, 1),
    };
}

inline std::vector<Case> brokenContent() {
    const std::string refs = "&amp;&lt;&gt;&nbsp;&notin;&#x1F600;&#0;&#xD800;&#99999999;&am ";
    return {
        loads("1 MB of NUL bytes", std::string(1u << 20, '\0'), 0, 0),
        loads("an unclosed comment over 10 MB",
              "<table><tr><td>before</td></tr></table><!--" +
                  repeat("<table><tr><td>x</td></tr></table>", 330'000),
              1, 1, "before"),
        // Each reference decodes; the broken ones become U+FFFD as a browser
        // shows them, and "&am" stays as it is.
        loads("a flood of entities",
              "<table>" + repeat("<tr><td>" + refs + "</td></tr>", 60'000) + "</table>", 1, 60'000,
              "&<>\u00a0\u2209\U0001F600\uFFFD\uFFFD\uFFFD&am"),
        loads("declared UTF-8 with invalid bytes",
              "<meta charset=utf-8><table><tr><td>\xff(\xed\xa0\x80</td><td>ok \xc3\xa9</td>"
              "</tr></table>",
              1, 2, "ok \u00e9"),
        loads("a meta charset naming no known encoding",
              "<meta charset=x-no-such-thing><table><tr><td>caf\xc3\xa9</td></tr></table>", 1, 1,
              "caf\u00e9"),
        loads("plaintext in a cell swallows the rest",
              "<table><tr><td>a<plaintext></td><td>b</table><table><tr><td>c</td></tr></table>", 1,
              1),
        loads("CR-only line ends",
              "<table>\r<tr>\r<td>a\rb</td>\r<td><pre>x\ry</pre></td>\r</tr>\r</table>\r", 1, 2,
              "x\ny"),
        loads("a frameset document", "<frameset><table><tr><td>a</td></tr></table></frameset>", 0,
              0),
    };
}

inline std::vector<Case> notHtml() {
    return {
        // A file with a known binary signature is refused, saying what it looks like.
        refuses("a PNG renamed .htm", png(), "is not an HTML file (it looks like a PNG image)"),
        refuses("a JPEG", "\xFF\xD8\xFF\xE0" + std::string(64, '\0'),
                "(it looks like a JPEG image)"),
        refuses("a PDF", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", "(it looks like a PDF document)"),
        refuses("a workbook",
                std::string("PK\x03\x04", 4) + std::string(26, '\0') + "xl/workbook.xml",
                "(it looks like an Excel workbook). Korvelin reads the tables of HTML files"),
        refuses("a zip archive", std::string("PK\x03\x04", 4) + std::string(26, '\0') + "notes.txt",
                "(it looks like a ZIP archive)"),
        refuses("an old Office document",
                "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(512, '\0'),
                "(it looks like an older Microsoft Office document"),
        refuses("a gzip file", std::string("\x1F\x8B\x08\0", 4) + "<table>", "gzip-compressed"),
        refuses("a program",
                "\x7F"
                "ELF\x02\x01\x01" +
                    std::string(64, '\0'),
                "(it looks like a program (ELF))"),
        // Text that only begins like a signature is read as text.
        loads("text beginning \"BZh\"", "BZh, said the table<table><tr><td>t</table>", 1, 1, "t"),
        loads("text beginning \"GIF\"", "GIF<table><tr><td>g</table>", 1, 1, "g"),
        loads("a 0-byte file", "", 0, 0),
        loads("UTF-16LE without a BOM", std::string("<\0t\0a\0b\0l\0e\0>\0<\0t\0d\0>\0x\0", 24), 0,
              0),
    };
}

}  // namespace korvelin::test::hostile
