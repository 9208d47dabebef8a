/*
 * Tests HtmlTreeBuilder, which either builds a tree for markup or declines with a reason, against
 * the full parser. built() dumps the builder's tree or gives "declined: " plus the reason.
 * parsed() dumps the parser's tree for the text the document reader would hand it after the
 * builder's outcome, so both sides are compared as text dumps. Fixed lists hold markup the builder
 * must take and reproduce exactly, and markup it must decline. Further tests cover numeric
 * references too large to read, the memory budget, cancellation through an atomic flag, and random
 * documents made of mixed pieces.
 */
#include "html/HtmlTreeBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "html/OversizedReferences.h"
#include "support/TreeDump.h"

using korvelin::HtmlTreeBuilder;
using korvelin::test::dump;
using korvelin::test::dumpParsed;

namespace {

// 1 << 30 is a 1 GiB budget, so memory is not the reason for a decline in the tests that use it.
constexpr std::size_t kBudget = std::size_t{1} << 30;

// The builder's tree for `html`, or "declined: why".
std::string built(const std::string& html) {
    const auto outcome = HtmlTreeBuilder::build(html, kBudget);
    // A declined outcome has no tree and carries its reason in declined.
    if (!outcome.tree) return "declined: " + outcome.declined;
    return dump(*outcome.tree);
}

// The parser's tree for `html` as the document reader gives it the text.
std::string parsed(const std::string& html) {
    // parserInput receives the builder's outcome as well as the text, so the parser is given what
    // the document reader would give it after that outcome.
    return dumpParsed(korvelin::test::parserInput(html, HtmlTreeBuilder::build(html, kBudget)));
}

// Markup the builder must take, and build exactly as the parser does.
const std::vector<std::string> kTaken = {
    "",
    "plain text",
    "  \n leading space",
    "<!DOCTYPE html><html><head><title>T &amp; U</title></head><body><p>x</p></body></html>",
    "<!doctype HTML >\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
    "<table>\n<tr><td>1</td></tr>\n</table>\n</body>\n</html>\n",
    "<table><tr><td>a<td>b<tr><td>c</table>",
    "<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td></tr></tbody>"
    "<tfoot><tr><td>f</td></tr></tfoot></table>",
    "<table><caption>cap <b>bold</b></caption><colgroup><col><col span=2></colgroup>"
    "<col><tr><td>x</td></tr></table>",
    "<table><td>implied row and body</td></table>",
    "<table>\n  <tr>\n    <td> spaced </td>\n  </tr>\n</table>",
    "<table><tr><td><table><tr><td>inner</td></tr></table></td><td>after</td></tr></table>",
    "<table><tr><td><p>para<td>next</table>",
    "<p>open paragraph<table><tr><td>in quirks mode the table sits in the p</td></tr></table>",
    "<!DOCTYPE html><p>closed by the table<table><tr><td>x</td></tr></table>",
    "<ul><li>one<li>two<li>three</ul><dl><dt>t<dd>d<dt>t2</dl>",
    "<div><p>a<p>b</div><h1>h<h2>h2</h2>",
    "<b>bold <i>both</i></b> <a href=\"/x?a=1&b=2\">link</a>",
    "<td><b>x</b> &amp; y</td>",
    "caf&eacute; &lt;tag&gt; &#233; &#x20AC; &nbsp; &euro; &NotEqualTilde;",
    "&quot;&amp;&deg;&reg;&copy;&mdash;&ndash;&times;&laquo;&raquo;&hellip;&middot;&eacute;",
    "a < b and c <= d, AT&T &;",
    // References that decode longer than they are written, more of them
    // than any room kept ahead, in text and in an attribute value.
    "<p "
    "title=\"&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;\">&"
    "nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;\n"
    "&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&lt;&nGt;&nLt;"
    "&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;&nGt;&nLt;x</p>",
    "<pre>\nfirst line kept\n  indented</pre><listing>\nx</listing>",
    "<html><head>\n<html lang=x>\n</head>\n<html>\n<body>\n<html>x",
    "<pre>&#10;&#10;a</pre><listing>&NewLine;b</listing><pre>\n&#xa;c</pre><pre>&lt;d</pre>",
    "<br><img src=a.png alt='a b'><hr><wbr><input type=text>",
    "<span class=a class=b id=x>first class wins</span>",
    "<div><span>unclosed</div>after",
    "<p>text</p></p>more",
    "</span>stray end tags</div>",
    "<!-- comment --><p>x<!-- another -->y</p>",
    "<script>var a = '<td>';</script><style>td { color: red }</style><table><tr><td>c</td></tr>"
    "<script>1</script></table>",
    "<head><style>p{}</style></head><body>x",
    "<title>in head</title>text<title>in body</title>",
    "<table><tr><td>a</td></tr></table></body></html>\n\n",
    "<table><tr><td>x</td></tr></table></body> <p>after body</p>",
    "<h1>a</h2>b",
    "<select-box>custom element</select-box><my-tag a=1>x</my-tag>",
    "<table><tr><th>h</th><td>d</td></tr><tr><td colspan=2>wide</td></tr></table>",
    "<option>a<option>b<optgroup>c",
    "<div><b>bold</div>",
    "<button>b</button><button>c</button>",
    "<table><tbody><tr><td>1</td></tr></tbody><tr><td>2</td></tr></table>",
    "<table><tr><td>1</td></tr></tbody></thead></tr></td></caption></table>",
    "<table></table><table><tr></tr></table>",
    "<table><tr><td><table><td>x</table>y</table>",
    "<p>x</p><noscript><p>no script</p></noscript>",
    "<b><i>closed together</b></i>",
    "<p>x<br/>y<div/>z</div>",
    "<a>one</a><a>two</a>",
    "<table><tr><td><a>in cell</td><td>next</td></tr></table>",
    "<b><p>bold para</p></b>",
    "<font color=red><table><tr><td>x</td></tr></table></font>",
    "<p>before</p><table>stray text<tr><td>x</td>more stray</tr> \n</table>",
    "<div><table><div>stray <b>element</b></div><tr><td>x</td></tr></table></div>",
    "<table><tr><td><table>inner stray<tr><td>y</td></tr></table></td></tr></table>",
    "<table><input type=HIDDEN name=a><input type=text><tr><td>x</td></tr></table>",
    "<table><tr><td>1</td></tr></p><br><span>s</span>t</table>",
    "<table><b>bold</b><tr><td>x</td></tr></table>",
    "<form action=/a><p><input name=q><textarea>\nfirst line dropped\n&amp; kept</textarea></form>"
    "<form><p>second</form><div><form>nested<form>dropped</div>after",
    "<table><form><tr><td><input type=text></td></tr></form></table><form><b>x</b></form>",
    "<xmp><b>raw</b></xmp><iframe><p>raw</p></iframe><noembed><i>raw</i></noembed>",
    "<p>open<plaintext>rest is <b>text</b> &amp; all",
    "&copy 2024 &amp &ltx &notit; &notin; &AMP &eacutex",
    "<a href=\"?a=1&copy=2&copy;&amp=3&lt&b=4&para;m\" title='&copy x'>q</a>",
    "&#65 &#x41x &#128; &#150; &#x9F; &#38;&#60;",
    "&#0; &#xD800; &#13; &#11; &#1; &#127; &#x81; &#x9D; &#xFDD0; &#xFFFE; &#x10FFFF;"
    "<a title='&#13;&#0;&#xDFFF;&#x1FFFF;'>x</a>",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><body>x</body></html>",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
    "<body><p>x</p><table><tr><td>1</td></tr></table></body></html>",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><table><tr><td>x",
    "<!DOCTYPE><p>odd doctype</p>",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<p>a<table><td>x</table>",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/REC-html40/loose.dtd\"><p>a<table><td>x</table>",
    "<!doctype html public '-//W3C//DTD XHTML 1.0 Strict//EN'\n  'x.dtd' ><p>a<table><td>x</table>",
    "<!DOCTYPE html SYSTEM \"about:legacy-compat\"><p>a<table><td>x</table>",
    "<!DOCTYPE svg><p>a<table><td>x</table>",
    // Legacy identifiers count by their start, as in a browser.
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//\"><p>a legacy doctype<table>",
    "<!DOCTYPE html PUBLIC \"HTML\"><p>a legacy doctype<table>",
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\"><p>a<table><td>x</table>",
    "<!DOCTYPE htmlx PUBLIC \"x\"><p>a<table><td>x</table>",
    // Odd doctypes, as a browser's tokenizer reads them.
    "<!DOCTYPE html PUBLIC -//W3C//DTD><p>an unquoted identifier<table>",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" junk><p>a<table><td>x</table>",
    "<!DOCTYPE html SYSTEM \"about:legacy-compat\" junk><p>a<table><td>x</table>",
    "<!DOCTYPE html PUBLIC\"-//W3C//DTD HTML 3.2//EN\"'x'><p>a<table><td>x</table>",
    "<!DOCTYPE html FOO><p>a<table><td>x</table>",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN><p>a<table><td>x</table>",
    "a<! bogus >c</ 1>d<?pi>e",
    "<body><svg viewbox=\"0 0 9 9\" xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><title>Logo</title><desc>d</desc>"
    "<linearGradient gradientunits=x><stop/></linearGradient><g><path d='M0 0'/>"
    "<use xlink:href=#a /><text x=1>T&amp;x</text><image href=i.png /></g></svg><p>after",
    "<table><tr><td><svg><circle r=1></svg>x</td><td><svg/>y</table>",
    "<form><select name=r><option value=1 selected>a<optgroup label=o><option>b<option>c"
    "</optgroup><option>d</option></select><input name=q></form>",
    "<select><b>dropped</b>text<select>ends it<select><option>x<input>y<textarea>z</textarea>",
    "<table><tr><td><select><option>a<td>b</table><table><select><option>c<tr><td>d</table>",
    "<table><tr><td><select><option>a</select></td><td>b</td></table>",
    "<table><tr><td><select><option>a</table>after",
    "<table><tr><td><select><option>x</tr></td></select>y</table>",
    "<select><optgroup><option>a</optgroup></option><script>s</script></select>",
    "<head><template><meta></template></head><body><template id=row><tr><td>c</td></tr>"
    "</template><p>x<template>a<template>b</template><script>'</template>'</script>"
    "<!-- </template> --></template>y",
    "<b><template><tr><td><table><tr><th>t</th></tr></table></td></tr><caption>c</caption>"
    "<object><td></td></object></template>x<table><td><s><template><td>y</td></template>z",
    "<table><colgroup><template>x</template><col></table><select><template><option>"
    "</template><option>o</select>",
    "</template><p>stray</template>end</body></html></template>after",
    "<p><noscript><p class=notice>needs scripts</p></noscript>x",
    "</br><head></br class=x><p>a</br>b<table></br><tr></br><td>c</br></td><td><b>d</p></br>"
    "</table><select></br><option>e</select></body></br></html></br>",
    "<table><colgroup></br><col></table>",
    "<form class=search>\n  <input name=q>\n  </form>\n<div><form><span>s</span>t</form>u</div>",
    "<table><tr><td><form><input> x</form>y</td></tr></table>",
    "<html lang=en><body class=a><p>x<body class=b id=c><html id=d lang=fr>"
    "<table><body x=1><html y=2><tr><td>c</table><select><html z=3></select>"
    "</body></html><html w=4><body v=5>",
    "<table><svg><rect/></svg><tr><td>fostered logo</td></tr></table>",
    "<p>E = <math><mi>m</mi><mo>&#x2062;</mo><msup><mi>c</mi><mn>2</mn></msup>"
    "<annotation-xml definitionurl=u><svg><g/></svg></annotation-xml></math></p>",
    "<svg><style>td { x: 1 }</style><script>1<2</script><![CDATA[<b>raw</b>]]></svg>",
    "<svg><g><path></svg>closed together<math><mi><mglyph/></math>",
    "<svg><G x><Path></G></SVG>after",
    "<table><tr><td>a<isindex>b</td><td>c<ISINDEX prompt=x>d</isindex>e</td></tr></table>"
    "<p>f<isindex action=y><p>g</isindex>",
    // Scripts hidden from old browsers, and what their escapes let through.
    "<script><!--\nvar a = 1;\n//--></script><table><td>after</table>",
    "<script><!--//--><![CDATA[//><!--\nx = 1;\n//--><!]]></script><p>manual",
    "<p><script><!-- a <script>b</script> c --></script>d<script><!-- <ScRiPt\t>x--></script>e",
    "<table><tr><td>a<script><!-- </SCRIPT >b</td><td><script><!--></script>c</table>",
    "<script><!-- <script/> </script/> --> <!- <script></script>f<script><!--->-</script>g",
    "<template><script><!-- <script></script> --></script></template>h",
    // Raw text that runs to the end of the page.
    "<table><tr><td>a<script>never closed</td></tr></table>",
    "<table><tr><td>b<textarea>rest &amp; all",
    "<title>open title",
    "<p>x<style>p { color: red }",
    // Slips a browser keeps: quotes and '<' in attribute names, a link in a link.
    "<table><tr><td a\"b=1 c'd e<f=\"2\">x</td></tr></table>",
    "<a>one<a>two",
    // Eight blocks inside the link: the agency gives up with a copy of the
    // link open, which the second link then closes.
    "<a><div><div><div><div><div><div><div><div><a>x",
    // A page's own element of the name the parser is handed isindex under.
    "<isindex->a</isindex->",
    "<p><a name=top>anchor<a href=#x>link</a>after",
    "<table><tr><td><a href=1>a<a href=2>b</td><td><a>c</a><a>d</td></tr></table>",
    "<a href=1><span>s<a href=2>t</a></span>",
    "<p><nobr>a</nobr> <nobr>b<nobr>c</nobr>d</p><table><td><nobr>e</table>",
    // Objects (and applets, marquees) fence off the formatting around them.
    "<b>x<object data=o.svg><param name=p value=1>fallback <i>it</i></object>y</b>",
    "<table><tr><td><object>a<b>b</td><td><marquee>c</marquee><applet>d</applet></table>",
    "<p>javadoc <OBJECT> text <a>link</a> more</p><p>next",
    // Formatting closed early is reopened, as copies, around what follows.
    "<p><b>bold</p>reopened",
    "<a href=1><b>bold<a href=2>x",
    "<table><tr><td>cell<p><a style=\"display:none\">hidden<plaintext>secret</table>",
    "<p><a href=x>link<plaintext>text after it",
    "<b>1<p>2</b>3</p>",
    "<b><div>misnested</b></div>",
    "<b><p>one<i>two</p><p>three</i>four</b>five",
    "<a href=x><div><p>a</a>b</div><font color=red><b><h2>c</font>d</h2></b>e",
    "<i><b><u><s><em><div>deep</i>after</div>",
    "<h1><a id=x/>Title</h1><p>text",
    "<table><tr><td><b>x<div>y</b>z</div></td></tr></table>",
    "<table><tr><td><b><table><tr><td>x</td></tr></b></table>",
    "<b><table><tr><td>x</b>y</table>",
    "<table><b>x<p>y</b>z</table><table><tr><td>1</td></tr><i>w<div>v</i>u</table>",
    "<h1><a id=top class=x></h1><p><i><u>a</i>b</u>c<table><tr><td>d</td></tr></table>",
    "<table><tr><td><font color=red><b>x</td><td>y</b></font>z</td></tr></table><p>w",
};

// Markup the parser repairs in ways the builder leaves to it.
const std::vector<std::string> kDeclined = {
    "<a>x<table><a>y</table>",
    "<svg><foreignObject><p>html in svg</p></foreignObject></svg>",
    "<math><mi><b>x</b></mi></math>",
    "<svg><g></p></svg>",
    "<p><math><mi>m</mi/x>n</mi ></math >o<svg><g></g\n></svg></svg>",
    "<svg><p>breakout</p></svg>",
    "<form><div><input></form></div>",
    "<template><plaintext>x</template>",
    "<table><template><tr><td>t</template><tr><td>x</td></tr></table>",
    "<table><td><s><template><td></template><tr>x",
    "<template><td></td><td></th></template>",
    "<html>\n<html>\n",
    std::string("x\0y", 3),
    "a\x01b \xc2\x85 \x7f",
    "a &#",
    "<p>unterminated <!-- comment",
    "<frameset></frameset>",
    "<foo>x</bar>y</foo>",
    "<p a b a c>repeated attribute without a value</p>",
    "<form><input>a</span>b</form>",
    "<form>a<!-- c --></form>",
};

}  // namespace

