// The parse tree's memory: size classes and slabs, reuse, budget and cancel;
// and the pacing of two trees built at once through documents.
#include "html/GumboArena.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "html/HtmlDocument.h"
#include "support/TestFiles.h"
#include "tables/TableWalk.h"

using namespace korvelin;
using namespace std::chrono_literals;

namespace {

// Allocates blocks of `size` until the arena abandons; returns how many it
// got, or -1 if `most` came without abandoning. Only trivial locals here,
// as around the parser.
long allocateUntilAbandoned(GumboArena& arena, std::size_t size, long most) {
    volatile long count = 0;
    if (setjmp(arena.landing()) != 0) return count;
    arena.arm();
    while (count < most) {
        GumboArena::allocate(&arena, size);
        count = count + 1;
    }
    arena.disarm();
    return -1;
}

std::string rows(int count, const char* cell) {
    std::string html = "<table>";
    for (int i = 0; i < count; ++i) {
        html += "<tr><td>";
        html += std::to_string(i);
        html += "</td><td>";
        html += cell;
        html += "</td></tr>\n";
    }
    return html + "</table>";
}

}  // namespace

TEST(GumboArena, BlocksOfEverySizeKeepTheirBytesAndAreReused) {
    GumboArena arena(std::size_t{1} << 30);
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (std::size_t size = 1; size <= 1100; ++size) blocks.push_back({nullptr, size});
    for (std::size_t size : {4096u, 70000u, 300000u}) blocks.push_back({nullptr, size});
    for (auto& [block, size] : blocks) {
        block = static_cast<unsigned char*>(GumboArena::allocate(&arena, size));
        ASSERT_NE(block, nullptr);
        // Pointers need 8 bytes; everything past 8 bytes gets 16.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (size <= 8 ? 8 : 16), 0u) << size;
        std::memset(block, static_cast<int>(size & 0xFF), size);
    }
    for (const auto& [block, size] : blocks) {
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_EQ(block[i], size & 0xFF) << "block of " << size << " overwritten at " << i;
        }
    }
    EXPECT_GT(arena.live(), 0u);
    const std::size_t reserved = arena.reserved();
    for (const auto& [block, size] : blocks) GumboArena::deallocate(&arena, block);
    EXPECT_EQ(arena.live(), 0u);
    // The same blocks again come from the free lists, not from the system.
    for (const auto& [block, size] : blocks) {
        if (size <= 1024) GumboArena::allocate(&arena, size);
    }
    EXPECT_LE(arena.reserved(), reserved);
    arena.releaseAll();
    EXPECT_EQ(arena.reserved(), 0u);
    EXPECT_EQ(arena.live(), 0u);
    // An arena released whole serves again.
    EXPECT_NE(GumboArena::allocate(&arena, 24), nullptr);
}

TEST(GumboArena, SmallBlocksCostTheirClassNotAPage) {
    GumboArena arena(std::size_t{1} << 30);
    for (int i = 0; i < 100000; ++i) GumboArena::allocate(&arena, 8);
    EXPECT_EQ(arena.live(), 800000u);                   // 8-byte blocks, no header each
    EXPECT_LE(arena.reserved(), std::size_t{2} << 20);  // one slab
}

