/*
 * Tests HtmlDocument end to end. Documents are made either by a factory instance that loads a file
 * and is then waited on, or directly from bytes with fromBytes. They are then queried through
 * getElementsByTagName, item, innerText and tagName. The tests expect every outcome, failures
 * included, to end in the "complete" state with the cause in failure(); a document refused by a
 * limit keeps no elements and reports zero treeBytes. HtmlLimits fields choose the reader (the
 * compact builder or the full parser) and set the bounds on file size, nesting, tree memory and
 * free memory. The later tests require both readers, and the piecewise conversion of large encoded
 * files, to give the same elements and text as reading the bytes whole.
 */
#include "html/HtmlDocument.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>

#include "support/TestFiles.h"

using korvelin::HtmlDocument;
using korvelin::HtmlLimits;
using korvelin::test::TempDir;

namespace {

// Loads path through a factory built with the given limits and waits up to a minute for it to
// finish. A timeout is recorded as a test failure, but the document is still returned so that
// later expectations show the state it reached. The document is used after the local factory is
// gone.
std::unique_ptr<HtmlDocument> load(const std::string& path, HtmlLimits limits = {}) {
    const HtmlDocument factory(limits);
    auto document = factory.createDocumentFromUrl(path, "");
    EXPECT_TRUE(document->waitUntilComplete(std::chrono::seconds(60)));
    return document;
}

// Concatenates piece times times; zero or a negative count gives an empty string. For example,
// repeat("<div>", 3) is "<div><div><div>".
std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// Tag names match in either case, both for built-in elements and for a hyphenated custom element,
// and tagName comes back in lower case.
TEST(HtmlDocument, LoadsAFileAndFindsElementsByTagNameInAnyCase) {
    TempDir dir;
    const auto path =
        dir.write("a.htm", "<TABLE><tr><TD>1</td><td>2</TD></tr></table><my-tag>x</my-tag>");
    const auto document = load(path);
    EXPECT_EQ(document->readyState(), "complete");
    EXPECT_EQ(document->failure(), "");
    const auto tables = document->getElementsByTagName("table");
    ASSERT_EQ(tables.length(), 1);
    // Called on an element, getElementsByTagName searches only that element's descendants, so only
    // the two cells of this table are found.
    const auto cells = tables.item(0).getElementsByTagName("TD");
    ASSERT_EQ(cells.length(), 2);
    EXPECT_EQ(cells.item(1).innerText(), "2");
    // Asking for index 2 of a two-item list gives a null element rather than an error.
    EXPECT_TRUE(cells.item(2).isNull());
    EXPECT_EQ(document->getElementsByTagName("MY-TAG").length(), 1);
    EXPECT_EQ(document->getElementsByTagName("my-tag").item(0).tagName(), "my-tag");
}

// A missing file and a directory both finish as complete documents. The missing file names itself
// in the failure and has no elements, even for the "*" wildcard.
TEST(HtmlDocument, AFileThatCannotBeReadCompletesWithItsCause) {
    TempDir dir;
    const auto missing = load(dir.file("nope.htm"));
    EXPECT_EQ(missing->readyState(), "complete");
    EXPECT_NE(missing->failure().find("nope.htm"), std::string::npos) << missing->failure();
    EXPECT_EQ(missing->getElementsByTagName("*").length(), 0);

    const auto folder = load(dir.path());
    EXPECT_EQ(folder->readyState(), "complete");
    EXPECT_NE(folder->failure(), "");
}

// A factory that never loaded anything still answers like a finished, empty document.
TEST(HtmlDocument, FactoryHasNothingToLoad) {
    const HtmlDocument factory;
    EXPECT_EQ(factory.readyState(), "complete");
    EXPECT_EQ(factory.getElementsByTagName("*").length(), 0);
}

// The tr and td inside template do not count as elements, though the template element itself does.
// The noscript table is not parsed into elements either, so the only td is the "r" cell.
TEST(HtmlDocument, TemplateAndNoscriptContentsAreNotElements) {
    const auto document = HtmlDocument::fromBytes(
        "<table><template><tr><td>t</td></tr></template><tr><td>r</td></tr></table>"
        "<noscript><table><tr><td>n</td></tr></table></noscript>");
    EXPECT_EQ(document->getElementsByTagName("table").length(), 1);
    EXPECT_EQ(document->getElementsByTagName("td").length(), 1);
    EXPECT_EQ(document->getElementsByTagName("template").length(), 1);
}

TEST(HtmlDocument, Utf8ByteOrderMarkKeepsTheDoctype) {
    // In no-quirks mode a table closes an open p; in quirks mode it nests in it.
    const std::string page = "<!DOCTYPE html><p>x<table><tr><td>1</td></tr></table>";
    // The byte order mark must not hide the doctype. If it did, the page would fall into quirks
    // mode and the table would nest in the p, as it does in the second page.
    const auto withBom = HtmlDocument::fromBytes("\xEF\xBB\xBF" + page);
    EXPECT_EQ(withBom->getElementsByTagName("p").item(0).getElementsByTagName("table").length(), 0);
    const auto quirks = HtmlDocument::fromBytes("<p>x<table><tr><td>1</td></tr></table>");
    EXPECT_EQ(quirks->getElementsByTagName("p").item(0).getElementsByTagName("table").length(), 1);
}

// 100000 nested divs pass the depth limit, so the page is refused with a message about depth and
// keeps none of its divs. 900 levels stay within the limit and load in full.
TEST(HtmlDocumentLimits, DeepNestingIsRefusedWithAClearMessage) {
    const auto deep = HtmlDocument::fromBytes(repeat("<div>", 100000));
    EXPECT_NE(deep->failure().find("levels deep"), std::string::npos) << deep->failure();
    EXPECT_EQ(deep->getElementsByTagName("div").length(), 0);

    const auto fine = HtmlDocument::fromBytes(repeat("<div>", 900));
    EXPECT_EQ(fine->failure(), "");
    EXPECT_EQ(fine->getElementsByTagName("div").length(), 900);
}

TEST(HtmlDocumentLimits, TreeMemoryHasABudget) {
    HtmlLimits small;
    // The budget is 1 MiB. Under it, 20000 table-row-cell groups are refused with a message about
    // memory, and no partial tree is kept, so treeBytes is zero.
    small.maxTreeBytes = 1 << 20;
    const auto refused =
        HtmlDocument::fromBytes(repeat("<table><tr><td>cell</td></tr></table>", 20000), small);
    EXPECT_NE(refused->failure().find("memory"), std::string::npos) << refused->failure();
    EXPECT_EQ(refused->getElementsByTagName("td").length(), 0);
    EXPECT_EQ(refused->treeBytes(), 0u);
}

TEST(HtmlDocumentLimits, TreeBudgetGrowsWithTheFileButNotForBareTags) {
    HtmlLimits limits;
    limits.minTreeBytes = 0;
    limits.compactBuilder = false;  // the full parser's budget
    // Real table markup: text in every cell, well inside the allowance per byte.
    std::string page = "<table>";
    // Each row has two cells with text. For example, row 3 gives "Row 3 name" and "21 units" (3 ×
    // 7).
    for (int i = 0; i < 20000; ++i) {
        page += "<tr><td>Row " + std::to_string(i) + " name</td><td>" + std::to_string(i * 7) +
                " units</td></tr>\n";
    }
    page += "</table>";
    const auto real = HtmlDocument::fromBytes(page, limits);
    EXPECT_EQ(real->failure(), "");
    EXPECT_EQ(real->getElementsByTagName("td").length(), 40000);

    // Nothing but empty rows: far more tree per byte than any real page.
    const auto bare = HtmlDocument::fromBytes("<table>" + repeat("<tr>", 300000), limits);
    EXPECT_NE(bare->failure().find("of memory to parse"), std::string::npos) << bare->failure();
    EXPECT_EQ(bare->treeBytes(), 0u);
}

TEST(HtmlDocumentLimits, ParseErrorsAreNotCollected) {
    // Every stray end tag is a parse error; a recorded error copies the stack
    // of 800 open elements, which would break the budget many times over.
    HtmlLimits limits;
    // 8 << 20 is 8 MiB, which is room enough for 800 divs. A failure here would mean the 20000
    // stray end tags were charged against the budget.
    limits.maxTreeBytes = 8 << 20;
    const auto junk =
        HtmlDocument::fromBytes(repeat("<div>", 800) + repeat("</span>", 20000), limits);
    EXPECT_EQ(junk->failure(), "");
    EXPECT_EQ(junk->getElementsByTagName("div").length(), 800);
}

TEST(HtmlDocumentLimits, OversizedFileIsRefusedBeforeReading) {
    TempDir dir;
    // The file is 16000 bytes (2000 copies of the 8-byte "<p>x</p>"), which is over the 1000-byte
    // bound, so it is refused without being read.
    const auto path = dir.write("big.htm", repeat("<p>x</p>", 2000));
    HtmlLimits limits;
    limits.maxFileBytes = 1000;
    const auto document = load(path, limits);
    EXPECT_NE(document->failure().find("too large"), std::string::npos) << document->failure();

    // Without a bound of its own, a file is read when the free memory holds
    // its reading, and otherwise refused with the figures.
    HtmlLimits machine;
    // Free memory equal to readBytesPerFileByte times the file's 16000 bytes is enough, so the
    // boundary is inclusive. One unit less (15999) is refused. The message shows whole MB, so
    // 16000 bytes appears as 1 MB.
    machine.freeMemoryBytes = machine.readBytesPerFileByte * 16000;
    EXPECT_EQ(load(path, machine)->failure(), "");
    machine.freeMemoryBytes = machine.readBytesPerFileByte * 15999;
    const auto refused = load(path, machine);
    EXPECT_NE(refused->failure().find("too large to read with the memory free (reading its 1 MB "
                                      "takes about 1 MB of memory, and 1 MB is free)"),
              std::string::npos)
        << refused->failure();
}

// rows is 32 bytes × 200 = 6400 bytes with 400 cells. The plain table loads under the 1000-byte
// parser bound. The svg breakout, placed before or after the table, needs the parser, and the page
// is past 1000 bytes, so it is refused with no tree. With a 100000-byte bound the same page loads.
TEST(HtmlDocumentLimits, MarkupOnlyTheParserReadsIsRefusedPastItsSizeAtOnce) {
    // The parser is slow and costly per byte: past its size it is not even
    // started, while the compact builder reads plain markup of any size.
    const std::string rows = repeat("<tr><td>cell</td><td>x</td></tr>", 200);
    struct Case {
        std::string page;
        std::size_t parserBytes;
        bool loads;
    };
    const Case cases[] = {
        {"<table>" + rows + "</table>", 1000, true},
        {"<svg><div></div></svg><table>" + rows + "</table>", 1000, false},
        {"<table>" + rows + "</table><svg><div></div></svg>", 1000, false},
        {"<svg><div></div></svg><table>" + rows + "</table>", 100000, true},
    };
    for (const Case& c : cases) {
        HtmlLimits limits;
        limits.maxParserTextBytes = c.parserBytes;
        const auto document = HtmlDocument::fromBytes(c.page, limits);
        if (c.loads) {
            EXPECT_EQ(document->failure(), "") << c.page.substr(0, 30);
            EXPECT_EQ(document->getElementsByTagName("td").length(), 400);
        } else {
            EXPECT_NE(document->failure().find("needs the full HTML parser"), std::string::npos)
                << document->failure();
            EXPECT_EQ(document->treeBytes(), 0u);
        }
    }
}

TEST(HtmlDocument, DroppingADocumentWhileItLoadsDoesNotWaitForTheParse) {
    TempDir dir;
    const auto path =
        dir.write("big.htm", repeat("<table><tr><td>cell</td><td>x</td></tr></table>", 200000));
    const HtmlDocument factory;
    auto document = factory.createDocumentFromUrl(path, "");
    // Resetting the pointer destroys the document while its parse is still running. The test
    // relies on this returning promptly.
    document.reset();  // cancels; must neither hang nor leak
    // An abandoned parse leaves nothing behind that spoils the next one.
    const auto again = load(path);
    EXPECT_EQ(again->failure(), "");
    EXPECT_EQ(again->getElementsByTagName("table").length(), 200000);
}

TEST(HtmlDocumentReaders, PlainMarkupIsReadCompactlySloppyMarkupByTheParser) {
    // The elements inside cells are asked for too.
    HtmlLimits whole;
    whole.foldCells = false;
    const auto plain = HtmlDocument::fromBytes(
        "<!DOCTYPE html><table><tr><td>a &amp; b<td><p>c</table><my-tag>x</my-tag>", whole);
    // With a doctype and only implied closings, the page is taken by the compact builder. The svg
    // breakout sends the second page to the parser. Both must yield the same cells, decoded entity
    // text, lower-case names and the p inside the table.
    EXPECT_TRUE(plain->compact());
    // HTML breaking out of svg needs the parser's repairs.
    const auto sloppy = HtmlDocument::fromBytes(
        "<svg><div>x</div></svg><table><tr><td>a &amp; b<td><p>c</table><my-tag>x</my-tag>");
    EXPECT_FALSE(sloppy->compact());
    for (const auto* document : {plain.get(), sloppy.get()}) {
        EXPECT_EQ(document->failure(), "");
        const auto cells = document->getElementsByTagName("TD");
        ASSERT_EQ(cells.length(), 2);
        EXPECT_EQ(cells.item(0).innerText(), "a & b");
        EXPECT_EQ(cells.item(1).innerText(), "c");
        EXPECT_EQ(cells.item(1).tagName(), "td");
        EXPECT_EQ(document->getElementsByTagName("my-tag").item(0).tagName(), "my-tag");
        EXPECT_EQ(
            document->getElementsByTagName("table").item(0).getElementsByTagName("p").length(), 1);
    }
    // For this content, the parser's tree is expected to take more bytes than the compact tree.
    EXPECT_GT(sloppy->treeBytes(), plain->treeBytes());
}

TEST(HtmlDocumentReaders, CarriageReturnsAreLineBreaksForBothReaders) {
    for (const bool compact : {true, false}) {
        HtmlLimits limits;
        limits.compactBuilder = compact;
        const auto document = HtmlDocument::fromBytes(
            "<table>\r\n<tr><td><pre>a\r\nb\rc\n\rd</pre></td></tr>\r</table>", limits);
        EXPECT_EQ(document->compact(), compact);
        EXPECT_EQ(document->getElementsByTagName("td").item(0).innerText(), "a\nb\nc\n\nd");
    }
}

// `utf8` in `encoding`, through iconv.
std::string encoded(const std::string& utf8, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    // The output buffer starts at twice the input plus 16 bytes. The tail that was not used,
    // counted by dstLeft, is cut off at the end.
    std::string out(utf8.size() * 2 + 16, '\0');
    // POSIX iconv takes a non-const char** for its input, even though it only reads it.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    // A result of (size_t)-1 means a conversion error. The test then fails, but it still returns
    // whatever was converted.
    EXPECT_NE(iconv(cd, &in, &inLeft, &dst, &dstLeft), static_cast<std::size_t>(-1));
    // A call with null input flushes any pending shift state into the output, such as the escape
    // back to ASCII that ISO-2022-JP needs at the end.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

TEST(HtmlDocumentReaders, ALargeFileNeedingConversionReadsAsItWouldWhole) {
    // Over several of the pieces a large file is converted in, each with a
    // CR LF and a character of its encoding near every place it could be
    // cut: in ISO-2022-JP kanji whose first byte is a '>', in UTF-16 a pair
    // of surrogates.
    struct Case {
        const char* encoding;
        std::string head;  // before the page's text, in the encoding
        std::string cell;
        std::size_t size;  // of the page's text, in UTF-8
    };
    // Sizes are of the UTF-8 text before conversion: 20 MiB for windows-1252 and 10 MiB for the
    // others. UTF-16LE starts with a two-byte head and ISO-2022-JP with a meta charset;
    // windows-1252 has no head.
    const Case cases[] = {
        {"windows-1252", "", "caf\xC3\xA9", std::size_t{20} << 20},
        {"UTF-16LE", "\xFF\xFE", "caf\xC3\xA9 \xF0\x9F\x98\x80", std::size_t{10} << 20},
        {"ISO-2022-JP", "<meta charset=iso-2022-jp>", "\xE4\xB8\x88\xE4\xB8\x8A>",
         std::size_t{10} << 20},
    };
    for (const Case& c : cases) {
        std::string page = "<table>\r\n";
        // Rows are added until the UTF-8 text reaches the case's size. Each row's first cell holds
        // the case's cell text, a CR LF and the row number.
        for (int i = 0; page.size() < c.size; ++i) {
            page += "<tr><td><pre>" + c.cell + "\r\n" + std::to_string(i) +
                    "</pre></td><td><pre>a\r\nb\rc</pre></td></tr>";
        }
        const std::string bytes = c.head + encoded(page, c.encoding);
        TempDir dir;
        // mapped goes through the file loader and whole through fromBytes on the same bytes. Their
        // cells must agree one by one, so no cut between conversion pieces may change any text.
        const auto mapped = load(dir.write("big.htm", bytes), HtmlLimits{});
        const auto whole = HtmlDocument::fromBytes(bytes);
        EXPECT_EQ(mapped->failure(), "");
        // encoding() is expected to report the same name that was given to iconv.
        EXPECT_EQ(mapped->encoding(), c.encoding);
        const auto cells = mapped->getElementsByTagName("td");
        const auto wholeCells = whole->getElementsByTagName("td");
        ASSERT_EQ(cells.length(), wholeCells.length()) << c.encoding;
        for (int i = 0; i < cells.length(); ++i) {
            ASSERT_EQ(cells.item(i).innerText(), wholeCells.item(i).innerText()) << c.encoding;
        }
        // The first cell is the cell text, the CR LF as LF, then "0". The last cell is the final
        // row's second cell, "a\r\nb\rc", with both breaks as LF.
        EXPECT_EQ(cells.item(0).innerText(), c.cell + "\n0");
        EXPECT_EQ(cells.item(cells.length() - 1).innerText(), "a\nb\nc");
    }
}
