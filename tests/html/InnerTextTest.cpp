/*
 * Checks the innerText of table cells against the text a browser shows for the same markup. Each
 * case is wrapped by cellText into a one-cell table, parsed by HtmlDocument::fromBytes, and read
 * from the first td. HtmlLimits::compactBuilder picks the reader: the compact builder when true,
 * the full parser alone when false. The table test runs every case under both readers. The other
 * tests cover hidden cells that fall back to their text content, language taken from ancestors,
 * nested tables, very deep markup, numeric references out of range, and the order in which nested
 * cells are asked for through InnerText::Memo.
 */
#include "html/InnerText.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "html/HtmlDocument.h"

using korvelin::HtmlDocument;

namespace {

// One row of the browser table: markup for a cell, and the exact string innerText must return for
// that cell.
struct Case {
    // Pasted verbatim between "<td>" and "</td>", so it may close the cell itself: in
    // "a<isindex>b</td><td>c…", only item(0) is read, which gives "ab".
    const char* cellHtml;
    // Compared byte for byte with EXPECT_EQ, so every tab, newline and trailing space counts; hex
    // escapes are raw UTF-8 bytes placed in the string as they stand.
    const char* browserText;
};

// Each expected text is the innerText Chromium gives for a td holding the markup.
const Case kBrowserCases[] = {
    {"<select><option>A</option><option>B</option></select>", "A\nB"},
    // A select stands on its line: the white space on either side stays.
    {"x <select><option>opt<option>q</select> after <select></select> y<select><option>o</select>z",
     "x \nopt\nq\n after  y\no\nz"},
    // Text, inline elements and line breaks only: the common cell.
    {" a <b> b </b><br> c <i></i>d ", "a b\nc d"},
    {"<span class=x>a</span> <a href=y> b</a>c", "a bc"},
    {"a <br> b", "a\nb"},
    // Long words: white space inside a run of sixteen bytes and across two.
    {"abcdefghijklmno  pqrstuvwxyzabcdefgh", "abcdefghijklmno pqrstuvwxyzabcdefgh"},
    {"abcdefghijklmnopqrstuvwxyz\tzabcdefgh", "abcdefghijklmnopqrstuvwxyz zabcdefgh"},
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
    // A switch shows its first child whose tests pass (the language, English).
    {"<svg><switch> <g><text>g1</text></g><text>s2</text></switch></svg>", "g1"},
    {"<svg><switch><text systemLanguage=\"fr\">fr</text><text systemLanguage=\"en-GB\">engb</text>"
     "<text>any</text></switch><switch><text systemLanguage=\"english\">e</text>"
     "<text systemLanguage=\"de,EN\">de-en</text></switch></svg>",
     "engb\nde-en"},
    {"<svg><switch><text requiredExtensions=\"\">ext0</text><text "
     "requiredFeatures=\"f\">feat</text>"
     "</switch><switch><title>t</title><text>after title</text></switch></svg>",
     "feat"},
    // A word goes on from the text a form control shows.
    {"<span style=\"text-transform:capitalize\">x<select><option>o</select>y <textarea>t</textarea>"
     "after <input value=v>word <input value=\"v \">go <input type=checkbox>on</span>",
     "X\no\ny after word Go On"},
    // Case follows the rules of the element's language, capitalize aside.
    {"<span lang=tr style=\"text-transform:uppercase\">istanbul ılık <span lang=en>i</span></span>",
     "İSTANBUL ILIK I"},
    {"<span lang=az style=\"text-transform:lowercase\">IŞIK İZMİR</span> "
     "<span lang=tr style=\"text-transform:capitalize\">ilk</span>",
     "ışık izmir Ilk"},
    {"<span lang=el style=\"text-transform:uppercase\">άλφα ΐ ῥόδον ᾳ</span>", "ΑΛΦΑ Ϊ ΡΟΔΟΝ ΑΙ"},
    {"<span lang=lt style=\"text-transform:lowercase\">ÌĨ J́</span>", "i̇̀i̇̃ j̇́"},
    // Every element of math is a box on lines of its own, text outside its
    // token elements is not laid out, an mi of one letter is italic.
    {"p<math>abc<mrow><mi>a</mi><mo>=</mo><mn>1</mn></mrow>def</math>q", "p\n𝑎\n=\n1\nq"},
    {"<math><mi mathvariant=\"NORMAL\">y</mi><mi><b>z</b></mi><mi> z </mi><mi>sin</mi>"
     "<mi>h</mi><mi>Ω</mi><mi>ϕ</mi><mi hidden>ı</mi><mi style=\"text-transform:uppercase\">x</mi>"
     "</math>",
     "y\n𝑧\nz\nsin\nℎ\n𝛺\n𝜙\n𝚤\nX"},
    {"<math><semantics><mrow><mi>a</mi></mrow><mi>b</mi><annotation>t</annotation></semantics>"
     "<annotation-xml>q</annotation-xml><mi style=\"display:none\">n</mi></math>",
     "𝑎"},
    {"<ruby>R<rt>rt</rt></ruby>x", "Rrtx"},
    {"<details><summary>S</summary>D</details>x", "S\nx"},
    {"<dialog>dl</dialog>x", "x"},
    {"a<isindex>b</td><td>c<isindex prompt=\"Find:\">d</isindex>e", "ab"},
    // The same after markup that the compact builder leaves to the parser.
    {"<svg><foreignObject><p>f</p></foreignObject></svg>a<isindex>b</isindex>c", "f\n\nabc"},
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
    // white-space in a style attribute, inherited until a descendant's own
    // style says otherwise; an option's text collapses whatever it says.
    {"<span style=\"white-space:pre\">  a\n  b  </span>", "  a\n  b  "},
    {"<span style=\"white-space:pre-wrap\">  a\n  b  </span>", "  a\n  b  "},
    {"<span style=\"white-space:break-spaces\">  a\n  b  </span>", "  a\n  b  "},
    {"<span style=\"white-space:pre-line\">  a  \n  b  c  </span>", "a\nb c"},
    {"<span style=\"white-space:pre-line\">a\t\tb \n\n c</span>", "a b\n\nc"},
    {"<span style=\"white-space:nowrap\">  a\n  b  </span>", "a b"},
    {"<pre style=\"white-space:normal\">  a\n  b  </pre>", "a b"},
    {"<pre style=\"white-space:pre-line\">  a  \n  b  </pre>", "a\nb"},
    {"<div style=\"white-space:pre\">x <span style=\"white-space:normal\"> a \n b </span> y</div>",
     "x  a b  y"},
    {"x <span style=\"white-space:pre-line\"> \n </span> y", "x\ny"},
    {"<div style=\"white-space:pre-line\">\n  a\n</div>", "\na\n"},
    {"<div style=\"white-space:pre-wrap\">a\tb</div><div style=\"white-space:pre-line\">a\tb</div>",
     "a\tb\na b"},
    {"<span style=\"white-space:pre-line\">a<br>  b</span>", "a\nb"},
    {"<span style=\"white-space:pre-line\">a&#13;b  &#13;\n c</span><span "
     "style=\"white-space:pre-wrap\">a&#13;b</span>",
     "a b\nca\rb"},
    {"<span style=\"white-space:pre !important;white-space:normal\">  a  </span>", "  a  "},
    {"<span style=\"white-space:preserve nowrap\">  a\n b</span>", "  a\n b"},
    {"<span style=\"white-space:pre nowrap\">  a\n b</span>", "a b"},
    {"<span style=\"white-space:pre;white-space-collapse:collapse\">  a\n b</span>", "a b"},
    {"<span style=\"white-space-collapse:preserve-breaks\">  a\n b</span>", "a\nb"},
    {"<pre style=\"white-space:inherit\">  a  b </pre>", "a b"},
    {"<div style=\"white-space:pre\"><pre style=\"white-space:inherit\">  a  b </pre></div>",
     "  a  b "},
    {"<pre style=\"white-space:revert\">  a  b </pre>", "  a  b "},
    {"<span style=\"white-space:pre\">a</span>  <span style=\"white-space:pre\">  b</span>",
     "a   b"},
    {"a <span style=\"white-space:pre\">\nb</span>", "a \nb"},
    {"<div style=\"white-space:pre\"><div>a</div>\n<div>b</div></div>", "a\n\n\nb"},
    {"<div style=\"white-space:pre\">a<p>b</p>  </div>", "a\n\nb\n\n  "},
    {"<div style=\"white-space:pre\"><button> b  c </button><select><option> o  p "
     "</option></select><option> q  r </option></div>",
     " b  c \no p\nq r"},
    {"<div style=\"white-space:pre\"><table><tr><td> t  u </td></tr></table></div>", " t  u "},
    // text-transform with full case mappings, each text node on its own for
    // uppercase and lowercase; capitalize words run on through inline elements
    // and end at blocks, images and controls. Controls and options keep their case.
    {"<span style=\"text-transform:uppercase\">inline upper ß</span>", "INLINE UPPER SS"},
    {"<span style=\"text-transform:uppercase\">straße</span><span> ß</span>", "STRASSE ß"},
    {"<div style=\"text-transform:uppercase\">ﬁ ŉ ǰ ΐ և ﬀ ﬃ ẞ ᾀ ᾈ ᾼ ẖ ǆ ǅ</div>",
     "FI ʼN J\u030C Ι\u0308\u0301 ԵՒ FF FFI ẞ ἈΙ ἈΙ ΑΙ H\u0331 Ǆ Ǆ"},
    {"<div style=\"text-transform:uppercase\">ⓐ ⅸ ſ ı i \u0345</div>", "Ⓐ Ⅸ S I I Ι"},
    {"<span style=\"text-transform:lowercase\">ÀB ΣΑΣ İ Ǆ ǅ ᾈ ᾼ ẞ Ω K</span>",
     "àb σας i\u0307 ǆ ǆ ᾀ ᾳ ß ω k"},
    {"<span style=\"text-transform:lowercase\">ΑΣ.Α ΑΣ'Α ΑΣ. Σ ΑΣ1 Α\u0301Σ</span>",
     "ασ.α ασ'α ας. σ ας1 α\u0301ς"},
    {"<span style=\"text-transform:lowercase\">ΟΔΟ<b>Σ</b> <b>ΟΔΟΣ</b>Α</span>", "οδοσ οδοςα"},
    {"<span style=\"text-transform:capitalize\">hello world-wide o'neil x_y 1st élan ǆemal</span>",
     "Hello World-Wide O'neil X_y 1st Élan ǅemal"},
    {"<span style=\"text-transform:capitalize\">ﬁne ßa ǆx ŉa ǳa ᾳc</span>", "ﬁne ßa ǅx ŉa ǲa ᾼc"},
    {"<span style=\"text-transform:capitalize\">hello.world foo/bar (baz) «qux» \"quo\" @home "
     "#tag</span>",
     "Hello.World Foo/Bar (Baz) «Qux» \"Quo\" @Home #Tag"},
    {"<span style=\"text-transform:capitalize\">don’t 3d a-b a–b mc'donald</span>",
     "Don’t 3d A-B A–B Mc'donald"},
    {"<span style=\"text-transform:capitalize\">a:b a·b a.b a'b a‘b a,b a;b a＇b a՟b a﹕b a：b "
     "a‿b</span>",
     "A:B A·b A.B A'b A‘b A,B A;B A＇b A՟b A﹕B A：B A‿b"},
    {"<span style=\"text-transform:capitalize\">a1b 1a 9.5b a\u00ADb a\u200Db a\u200Bb a\u202Fb "
     "e\u0301a \u0301a</span>",
     "A1b 1a 9.5b A\u00ADb A\u200Db A\u200BB A\u202Fb E\u0301a \u0301A"},
    {"<span style=\"text-transform:capitalize\">中a カa aカ ｱa 가a ไทa αβ ⓐa ⅰa 2ⅰ</span>",
     "中A カA Aカ ｱA 가A ไทa Αβ Ⓐa Ⅰa 2ⅰ"},
    {"<span style=\"text-transform:capitalize\">a&nbsp;b 'a' \"b\" ‘c’ ’d</span>",
     "A\u00A0B 'A' \"B\" ‘C’ ’D"},
    {"<span style=\"text-transform:capitalize\">a<b>b</b> c<i> d</i> e<!-- c -->f</span>",
     "Ab C D Ef"},
    {"<span style=\"text-transform:capitalize\">a<img>b a<br>b a<input>b</span>", "AB A\nB AB"},
    {"<div style=\"text-transform:capitalize\"><div>a</div>b</div>", "A\nB"},
    {"<div style=\"text-transform:capitalize\">a<span style=\"display:none\">x</span>b a<span "
     "style=\"visibility:hidden\">x</span>b</div>",
     "Ab Ab"},
    {"<div>ab<span style=\"text-transform:capitalize\">cd</span> ab <span "
     "style=\"text-transform:capitalize\">cd</span></div>",
     "abcd ab Cd"},
    {"<div style=\"text-transform:capitalize\">a<b>'b</b> a'<b>b</b> x<span "
     "style=\"text-transform:uppercase\">ß</span>s</div>",
     "A'b A'B XSSs"},
    {"<div style=\"text-transform:uppercase\">a<span style=\"text-transform:capitalize\">bc "
     "de</span><span style=\"text-transform:none\">f</span>g</div>",
     "Abc DefG"},
    {"<div style=\"text-transform:uppercase\"><span style=\"text-transform:initial\">a</span><span "
     "style=\"text-transform:unset\">b</span></div>",
     "aB"},
    {"<span style=\"text-transform:lowercase !important;text-transform:uppercase\">ImP</span>",
     "imp"},
    {"<span style=\"text-transform:uppercase full-width\">ufw</span>", "ufw"},
    {"<pre style=\"text-transform:uppercase\">  a  b </pre>", "  A  B "},
    {"<span style=\"white-space: pre-line ; text-transform : UpperCase\">  a\n b</span>", "A\nB"},
    {"<div style=\"text-transform:uppercase\"><table><tr><td>nested</td></tr></table></div>",
     "NESTED"},
    {"<div "
     "style=\"text-transform:uppercase\"><button>bt</button><select><option>op</option></"
     "select><option>o2</option></div>",
     "bt\nop\no2"},
    {"<div style=\"text-transform:uppercase\"><button><span "
     "style=\"text-transform:uppercase\">x</span>y</button><button "
     "style=\"text-transform:uppercase\">b</button></div>",
     "XyB"},
    {"<div style=\"text-transform:uppercase\"><option>o<span "
     "style=\"text-transform:uppercase\">x</span></option></div>",
     "ox"},
    {"<div "
     "style=\"text-transform:uppercase\"><table><tr><td>t</td></tr></table><svg><text>st</"
     "text><foreignObject>fo</foreignObject></svg></div>",
     "T\nST\nFO"},
    // The HTML of an svg foreignObject renders, on lines of its own; what svg
    // keeps aside (desc, metadata, defs) renders nothing.
    {"<svg><foreignObject><table><tr><td>fo 1</td><td>fo 2</td></tr></table></foreignObject></svg>",
     "fo 1\tfo 2"},
    {"a<svg><foreignObject>fo</foreignObject></svg>b", "a\nfo\nb"},
    {"a<svg><foreignObject><span>x</span> "
     "<b>y</b></foreignObject><foreignObject>z</foreignObject></svg>b",
     "a\nx y\nz\nb"},
    {"<svg><text>t</text><foreignObject>f</foreignObject><text>u</text></svg>", "t\nf\nu"},
    {"<svg><g><foreignObject><div>d</div>e</foreignObject></g></svg>", "d\ne"},
    {"<svg><foreignObject><svg><text>in</text>out</svg></foreignObject></svg>", "in"},
    {"<svg><foreignObject><p>p1</p><p>p2</p></foreignObject></svg>", "p1\n\np2"},
    {"<svg><foreignObject>a<br>b</foreignObject></svg>", "a\nb"},
    {"<pre><svg><foreignObject>  a  b </foreignObject></svg></pre>", "  a  b "},
    {"<svg><foreignObject style=\"visibility:hidden\">h<span "
     "style=\"visibility:visible\">v</span></foreignObject></svg>",
     "v"},
    {"<svg><foreignObject style=\"display:none\">n</foreignObject>v</svg>", ""},
    {"<svg><g "
     "style=\"display:none\"><foreignObject>gn</foreignObject></g><foreignObject>ok</"
     "foreignObject></svg>",
     "ok"},
    {"<svg><desc>d</desc><metadata>m</metadata><defs><foreignObject>df</foreignObject></"
     "defs><foreignObject>f</foreignObject></svg>",
     "f"},
    {"<svg><desc><table><tr><td>de 1</td></tr></table></desc></svg>", ""},
    {"<svg><text>a<tspan>b</tspan>c</text><text>d</text></svg>", "abc\nd"},
};

// The doctype puts the parse in no-quirks mode, and the wrapping table makes the markup the
// content of one td. compact defaults to true, so callers that pass only the markup test just the
// compact builder.
std::string cellText(const std::string& cellHtml, bool compact = true) {
    // Default limits apart from the one flag, so both readers run under the same settings.
    korvelin::HtmlLimits limits;
    // true selects the compact builder and false the full parser alone; the loops below pass each
    // value in turn.
    limits.compactBuilder = compact;
    // The document is owned by the local pointer and lives only until cellText returns, after the
    // text has been taken.
    const auto document = HtmlDocument::fromBytes(
        "<!DOCTYPE html><table><tr><td>" + cellHtml + "</td></tr></table>", limits);
    // item(0) is the wrapper cell even when the markup holds nested tables, because cells come in
    // document order and the outer td opens before any td inside it.
    return document->getElementsByTagName("td").item(0).innerText();
}

}  // namespace

