// Hostile files through the document and the table walk, in process: each
// loads with the tables a browser would build, or is refused with a message
// that says why, and neither takes long.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "html/HtmlDocument.h"
#include "html/NestingEstimate.h"
#include "platform/Files.h"
#include "support/HostileFiles.h"
#include "support/TestFiles.h"
#include "tables/TableWalk.h"

namespace {

using namespace korvelin;
namespace hostile = korvelin::test::hostile;

// Generous: the measured times are in bench/hostile; this only catches a
// reader that hangs or crawls.
constexpr auto kGenerous = std::chrono::seconds(60);

struct Outcome {
    std::string failure;  // "" when loaded
    long tables = 0;
    long cells = 0;
    bool hasSomeCell = false;
};

Outcome read(const std::string& path, const std::string& someCell, HtmlLimits limits = {}) {
    const HtmlDocument factory(limits);
    auto document = factory.createDocumentFromUrl(path, "");
    EXPECT_TRUE(document->waitUntilComplete(kGenerous)) << path;
    EXPECT_EQ(document->readyState(), "complete");
    Outcome out;
    auto walk = TableWalk::collect(*document);
    if (!walk) {
        out.failure = walk.error();
        return out;
    }
    out.tables = static_cast<long>(walk.value().tables().size());
    out.cells = static_cast<long>(walk.value().cellCount());
    for (const auto& table : walk.value().tables()) {
        const auto cell = walk.value().cellsOf(table);
        for (std::size_t i = 0; i < table.cellCount && !out.hasSomeCell; ++i) {
            out.hasSomeCell = walk.value().text(cell[i]) == someCell;
        }
    }
    return out;
}

class HostileDocument : public ::testing::Test {
protected:
    void check(const hostile::Case& c) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("hostile.htm", c.content);
        const auto start = std::chrono::steady_clock::now();
        const Outcome out = read(path, c.someCell);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
        if (c.refusal.empty()) {
            EXPECT_EQ(out.failure, "");
            EXPECT_EQ(out.tables, c.tables);
            EXPECT_EQ(out.cells, c.cells);
            if (!c.someCell.empty()) EXPECT_TRUE(out.hasSomeCell) << c.someCell;
        } else {
            EXPECT_NE(out.failure.find(c.refusal), std::string::npos) << out.failure;
            // The message names the file.
            EXPECT_NE(out.failure.find(path), std::string::npos) << out.failure;
        }
    }

    test::TempDir dir;
};

}  // namespace

TEST_F(HostileDocument, DeepNestingIsRefusedBeforeTheParserCrawls) {
    for (const auto& c : hostile::deepNesting()) check(c);
}

TEST_F(HostileDocument, HugeOrManyOfOneThing) {
    for (const auto& c : hostile::hugeOrMany()) check(c);
}

TEST_F(HostileDocument, BrokenOrStrangeContent) {
    for (const auto& c : hostile::brokenContent()) check(c);
    check(hostile::loads("2 MB of token soup", hostile::tokenSoup(2u << 20, 7), 0, 0));
}

TEST_F(HostileDocument, FilesThatAreNotHtml) {
    for (const auto& c : hostile::notHtml()) check(c);
}