TEST(HtmlTreeBuilder, BuildsTheParsersTreeForCommonMarkup) {
    for (const std::string& html : kTaken) {
        // SCOPED_TRACE attaches the page to any failure, so the failing entry in kTaken can be
        // found.
        SCOPED_TRACE(html);
        // A decline also fails here, because every page in kTaken must be built and must match the
        // parser's dump exactly.
        EXPECT_EQ(built(html), parsed(html));
    }
}

TEST(HtmlTreeBuilder, LeavesRepairsToTheParser) {
    for (const std::string& html : kDeclined) {
        SCOPED_TRACE(html);
        // rfind starting at position 0 only checks whether the string begins with the prefix. Any
        // reason is accepted, as long as the builder declined.
        EXPECT_EQ(built(html).rfind("declined: ", 0), 0u) << built(html);
    }
}

// References past the last code point overflow the parser's reading of
// them. The builder reads them as U+FFFD where it decodes references, and
// says where they were; a text it declines is repaired (roughly) before the
// parser reads it. Both repairs must give the parser the builder's tree.
TEST(HtmlTreeBuilder, ReadsOversizedReferencesAsTheRepairedParse) {
    // Each with what the repair leaves as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<td>a&#x80000000;b&#xffffffff;c&#4294967295;d&#x110000;e&#"
         "99999999999999999999999999999999;f<td>g",
         "<td>g"},
        {"<a title=\"&#x80000000;\" href=\"?a=&#99999999999;\">q</a>", "\">q</a>"},
        {"<script>&#x80000000;</script><!-- &#x80000000; --><style>&#99999999;</style>&#99999999",
         "<script>&#x80000000;</script><!-- &#x80000000; --><style>&#99999999;</style>"},
        {"<p><td:c&#xffffffff; a&#99999999=&#x80000000;>x</td:c&#xffffffff;>&#99999999;",
         "<td:c&#xffffffff; a&#99999999=\xEF\xBF\xBD>x</td:c&#xffffffff;>"},
        {"<textarea><b&#99999999;></textarea><title>&#99999999;</title>",
         "<textarea><b\xEF\xBF\xBD>"},
        {"<select><noframes>&#x80000000;</select><script>&#x80000000;</script>",
         "<script>&#x80000000;</script>"},
        {"<style>t</styles>&#99999999;</style>&#99999999;", "</styles>&#99999999;</style>\xEF"},
        {"<svg/><plaintext>&#9999999;", "<plaintext>&#9999999;"},
        {"<math a=b/><mi>&#9999999;</mi>", "<mi>\xEF\xBF\xBD</mi>"},
    };
    // Each pair is copied rather than bound by reference, because repair() below edits html in
    // place.
    for (auto [html, kept] : cases) {
        SCOPED_TRACE(html);
        // The builder must accept every one of these pages and record where its oversized
        // references are.
        const auto outcome = HtmlTreeBuilder::build(html, kBudget);
        ASSERT_TRUE(outcome.tree);
        // exact is the page repaired at exactly the places the builder reported. The parser's tree
        // of it must equal the builder's tree.
        std::string exact = html;
        korvelin::OversizedReferences::repairAt(exact, outcome.oversizedReferences);
        EXPECT_EQ(dump(*outcome.tree), dumpParsed(exact));
        // repair() finds the places by scanning the text itself, without the builder's positions.
        // Whether it changed anything must match whether the builder found any references, and the
        // text it leaves must match exact.
        EXPECT_EQ(korvelin::OversizedReferences::repair(html),
                  !outcome.oversizedReferences.empty());
        EXPECT_EQ(html, exact);
        // kept is a piece expected in the repaired text. It shows references left as written where
        // the parser never decodes them, such as in script, comments, style, tag names and
        // attribute names, and replaced ones where it does.
        EXPECT_NE(html.find(kept), std::string::npos) << html;
        // In the first case the references in cell text are each replaced, so the parse shows a,
        // b, c and d separated by replacement characters.
        if (html.starts_with("<td>a")) {
            EXPECT_NE(dumpParsed(html).find("\"a\xEF\xBF\xBD"
                                            "b\xEF\xBF\xBD"
                                            "c\xEF\xBF\xBD"
                                            "d"),
                      std::string::npos);
        }
    }
}

