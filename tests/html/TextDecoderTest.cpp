#include "html/TextDecoder.h"

#include <gtest/gtest.h>

#include "html/HtmlDocument.h"
#include "html/TextConverter.h"
#include "support/TestFiles.h"

using korvelin::HtmlDocument;
using korvelin::TextDecoder;

namespace {

std::string dataFile(const std::string& name) {
    return std::string(KORVELIN_TEST_DATA) + "/html/encoding/" + name;
}

// The encoding a document was read in and the text of its first cell. The
// file is read twice: whole, and mapped (in place where its bytes are its
// text as they stand); both must read alike.
std::pair<std::string, std::string> readCell(const std::string& name) {
    const auto held = HtmlDocument::fromBytes(korvelin::test::readFile(dataFile(name)));
    korvelin::HtmlLimits mapping;
    mapping.mapFilesFrom = 1;
    const HtmlDocument factory(mapping);
    const auto mapped = factory.createDocumentFromUrl(dataFile(name), "");
    while (!mapped->waitUntilComplete(std::chrono::seconds(1))) {
    }
    std::pair<std::string, std::string> read;
    for (const auto* document : {held.get(), mapped.get()}) {
        EXPECT_EQ(document->failure(), "");
        const std::pair<std::string, std::string> cell{
            document->encoding(), document->getElementsByTagName("td").item(0).innerText()};
        if (document == mapped.get()) EXPECT_EQ(cell, read) << name << ", mapped";
        read = cell;
    }
    return read;
}

}  // namespace

// One file per rule; each expected text is what Chromium shows for the file.
TEST(TextDecoderFiles, ByteOrderMarkWinsOverMeta) {
    EXPECT_EQ(readCell("bom-utf8.htm"),
              std::make_pair(std::string("UTF-8"), std::string("café ☃")));
    EXPECT_EQ(readCell("bom-utf16le.htm"),
              std::make_pair(std::string("UTF-16LE"), std::string("café ☃")));
    EXPECT_EQ(readCell("bom-utf16be.htm"),
              std::make_pair(std::string("UTF-16BE"), std::string("café ☃")));
}

TEST(TextDecoderFiles, MetaInTheFirstKilobyteDecides) {
    EXPECT_EQ(readCell("meta-charset.htm"),
              std::make_pair(std::string("ISO-8859-2"), std::string("Łódź")));
    EXPECT_EQ(readCell("meta-http-equiv.htm"),
              std::make_pair(std::string("Shift_JIS"), std::string("日本語")));
    // A commented-out meta is skipped; content before http-equiv still counts.
    EXPECT_EQ(readCell("meta-koi8r.htm"),
              std::make_pair(std::string("KOI8-R"), std::string("Привет")));
}

TEST(TextDecoderFiles, LabelsMapAsInBrowsers) {
    EXPECT_EQ(readCell("meta-latin1-is-1252.htm"),
              std::make_pair(std::string("windows-1252"), std::string("€ “q”")));
    EXPECT_EQ(readCell("meta-us-ascii-is-1252.htm"),
              std::make_pair(std::string("windows-1252"), std::string("‘s’ – ok")));
    EXPECT_EQ(readCell("meta-utf16-means-utf8.htm"),
              std::make_pair(std::string("UTF-8"), std::string("naïve")));
}

TEST(TextDecoderFiles, UndeclaredTextIsUtf8WhenValidElseWindows1252) {
    EXPECT_EQ(readCell("undeclared-utf8.htm"),
              std::make_pair(std::string("UTF-8"), std::string("Größe ✓")));
    // Byte 0x81 is unused in windows-1252; browsers show it as U+0081.
    EXPECT_EQ(readCell("undeclared-1252.htm"),
              std::make_pair(std::string("windows-1252"), std::string("Gr\xC2\x81öße")));
    // A meta past the first 1024 bytes still counts while the head lasts: a
    // browser starts over in its encoding.
    EXPECT_EQ(readCell("meta-too-late.htm"),
              std::make_pair(std::string("KOI8-R"), std::string("naц╞ve")));
}

TEST(TextDecoder, UndefinedWindows1252BytesBecomeC1Controls) {
    auto text = TextDecoder::toUtf8(
        "a\x81"
        "b\x80",
        "windows-1252");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(),
              "a\xC2\x81"
              "b€");
}