// Both readers of a document: the compact builder (for what it takes) and the
// full parser alone.
TEST(InnerText, MatchesTheBrowserOnEveryRenderingForm) {
    // The reader loop is outside the case loop, so all cases run under the compact builder before
    // any run under the full parser.
    for (const bool compact : {true, false}) {
        // Iterates the array directly, so adding a row to kBrowserCases is all a new case needs.
        for (const Case& c : kBrowserCases) {
            // EXPECT rather than ASSERT, so one run reports every failing case. The message shows
            // the markup and, for the second pass, which reader produced it.
            EXPECT_EQ(cellText(c.cellHtml, compact), c.browserText)
                << "cell: " << c.cellHtml << (compact ? "" : " (full parser)");
        }
    }
}

// Neither cell is rendered: one has hidden, the other sits under a display:none div. innerText
// then returns the raw concatenated text, with no white-space collapsing and no skipped elements.
TEST(InnerText, HiddenCellGivesItsTextContent) {
    // A browser does not render the cell, so innerText falls back to all its text.
    const auto document = HtmlDocument::fromBytes(
        "<table><tr><td hidden> a  <script>s</script><b>b</b></td></tr></table>"
        "<div style='display:none'><table><tr><td>x <i> y</i></td></tr></table></div>");
    // No doctype and default limits here; getElementsByTagName gives the hidden td first and the
    // td inside the div second.
    const auto cells = document->getElementsByTagName("td");
    // " a  " is kept as written and the script's "s" is included, giving " a  " + "s" + "b" = " a
    // sb". A rendered cell would drop the script and trim the spaces.
    EXPECT_EQ(cells.item(0).innerText(), " a  sb");
    // Text node "x " followed by the i element's " y" joins to "x  y", with both spaces kept
    // because nothing collapses.
    EXPECT_EQ(cells.item(1).innerText(), "x  y");
}