TEST(HtmlTreeBuilder, DeclinesATreeOverItsBudget) {
    std::string html;
    // 1000 copies of "<p>x</p>" make 8000 bytes of text.
    for (int i = 0; i < 1000; ++i) html += "<p>x</p>";
    EXPECT_TRUE(HtmlTreeBuilder::build(html, kBudget).tree);
    // The same page that builds under the large budget is declined at a budget of 4096 bytes.
    EXPECT_FALSE(HtmlTreeBuilder::build(html, 4096).tree);
}

TEST(HtmlTreeBuilder, StopsWhenCancelled) {
    std::string html;
    for (int i = 0; i < 20000; ++i) html += "<p>x</p>";
    std::atomic<bool> cancel{false};
    // While the flag is false the build completes; if it is already set when the call starts, the
    // build stops with "cancelled" as its reason.
    EXPECT_TRUE(HtmlTreeBuilder::build(html, kBudget, &cancel).tree);
    cancel = true;
    const auto outcome = HtmlTreeBuilder::build(html, kBudget, &cancel);
    EXPECT_FALSE(outcome.tree);
    EXPECT_EQ(outcome.declined, "cancelled");
}

// Random documents from pieces that mix well-formed and sloppy markup: any
// tree the builder makes must be the parser's.
TEST(HtmlTreeBuilder, AgreesWithTheParserOnRandomDocuments) {
    // The pieces mix tables, formatting, lists, raw text, entities with and without semicolons,
    // foreign content, templates, forms, selects and doctypes, so random joins hit both the taken
    // and the declined paths. "<div>" is listed twice, so it is drawn twice as often.
    const std::vector<std::string> pieces = {
        "<table>",
        "</table>",
        "<tr>",
        "</tr>",
        "<td>",
        "</td>",
        "<th>",
        "</th>",
        "<tbody>",
        "</tbody>",
        "<thead>",
        "<caption>",
        "</caption>",
        "<colgroup>",
        "<col>",
        "<p>",
        "</p>",
        "<div>",
        "</div>",
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<a href=x>",
        "</a>",
        "<span>",
        "</span>",
        "<br>",
        "<ul>",
        "<li>",
        "</li>",
        "</ul>",
        "<dl>",
        "<dt>",
        "<dd>",
        "<h1>",
        "</h1>",
        "<h2>",
        "</h3>",
        "<pre>",
        "</pre>",
        "<pre>\n",
        "x",
        "text ",
        " ",
        "\n",
        "&amp;",
        "&nbsp;",
        "&#65;",
        "&lt;",
        "a<b",
        "<!-- c -->",
        "<em>",
        "</em>",
        "<button>",
        "</button>",
        "<hr>",
        "<img src=i>",
        "<option>",
        "<my-el>",
        "</my-el>",
        "</body>",
        "</html>",
        "<body>",
        "<head>",
        "</head>",
        "<title>t</title>",
        "<style>s</style>",
        "<script>1</script>",
        "<meta charset=utf-8>",
        "<html>",
        "<!DOCTYPE html>",
        "<address>",
        "</address>",
        "<font>",
        "</font>",
        "<input>",
        "<listing>",
        "</td></tr>",
        "<table><tr><td>",
        "</td></tr></table>",
        "<s>",
        "</s>",
        "<u>",
        "</u>",
        "<small>",
        "</small>",
        "<code>",
        "</code>",
        "<strong>",
        "</strong>",
        "</br>",
        "<frame>",
        "<noscript>",
        "</noscript>",
        "&copy",
        "&amp",
        "&#65",
        "&#128;",
        "&notit;",
        "<a title='&copy=1&lt'>",
        "<?x?>",
        "<!x>",
        "</>",
        "</ 1>",
        "<p a a c>",
        "<p a=1 a=2>",
        "<input type=hidden>",
        "<form>",
        "</form>",
        "<textarea>\nt</textarea>",
        "<xmp>x</xmp>",
        "<svg viewbox=0>",
        "</svg>",
        "<math>",
        "</math>",
        "<mi>",
        "</mi>",
        "<path/>",
        "<g>",
        "</g>",
        "<foreignObject>",
        "<![CDATA[c]]>",
        "<select>",
        "</select>",
        "<optgroup>",
        "</optgroup>",
        "</option>",
        "<template>t<td>",
        "</template>",
        "<plaintext>",
        "<div>",
        "stray",
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
    };
    // A fixed seed makes the same documents on every run, so a failure printed with its html can
    // be reproduced.
    std::mt19937 random(20261207);
    int taken = 0;
    for (int doc = 0; doc < 20000; ++doc) {
        std::string html;
        // random() % 24 gives 0 to 23, so each document has 1 to 24 pieces.
        const int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) html += pieces[random() % pieces.size()];
        const std::string mine = built(html);
        // Declined documents are skipped; only trees the builder does make are compared with the
        // parser's.
        if (mine.rfind("declined: ", 0) == 0) continue;
        ++taken;
        // ASSERT stops at the first mismatch and prints the document that caused it.
        ASSERT_EQ(mine, parsed(html)) << html;
    }
    // The comparison means little unless most documents are built.
    EXPECT_GT(taken, 4000);
}