TEST(GumboArena, BudgetAndCancelAbandonTheArmedParse) {
    GumboArena small(std::size_t{8} << 20);
    EXPECT_GT(allocateUntilAbandoned(small, 128, 10'000'000), 0);
    EXPECT_TRUE(small.overBudget());
    EXPECT_LE(small.reserved(), std::size_t{8} << 20);

    GumboArena large(std::size_t{1} << 30);
    EXPECT_EQ(allocateUntilAbandoned(large, 300000, 2), -1);  // large blocks stay within budget
    large.cancel();
    EXPECT_GE(allocateUntilAbandoned(large, 64, 10'000), 0);
    EXPECT_TRUE(large.cancelled());
    EXPECT_FALSE(large.overBudget());
}

// Two documents from a paced factory: the second waits for the first to be
// dropped, is then parsed exactly as without pacing, and its wait does not
// count against the parse's time allowance.
TEST(PacedDocuments, TheSecondWaitsForTheFirstAndParsesAsUnpaced) {
    const test::TempDir dir;
    const auto small = dir.write("small.htm", rows(200, "a <b>bold</b> cell &amp; more"));
    const auto large = dir.write("large.htm", rows(20000, "x&nbsp;<i>y</i><br>z"));

    HtmlLimits limits;
    limits.maxParseSeconds = 2.0;  // processor time; the wait below is longer
    limits.maxParseSecondsPerMB = 0.0;
    limits.compactBuilder = false;  // pacing holds back the full parser
    HtmlDocument factory(limits);
    factory.paceDocuments(0.5, 0);
    auto first = factory.createDocumentFromUrl(small, "");
    auto second = factory.createDocumentFromUrl(large, "");
    ASSERT_TRUE(first->waitUntilComplete(60s));
    EXPECT_EQ(first->failure(), "");
    EXPECT_FALSE(second->waitUntilComplete(2500ms)) << "the second tree outgrew its share";

    auto walked = TableWalk::collect(*first);
    ASSERT_TRUE(walked.ok());
    EXPECT_EQ(walked.value().cellCount(), 400u);
    first.reset();
    ASSERT_TRUE(second->waitUntilComplete(120s));
    EXPECT_EQ(second->failure(), "");

    const HtmlDocument plainFactory;
    auto plain = plainFactory.createDocumentFromUrl(large, "");
    ASSERT_TRUE(plain->waitUntilComplete(120s));
    auto paced = TableWalk::collect(*second);
    auto unpaced = TableWalk::collect(*plain);
    ASSERT_TRUE(paced.ok());
    ASSERT_TRUE(unpaced.ok());
    ASSERT_EQ(paced.value().cellCount(), 40000u);
    ASSERT_EQ(paced.value().tables().size(), unpaced.value().tables().size());
    const auto& t1 = paced.value().tables().front();
    const auto& t2 = unpaced.value().tables().front();
    ASSERT_EQ(t1.cellCount, t2.cellCount);
    for (std::size_t i = 0; i < t1.cellCount; ++i) {
        ASSERT_EQ(paced.value().text(paced.value().cellsOf(t1)[i]),
                  unpaced.value().text(unpaced.value().cellsOf(t2)[i]));
    }
}

TEST(PacedDocuments, DroppingAWaitingSecondDocumentDoesNotHang) {
    const test::TempDir dir;
    const auto small = dir.write("small.htm", rows(10, "a"));
    const auto large = dir.write("large.htm", rows(20000, "b"));
    HtmlLimits limits;
    limits.compactBuilder = false;
    HtmlDocument factory(limits);
    factory.paceDocuments(0.5, 0);
    auto first = factory.createDocumentFromUrl(small, "");
    auto second = factory.createDocumentFromUrl(large, "");
    ASSERT_TRUE(first->waitUntilComplete(60s));
    EXPECT_FALSE(second->waitUntilComplete(300ms));
    second.reset();  // cancels its waiting parse; returning at all is the test
    EXPECT_EQ(first->failure(), "");
}

// A first document the compact builder read holds a tree too small to make a
// second one wait, even when the second needs the full parser.
TEST(PacedDocuments, ACompactFirstDocumentHoldsNoSecondBack) {
    const test::TempDir dir;
    const auto small = dir.write("small.htm", rows(10, "a"));
    // Misnested formatting elements: only the full parser repairs them.
    const auto large = dir.write("large.htm", "<svg><div>x</div></svg>" + rows(20000, "b"));
    HtmlDocument factory;
    factory.paceDocuments(0.5, 0);
    auto first = factory.createDocumentFromUrl(small, "");
    auto second = factory.createDocumentFromUrl(large, "");
    ASSERT_TRUE(first->waitUntilComplete(60s));
    EXPECT_TRUE(first->compact());
    ASSERT_TRUE(second->waitUntilComplete(60s)) << "the second waited for the first";
    EXPECT_FALSE(second->compact());
    EXPECT_EQ(second->failure(), "");
    EXPECT_EQ(second->getElementsByTagName("td").length(), 40000);
}
