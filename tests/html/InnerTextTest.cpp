#include "html/InnerText.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "html/HtmlDocument.h"

using korvelin::HtmlDocument;

namespace {

struct Case {
    const char* cellHtml;
    const char* browserText;
};

// Each expected text is the innerText Chromium gives for a td holding the markup.
const Case kBrowserCases[] = {
    {"<select><option>A</option><option>B</option></select>", "A\nB"},
    // Text, inline elements and line breaks only: the common cell.
    {" a <b> b </b><br> c <i></i>d ", "a b\nc d"},
    {"<span class=x>a</span> <a href=y> b</a>c", "a bc"},
    {"a <br> b", "a\nb"},
    {"a<!-- c -->b <!-- -->c", "ab c"},
    {"<b><i><u><s><em><b><i><u><s><em><b><i><u><s><em><b><i>deep</i></b></em></s></u></i></b>"
     "</em></s></u></i></b></em></s></u></i></b> x",
     "deep x"},
    {"a&nbsp; b\fc", "a\xC2\xA0 b\fc"},
    {"<span title=t>t</span>\n\t<br>\n", "t\n"},
    {"<textarea>T</textarea>x", "x"},
    {"<button>Btn</button>x", "Btnx"},
    {"<iframe>if</iframe>x", "x"},
    {"<canvas>cv</canvas>x", "x"},
    {"<video>vd</video>x", "x"},
    {"<audio>au</audio>x", "x"},
    {"<object>ob</object>x", "obx"},
    {"<svg><text>sv</text></svg>x", "sv\nx"},
    {"<ruby>R<rt>rt</rt></ruby>x", "Rrtx"},
    {"<details><summary>S</summary>D</details>x", "S\nx"},
    {"<dialog>dl</dialog>x", "x"},
    {"<span hidden>h</span>v", "v"},
    {"<span style=\"display:none\">n</span>v", "v"},
    {"<span style=\"DISPLAY : NONE !important\">n</span>v", "v"},
    {"a<br><p>b</p>", "a\n\n\nb"},
    {"<p>a</p><p>b</p>", "a\n\nb"},
    {"<ul><li>1</li><li>2</li></ul>", "1\n2"},
    {"x <img src=a.png> y", "x  y"},
    {"<input value=v>x", "x"},
    {"a&nbsp;&nbsp;b", "a  b"},
    {"<pre>  a\n  b  </pre>", "  a\n  b  "},
    {"x<pre>&#10;a</pre>", "x\na"},
    {"x<listing>&#x0A;&#10;a</listing>", "x\n\na"},
    {"  lead  trail  ", "lead trail"},
    {"<noscript>ns</noscript>v", "v"},
    {"<center>c</center>d", "c\nd"},
    {"a<hr>b", "a\nb"},
    {"<table><caption>cap</caption><tr><td>1</td></tr></table>", "cap\n1"},
    {"<table><tr><th>h</th><td>1</td></tr></table>", "h\t1"},
    {"<table><tr><td><div>a</div></td><td>b</td></tr></table>", "a\n\tb"},
    {"<div style=\"visibility:hidden\">vh</div>x", "x"},
    {"a<br>", "a\n"},
    {"<br>a", "\na"},
    {"a<br><br>", "a\n\n"},
    {"<p>a</p>", "a"},
    {"a <span> b </span> c", "a b c"},
    {"a<div> </div>b", "a\nb"},
    {"<h1>H</h1>t", "H\nt"},
    {"<dl><dt>t</dt><dd>d</dd></dl>", "t\nd"},
    {"<span style=\"display:block\">b</span>x", "b\nx"},
    {"<span style=\"display:inline-block\">ib</span>x", "ibx"},
    {"<label>l</label><fieldset><legend>lg</legend>f</fieldset>", "l\nlg\nf"},
    {"<table><tr><td>a</td></tr><tr><td>b</td><td>c</td></tr></table>", "a\nb\tc"},
    {"x<script>s</script><style>t</style>y", "xy"},
    {"a\tb\r\nc", "a b c"},
    {"<map><area></map>m", "m"},
    {"<datalist><option>o</option></datalist>d", "d"},
    {"<optgroup label=g><option>o</option></optgroup>", "o"},
    {"<marquee>mq</marquee>", "mq"},
    {"<listing>  l  l</listing>", "  l  l"},
    {"<xmp> <b> </xmp>", " <b> "},
    {"<embed>e", "e"},
    {"<template>tp</template>t", "t"},
    {"<b hidden=until-found>u</b>x", "ux"},
    {"<span style=\"display:contents\">dc</span>x", "dcx"},
    {"<a href=x>link</a>", "link"},
    {"<q>q</q>", "q"},
    {"<abbr title=t>ab</abbr>", "ab"},
    {"<br/>", "\n"},
    {"<p></p>", ""},
    {"<div></div>x", "x"},
    {"<table><tr><td>1</td><td></td></tr></table>", "1\t"},
    {"x<table></table>y", "x\ny"},
    {"<input type=hidden value=h>x", "x"},
    // Characters of the private block the readers move control characters
    // into, as bytes and as references, alone and beside real controls.
    {"\xF4\x8F\xBC\x81|\xF4\x8F\xBE\x9F|\xF4\x8F\xBE\xA0",
     "\xF4\x8F\xBC\x81|\xF4\x8F\xBE\x9F|\xF4\x8F\xBE\xA0"},
    {"&#x10FF01;|&#x10ff9f|&#1113856;", "\xF4\x8F\xBC\x81|\xF4\x8F\xBE\x9F|\xF4\x8F\xBC\x80"},
    {"\x01|\xF4\x8F\xBC\x81|&#x10FF01;|\xC2\x9F|&#x10FFA0;\x7F",
     "\x01|\xF4\x8F\xBC\x81|\xF4\x8F\xBC\x81|\xC2\x9F|\xF4\x8F\xBE\xA0\x7F"},
    {"<xmp>&#x10FF01;\x02</xmp>", "&#x10FF01;\x02"},
    {"<details>D<summary>S</summary>E</details>x", "S\nx"},
    {"<div hidden=until-found>u</div>x", "x"},
    {"<div style=\"visibility:hidden\">a<span style=\"visibility:visible\">v</span>b</div>x", "vx"},
    {"<span style=\"visibility:collapse\">a</span>x", "x"},
    {"<p>a</p><p><img></p><p>b</p>", "a\n\nb"},
    {"<p>a</p><p><input></p><p>b</p>", "a\n\nb"},
    {"a<p><img></p>b", "a\n\nb"},
    {"<span style=\"display:block;display:inline\">a</span>b", "ab"},
    {"<div style=\"display:flex\"><span>a</span><span>b</span></div>c", "a\nb\nc"},
    {"<span style=\"display:table-cell\">a</span><span style=\"display:table-cell\">b</span>c",
     "a\tbc"},
    {"<span style=\"display:table-row\">a</span><span style=\"display:table-row\">b</span>c",
     "a\nbc"},
    {"<div style=\"display:inline-flex\">a</div>b", "ab"},
    {"<noscript><b>ns</b></noscript>v", "v"},
    {"<option>o1</option><option>o2</option>x", "o1\no2\nx"},
    {"a&#12;b", "a\fb"},
    {"<p>a</p><p><select></select></p><p>b</p>", "a\n\nb"},
    {"x<table><tr><td>a</td><td hidden>b</td></tr></table>y", "x\na\ny"},
    {"x<table><tr><td>a</td></tr><tr hidden><td>b</td></tr></table>y", "x\na\ny"},
    {"<div style=\"visibility:hidden\"><p>a</p></div><p>b</p>", "b"},
    {"a <span style=\"visibility:hidden\">h</span> b", "a  b"},
    {"x<pre>&#13;a</pre>", "x\n\ra"},
    {"a<option>o</option>b", "a\no\nb"},
    {"x<table><tr></tr><tr><td>a</td></tr></table>", "x\n\na"},
    {"<div style=\"display:flex\">a<span>b</span></div>", "a\nb"},
    {"<span style=\"display:none !important;display:block\">a</span>b", "b"},
    {"<span style=\"display:block !important;display:none\">a</span>b", "a\nb"},
    {"<img> b", " b"},
    {"a<p><img> b</p>", "a\n\n b"},
    {"<div style=\"visibility:hidden\">a<br>b</div>x", "x"},
    {"a<span style=\"visibility:hidden\">h</span>b", "ab"},
    {"<div style=\"display:table\"><div style=\"display:table-row\"><div "
     "style=\"display:table-cell\">a</div><div style=\"display:table-cell\">b</div></div></div>x",
     "a\tb\nx"},
    {"a&#11;b", "a\vb"},
    {"a<div hidden=until-found>u</div>b", "ab"},
    {"a<div hidden=until-found><table><tr><td>q</td></tr></table></div>b", "ab"},
    {"<details><summary>S</summary><table><tr><td>q</td></tr></table></details>", "S"},
};

std::string cellText(const std::string& cellHtml, bool compact = true) {
    korvelin::HtmlLimits limits;
    limits.compactBuilder = compact;
    const auto document = HtmlDocument::fromBytes(
        "<!DOCTYPE html><table><tr><td>" + cellHtml + "</td></tr></table>", limits);
    return document->getElementsByTagName("td").item(0).innerText();
}

}  // namespace

