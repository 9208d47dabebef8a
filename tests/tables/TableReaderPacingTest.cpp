// The reader with paced parses (as korvelin-cli join runs it): file #2's
// parse waits for file #1's tree, so the reader must drop that tree before it
// waits for file #2, and the store and lists must come out as without pacing.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "tables/TableReader.h"

using namespace korvelin;

namespace {

// The read as the page-lists see it: both lists, the store, what failed.
struct Host {
    explicit Host(const SourceTables& tables)
        : lists{tables.lists[0], tables.lists[1]}, store(tables.store) {
        for (int side = 1; side <= 2; ++side) {
            if (!tables.failures[side - 1].empty()) {
                failures.push_back(std::to_string(side) + ": " + tables.failures[side - 1]);
            }
        }
    }

    std::vector<int> lists[2];
    const RowStore& store;
    std::vector<std::string> failures;
};

// Big enough that both trees pass the pacing floor.
std::string page(int tables, int rows, const std::string& word) {
    std::string html = "<!DOCTYPE html><body>";
    for (int t = 0; t < tables; ++t) {
        html += "<table>";
        for (int r = 0; r < rows; ++r) {
            html += "<tr><td>" + std::to_string(r) + "</td><td><b>" + word + "</b> &amp; " +
                    std::to_string(t) + "</td><td>" + word + "<br>" + word + "</td></tr>\n";
        }
        html += "</table>";
    }
    return html;
}

void expectSameSide(const RowStore& a, const RowStore& b, int side) {
    const auto x = a.side(side);
    const auto y = b.side(side);
    ASSERT_EQ(x.rows.count(), y.rows.count());
    for (int p = 1; p <= x.rows.count(); ++p) {
        EXPECT_EQ(x.rows.item(p), y.rows.item(p));
        EXPECT_EQ(x.columnCounts.item(p), y.columnCounts.item(p));
    }
    EXPECT_EQ(x.cells.size(), y.cells.size());
    EXPECT_EQ(x.cells.lookup("Table 3_Row 1000_1"), y.cells.lookup("Table 3_Row 1000_1"));
}

}  // namespace

TEST(TableReaderPacing, BothFilesReadAsWithoutPacing) {
    const test::TempDir dir;
    const auto one = dir.write("one.htm", page(5, 15000, "alpha"));
    const auto two = dir.write("two.htm", page(4, 20000, "beta"));

    TableReader pacedReader;
    pacedReader.setParsePacing(0.5);
    // A reader that waited for file #2 while holding file #1's tree would
    // never return; the bound turns that into a failure instead of a hang.
    auto run = std::async(std::launch::async, [&] { return pacedReader.read(one, two); });
    ASSERT_EQ(run.wait_for(std::chrono::minutes(3)), std::future_status::ready);
    const SourceTables pacedTables = run.get();
    const Host paced(pacedTables);
    EXPECT_TRUE(paced.failures.empty()) << paced.failures.front();

    const SourceTables plainTables = TableReader().read(one, two);
    const Host plain(plainTables);
    EXPECT_EQ(paced.lists[0], plain.lists[0]);
    EXPECT_EQ(paced.lists[1], plain.lists[1]);
    EXPECT_EQ(paced.lists[0].size(), 5u);
    expectSameSide(paced.store, plain.store, 1);
    expectSameSide(paced.store, plain.store, 2);
    EXPECT_EQ(paced.store.mDicColumns2.lookup("Table 3_Row 20000_1"), "beta & 2");
}