// Language flows down from a div outside the table into the cells, and a cell's own lang attribute
// overrides it. Both readers are checked.
TEST(InnerText, ACellTakesItsLanguageFromItsAncestors) {
    for (const bool compact : {true, false}) {
        // Fresh limits for each pass, so only compactBuilder differs between the two documents.
        korvelin::HtmlLimits limits;
        limits.compactBuilder = compact;
        // lang=tr sits on the div that encloses the whole table, so the first cell has no lang of
        // its own and must inherit it.
        const auto document = HtmlDocument::fromBytes(
            "<!DOCTYPE html><div lang=tr><table><tr><td style=\"text-transform:uppercase\">istanbul"
            "</td><td lang=el style=\"text-transform:uppercase\">ήλιος</td></tr></table></div>",
            limits);
        // Two cells in document order: item(0) inherits tr, and item(1) has lang=el.
        const auto cells = document->getElementsByTagName("td");
        // Turkish uppercase maps "i" to dotted capital "İ", which proves the inherited language
        // was used. Default rules would give a plain "I".
        EXPECT_EQ(cells.item(0).innerText(), "İSTANBUL");
        // The cell's own lang=el wins over the inherited tr. Greek uppercase drops the accent, so
        // "ήλιος" becomes "ΗΛΙΟΣ", and the final sigma maps to "Σ".
        EXPECT_EQ(cells.item(1).innerText(), "ΗΛΙΟΣ");
    }
}