// Both readers of a document: the compact builder (for what it takes) and the
// full parser alone.
TEST(InnerText, MatchesTheBrowserOnEveryRenderingForm) {
    for (const bool compact : {true, false}) {
        for (const Case& c : kBrowserCases) {
            EXPECT_EQ(cellText(c.cellHtml, compact), c.browserText)
                << "cell: " << c.cellHtml << (compact ? "" : " (full parser)");
        }
    }
}

TEST(InnerText, HiddenCellGivesItsTextContent) {
    // A browser does not render the cell, so innerText falls back to all its text.
    const auto document = HtmlDocument::fromBytes(
        "<table><tr><td hidden> a  <script>s</script><b>b</b></td></tr></table>"
        "<div style='display:none'><table><tr><td>x <i> y</i></td></tr></table></div>");
    const auto cells = document->getElementsByTagName("td");
    EXPECT_EQ(cells.item(0).innerText(), " a  sb");
    EXPECT_EQ(cells.item(1).innerText(), "x  y");
}

TEST(InnerText, NestedTableSeparatesCellsAndRows) {
    EXPECT_EQ(cellText("x<table><tr><td>1</td><th>2</th></tr><tr><td>3</td></tr></table>y"),
              "x\n1\t2\n3\ny");
    // Rows in separate row groups are rows of one table.
    EXPECT_EQ(
        cellText(
            "<table><thead><tr><td>h</td></tr></thead><tbody><tr><td>b</td></tr></tbody></table>"),
        "h\nb");
}