TEST_F(HostileDocument, NestingTheEstimateCannotSeeEndsAtTheTimeBound) {
    const hostile::Case c = hostile::crawlingParse();
    // A short bound keeps the test quick; the default bound is in bench/hostile.
    HtmlLimits limits;
    limits.maxParseSeconds = 0.5;
    limits.maxParseSecondsPerMB = 0;
    const std::string path = dir.write("crawl.htm", c.content);
    const auto start = std::chrono::steady_clock::now();
    const Outcome out = read(path, "", limits);
    EXPECT_NE(out.failure.find(c.refusal), std::string::npos) << out.failure;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // The same bound passes ordinary markup of the same size.
    const std::string flat =
        "<table>" + hostile::repeat("<tr><td><p>p<li>l<a href=x>a</a><option>o</td></tr>", 50'000) +
        "</table>";
    const Outcome fine = read(dir.write("flat.htm", flat), "", limits);
    EXPECT_EQ(fine.failure, "");
    EXPECT_EQ(fine.tables, 1);
    EXPECT_EQ(fine.cells, 50'000);
}

TEST_F(HostileDocument, FlatMarkupIsNotTakenForDeepNesting) {
    // Each of these closes the one before, as the parser does; none may be
    // refused as nesting too deep.
    for (const std::string piece :
         {"<caption>c", "<tr><td>x<caption>c</caption>", "<ruby><rb>a<rt>b<rp>c</ruby>",
          "<ruby><rtc>a<rt>b<rp>c</ruby>", "<li>a<li>b", "<dt>a<dd>b"}) {
        const std::string text = "<table>" + hostile::repeat(piece, 5'000) + "</table>";
        EXPECT_LT(NestingEstimate::of(text, 1000), 20u) << piece;
        EXPECT_EQ(read(dir.write("flat.htm", text), "").failure, "") << piece;
    }
}

TEST_F(HostileDocument, AttributesAreWeighedNotJustCounted) {
    // Many elements with a few attributes each are ordinary markup.
    std::string many = "<table>";
    for (int i = 0; i < 20'000; ++i) {
        many += "<tr class=r id=r" + std::to_string(i) +
                " data-a=1 data-b=2 data-c=3 style=x><td title=t lang=en>c</td></tr>";
    }
    many += "</table>";
    EXPECT_EQ(NestingEstimate::scan(many, 1000).mostAttributes, 6u);
    EXPECT_EQ(read(dir.write("many.htm", many), "c").cells, 20'000);

    // Thousands spread over a few hundred cells add up to the same crawl as
    // one cell with all of them.
    std::string spread = "<table><tr>";
    for (int cell = 0; cell < 400; ++cell) {
        spread += "<td";
        for (int i = 0; i < 2'000; ++i) spread += " a" + std::to_string(i);
        spread += ">x</td>";
    }
    spread += "</tr></table>";
    const auto scan = NestingEstimate::scan(spread, 1000);
    EXPECT_EQ(scan.mostAttributes, 2'000u);
    EXPECT_GT(scan.attributeWork, HtmlLimits{}.maxAttributeWork);
    EXPECT_NE(read(dir.write("spread.htm", spread), "").failure.find(hostile::kTooManyAttributes),
              std::string::npos);
}

TEST_F(HostileDocument, PathsTheSystemFindsStrange) {
    // Spaces, non-ASCII letters and a line break in the folder and the name.
    const std::string folder = dir.file("a folder \xc3\xa9\xc3\x9f \xe2\x98\x83");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string odd = folder +
                            "/t\xc3\xa4"
                            "ble one\nline two.htm";
    {
        std::FILE* f = std::fopen(odd.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<table><tr><td>odd</td></tr></table>", f);
        std::fclose(f);
    }
    const Outcome out = read(odd, "odd");
    EXPECT_EQ(out.failure, "");
    EXPECT_EQ(out.tables, 1);
    EXPECT_TRUE(out.hasSomeCell);

    // A FIFO without a writer is refused at once, not waited on.
    const std::string fifo = dir.file("fifo.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Outcome piped = read(fifo, "");
    EXPECT_NE(piped.failure.find("Not an ordinary file"), std::string::npos) << piped.failure;

    // Deleted after the existence test, before the load.
    const std::string gone = dir.write("gone.htm", "<table><tr><td>x</td></tr></table>");
    std::remove(gone.c_str());
    const Outcome missing = read(gone, "");
    EXPECT_NE(missing.failure.find("No such file"), std::string::npos) << missing.failure;
}

TEST_F(HostileDocument, AFileThatNeverEndsIsReadOnlyToTheLimit) {
    // A regular file that states no size and reads on for ever (its reads
    // never run dry), as some system files do.
    const std::string endless = "/proc/self/pagemap";
    if (::access(endless.c_str(), R_OK) != 0) GTEST_SKIP() << endless << " is not readable here";
    // A bound of the caller's own, and the bound for files that state no
    // size when the machine's free memory would allow gigabytes.
    HtmlLimits bounded;
    bounded.maxFileBytes = 4u << 20;
    HtmlLimits unsized;
    unsized.freeMemoryBytes = std::uint64_t{64} << 30;
    unsized.maxUnsizedFileBytes = 4u << 20;
    for (const HtmlLimits& limits : {bounded, unsized}) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome out = read(endless, "", limits);
        EXPECT_NE(out.failure.find("too large to read"), std::string::npos) << out.failure;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
    }

    EXPECT_EQ(Files::readAll(dir.write("ten.htm", "0123456789abc"), 10).value(), "0123456789");
}