// A table inside the cell is laid out on lines of its own, with a tab between cells and a newline
// between rows.
TEST(InnerText, NestedTableSeparatesCellsAndRows) {
    // th separates like td: row one gives "1\t2", row two gives "3", and the newlines around the
    // inner table split it from "x" and "y".
    EXPECT_EQ(cellText("x<table><tr><td>1</td><th>2</th></tr><tr><td>3</td></tr></table>y"),
              "x\n1\t2\n3\ny");
    // Rows in separate row groups are rows of one table.
    EXPECT_EQ(
        cellText(
            "<table><thead><tr><td>h</td></tr></thead><tbody><tr><td>b</td></tr></tbody></table>"),
        "h\nb");
}

// innerText must handle markup nested far deeper than usual. The test expects the plain word back
// from a cell whose text sits 900 elements down.
TEST(InnerText, DeepMarkupNeedsNoRecursion) {
    // Built from unclosed spans only. Inline elements are not closed by the next open tag, so each
    // span nests inside the one before.
    std::string html;
    // 900 opening tags with no closing tags; the spans stay open until the cell ends.
    for (int i = 0; i < 900; ++i) html += "<span>";
    // The only text in the cell, at the deepest level.
    html += "deep";
    // Single-argument call, so this runs only through the compact builder.
    EXPECT_EQ(cellText(html), "deep");
}