TEST(InnerText, DeepMarkupNeedsNoRecursion) {
    std::string html;
    for (int i = 0; i < 900; ++i) html += "<span>";
    html += "deep";
    EXPECT_EQ(cellText(html), "deep");
}

TEST(InnerText, NumericReferenceBeyondTwoToThe31IsReplacementCharacter) {
    // The parser wraps these into a negative code point; the text must stay
    // well-formed UTF-8, with U+FFFD where a browser shows it.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(cellText("a&#4112114112;b"), "a" + replacement + "b");
    EXPECT_EQ(cellText("a&#4112114112"), "a" + replacement);
    const auto hidden = HtmlDocument::fromBytes(
        "<table><tr><td hidden>&#x F519C0C0;&#xF519C0C0;</td></tr></table>");
    EXPECT_EQ(hidden->getElementsByTagName("td").item(0).innerText(),
              "&#x F519C0C0;" + replacement);
}

// A table walk asks for the text of every cell in document order, outer cells
// before the cells nested in them, which are laid out once and kept for when
// they are asked for. Whatever the order of asking, each cell's text must be
// the one it has on its own.
TEST(InnerText, NestedCellsGiveTheSameTextInAnyOrderOfAsking) {
    const char* documents[] = {
        "<table><tr><td>a<table><tr><td> b <i>c</i></td><th>h</th><td>d<table><tr><td>e</td>"
        "</tr></table></td></tr></table>f</td><td>g</td></tr></table>",
        "<pre><table><tr><td> x  <table><tr><td>  y  z </td></tr></table></td></tr></table></pre>",
        "<table><tr><td style='visibility:hidden'>v<table><tr><td>w</td><td "
        "style='visibility:visible'>u</td></tr></table></td></tr></table>",
        "<table><tr><td><details><summary>s<table><tr><td>in summary</td></tr></table></summary>"
        "<table><tr><td>closed</td></tr></table></details><div hidden=until-found><table><tr>"
        "<td>found</td></tr></table></div></td></tr></table>",
        "<table><tr><td><table><tr><td hidden>h<table><tr><td>in hidden</td></tr></table></td>"
        "<td>k</td></tr></table></td></tr></table>",
    };
    for (const bool compact : {true, false}) {
        korvelin::HtmlLimits limits;
        limits.compactBuilder = compact;
        std::vector<std::unique_ptr<HtmlDocument>> parsed;
        for (const char* html : documents) parsed.push_back(HtmlDocument::fromBytes(html, limits));
        for (const bool reversed : {false, true}) {
            for (std::size_t d = 0; d < parsed.size(); ++d) {
                korvelin::InnerText::Memo memo;
                const auto cells = parsed[d]->getElementsByTagName("td");
                for (int i = 0; i < cells.length(); ++i) {
                    const auto cell = cells.item(reversed ? cells.length() - 1 - i : i);
                    if (!korvelin::InnerText::isRendered(cell)) continue;
                    // of() lays the cell out alone, without anything kept.
                    EXPECT_EQ(korvelin::InnerText::ofRendered(cell, memo),
                              korvelin::InnerText::of(cell))
                        << documents[d] << " cell " << i << (compact ? "" : " (full parser)");
                }
            }
        }
    }
}