TEST(TextDecoder, InvalidBytesBecomeReplacementCharacters) {
    auto utf8 = TextDecoder::toUtf8("a\xE2\x82z\xFF", "UTF-8");
    ASSERT_TRUE(utf8.ok());
    EXPECT_EQ(utf8.value(), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
    auto sjis = TextDecoder::toUtf8("ok\x81", "Shift_JIS");  // cut off mid-character
    ASSERT_TRUE(sjis.ok());
    EXPECT_EQ(sjis.value(), "ok\xEF\xBF\xBD");
}

TEST(TextDecoder, TextConvertedInPiecesIsTheWholeConverted) {
    // Cut at every place, a shift state, a character cut in two and an
    // undecodable tail still give what the whole gives.
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"ISO-2022-JP", "a\x1B$B?5>f\x1B(Bb\x1B$B>e"s},  // JIS mode left open
        {"UTF-16LE", "a\0=\xD8\0\xDE\0\xD8z\0\xAC"s},    // a pair, a lone surrogate, a cut unit
        {"Shift_JIS", "\x82\xA0x\x81"s},
        {"UTF-8", "a\xE2\x82\xACz\xE2\x82\xF0\x9F\x98\x80\xE0\x80\xC3"s},
        {"windows-1252", "caf\xE9\x81"s},
    };
    for (const auto& [encoding, bytes] : cases) {
        const auto whole = TextDecoder::toUtf8(bytes, encoding);
        ASSERT_TRUE(whole.ok()) << encoding;
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            auto converter = korvelin::TextConverter::open(encoding);
            ASSERT_TRUE(converter.ok());
            const auto first = converter.value().convert(bytes.substr(0, cut), false);
            const auto second = converter.value().convert(bytes.substr(cut), true);
            ASSERT_TRUE(first.ok() && second.ok());
            EXPECT_EQ(first.value() + second.value(), whole.value())
                << encoding << " cut at " << cut;
        }
    }
}

TEST(TextDecoder, PrescanFollowsTheAttributeRules) {
    EXPECT_EQ(TextDecoder::prescan("<meta charset='koi8-r'>"), "KOI8-R");
    EXPECT_EQ(TextDecoder::prescan("<META CHARSET=Windows-1251>"), "windows-1251");
    // content without http-equiv is not a declaration
    EXPECT_EQ(TextDecoder::prescan("<meta content='text/html; charset=koi8-r'>"), "");
    // the first charset attribute counts; unknown labels are ignored
    EXPECT_EQ(TextDecoder::prescan("<meta charset=bogus><meta charset=gbk>"), "GBK");
    EXPECT_EQ(TextDecoder::prescan("<p title='<meta charset=koi8-r>'>"), "");
    EXPECT_EQ(TextDecoder::prescan("<!--><meta charset=big5>"), "Big5");
    EXPECT_EQ(TextDecoder::prescan("<meta charset=x-user-defined>"), "windows-1252");
    // inside title (or script, style…) a meta is text
    EXPECT_EQ(TextDecoder::prescan("<title><meta charset=koi8-r></title>"), "");
    EXPECT_EQ(TextDecoder::prescan("<script>'</title>'</script><meta charset=koi8-r>"), "KOI8-R");
    EXPECT_EQ(TextDecoder::canonicalName(" LATIN1 "), "windows-1252");
}

TEST(TextDecoder, DeclarationsDecideInTheirOrder) {
    const std::string pad = "<!--" + std::string(1100, 'x') + "-->";
    const struct {
        std::string html;
        const char* encoding;
        std::string_view transport = {};
    } cases[] = {
        {"<html><head><title>t</title>" + pad + "<meta charset=koi8-r>", "KOI8-R"},
        // A web server's charset comes after a byte order mark and before
        // anything the page declares; a label no browser knows is passed over.
        {"<meta charset=koi8-r>", "windows-1251", "Windows-1251"},
        {"\xEF\xBB\xBF<p>x", "UTF-8", "iso-8859-2"},
        {"\xFF\xFE<\0p\0", "UTF-16LE", "utf-8"},
        {"<meta charset=koi8-r>", "KOI8-R", "no-such-charset"},
        {"caf\xE9", "UTF-8", "utf8"},
        {"<head><script>s</script><style>p{}</style>" + pad + "<META charset=koi8-r>", "KOI8-R"},
        {"<head><title>" + pad + "<meta charset=koi8-r></title>", "UTF-8"},
        {"<head>" + pad + "</head><meta charset=koi8-r>", "UTF-8"},
        {"<body>" + pad + "<meta charset=koi8-r>", "UTF-8"},
        {"<head><div>" + pad + "<meta charset=koi8-r>", "UTF-8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextDecoder::detect(c.html, c.transport).encoding, c.encoding)
            << c.html.substr(0, 40) << " sent as " << c.transport;
    }
}

// Characters the compact builder leaves to the full parser: the pre-read of
// a mapped file must find them too, or the builder would read them itself.
TEST(TextDecoderFiles, NulsAndNoncharactersReadAlikeMappedOrWhole) {
    for (const char* name : {"nul-in-cell.htm", "noncharacter-in-cell.htm"})
        EXPECT_EQ(readCell(name).first, "UTF-8") << name;
}