// Numeric character references whose value exceeds 2^31, with and without a semicolon, and inside
// a hidden cell where they show as raw text content.
TEST(InnerText, NumericReferenceBeyondTwoToThe31IsReplacementCharacter) {
    // The parser wraps these into a negative code point; the text must stay
    // well-formed UTF-8, with U+FFFD where a browser shows it.
    const std::string replacement = "\xEF\xBF\xBD";
    // 4112114112 is above 2^31 (2147483648) and far above 0x10FFFF, so the whole reference becomes
    // one U+FFFD between "a" and "b".
    EXPECT_EQ(cellText("a&#4112114112;b"), "a" + replacement + "b");
    // Same number with no semicolon at the end of input: it is still taken as a reference and
    // still replaced.
    EXPECT_EQ(cellText("a&#4112114112"), "a" + replacement);
    // A hidden cell, so innerText returns text content and shows how the parser itself decoded the
    // references.
    const auto hidden = HtmlDocument::fromBytes(
        "<table><tr><td hidden>&#x F519C0C0;&#xF519C0C0;</td></tr></table>");
    // The literal part comes back unchanged, then one U+FFFD for the decoded reference.
    EXPECT_EQ(hidden->getElementsByTagName("td").item(0).innerText(),
              "&#x F519C0C0;" + replacement);
}

// A table walk asks for the text of every cell in document order, outer cells
// before the cells nested in them, which are laid out once and kept for when
// they are asked for. Whatever the order of asking, each cell's text must be
// the one it has on its own.
TEST(InnerText, NestedCellsGiveTheSameTextInAnyOrderOfAsking) {
    // Each document nests cells inside cells, under pre, visibility, details, hidden=until-found
    // and hidden, so that cached inner layouts meet every rendering rule that could change them.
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
    // Both readers parse the same markup, because each builds the tree its own way.
    for (const bool compact : {true, false}) {
        korvelin::HtmlLimits limits;
        limits.compactBuilder = compact;
        // All documents are parsed once and kept alive for both orders, so the same cell objects
        // are asked for in each order.
        std::vector<std::unique_ptr<HtmlDocument>> parsed;
        // The documents are parsed in array order, so parsed[d] matches documents[d] in the
        // failure message.
        for (const char* html : documents) parsed.push_back(HtmlDocument::fromBytes(html, limits));
        // The forward order asks outer cells before inner ones, as a table walk does. The reversed
        // order asks the innermost cells first.
        for (const bool reversed : {false, true}) {
            // d indexes both parsed and documents, which keep the same order.
            for (std::size_t d = 0; d < parsed.size(); ++d) {
                // A fresh Memo for each document and each order, so layouts kept in one pass
                // cannot answer for the next.
                korvelin::InnerText::Memo memo;
                // Every td of the document, outer and nested, in document order.
                const auto cells = parsed[d]->getElementsByTagName("td");
                // length() is compared with int i; each cell is visited exactly once in either
                // order.
                for (int i = 0; i < cells.length(); ++i) {
                    // Reversed maps i to the mirror index. With four cells, i = 0 asks item 3 and
                    // i = 3 asks item 0.
                    const auto cell = cells.item(reversed ? cells.length() - 1 - i : i);
                    // Cells that isRendered rejects, such as a td with hidden, are skipped, so
                    // ofRendered is only compared on cells that are rendered.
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
