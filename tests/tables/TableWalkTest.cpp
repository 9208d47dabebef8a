#include "tables/TableWalk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFiles.h"
#include "tables/BrowserAnswer.h"

using korvelin::CellMap;
using korvelin::HtmlDocument;
using korvelin::HtmlLimits;
using korvelin::RowStore;
using korvelin::TableWalk;
using korvelin::test::BrowserAnswer;

namespace {

// Side 1 of a store filled from `html`, as the reader fills it.
RowStore storeOf(const std::string& html) {
    RowStore store;
    const auto document = HtmlDocument::fromBytes(html);
    auto walk = TableWalk::collect(*document);
    EXPECT_TRUE(walk.ok()) << walk.error();
    if (walk) walk.value().storeInto(store.side(1));
    return store;
}

std::vector<int> tableNumbers(const std::string& html) {
    std::vector<int> numbers;
    const auto document = HtmlDocument::fromBytes(html);
    auto walk = TableWalk::collect(*document);
    for (const auto& t : walk.value().tables()) numbers.push_back(t.number);
    return numbers;
}

}  // namespace

TEST(TableWalkStore, NoTablesOrOnlyRowlessTablesLeaveTheSideEmpty) {
    for (const std::string html :
         {"<p>no tables</p>", "<table></table><table><caption>c</caption></table>"}) {
        const RowStore store = storeOf(html);
        EXPECT_TRUE(store.mColRows1.empty());
        EXPECT_TRUE(store.mColColumnsCount1.empty());
        EXPECT_EQ(store.mDicColumns1.size(), 0u);
    }
}

TEST(TableWalkStore, RowlessTableKeepsItsNumber) {
    const RowStore store =
        storeOf("<table></table><table><tr><td>a</td></tr><tr><td>b</td></tr></table>");
    ASSERT_EQ(store.mColRows1.count(), 1);
    EXPECT_EQ(tableNumbers("<table></table><table><tr><td>a</td></tr></table>"),
              std::vector<int>{2});
    EXPECT_EQ(store.mColRows1.item(1), "Row 1||MySeparator123||Row 2||MySeparator123||");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 2_Row 1_0"), "a");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 2_Row 2_0"), "b");
    EXPECT_FALSE(store.mDicColumns1.contains("Table 1_Row 1_0"));
}

TEST(TableWalkStore, ColumnCountIsTheLastRowsCount) {
    const RowStore store = storeOf(
        "<table><tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>6</td></tr>"
        "<tr><td>7</td><td>8</td></tr></table>");
    EXPECT_EQ(store.mColColumnsCount1.item(1), 2);
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 1_2"), "3");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 2_2"), "6");
    EXPECT_FALSE(store.mDicColumns1.contains("Table 1_Row 3_2"));
    EXPECT_EQ(store.mDicColumns1.size(), 8u);
}

TEST(TableWalkStore, HeaderOnlyRowsHaveLabelsButNoKeys) {
    const RowStore store =
        storeOf("<table><tr><th>h</th></tr><tr><td>a</td></tr><tr><th>x</th></tr></table>");
    EXPECT_EQ(store.mColRows1.item(1), RowStore::rowListText(3));
    EXPECT_EQ(store.mColColumnsCount1.item(1), 0);
    EXPECT_EQ(store.mDicColumns1.size(), 1u);
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 2_0"), "a");
}

TEST(TableWalkStore, NestedTableRowsAndCellsCountInTheOuterTable) {
    // A table nested in the second cell of the first row.
    const RowStore store = storeOf(
        "<table><tr><td>a</td><td>b<table><tr><td>n1</td><td>n2</td></tr><tr><td>n3</td></tr></"
        "table></td>"
        "<td>c</td></tr><tr><td>z</td></tr></table>");
    ASSERT_EQ(store.mColRows1.count(), 2);
    // Outer rows: its own row 1, the two nested rows, then its row 2.
    EXPECT_EQ(store.mColRows1.item(1), RowStore::rowListText(4));
    const CellMap& cells = store.mDicColumns1;
    EXPECT_EQ(cells.lookup("Table 1_Row 1_0"), "a");
    EXPECT_EQ(cells.lookup("Table 1_Row 1_1"), "b\nn1\tn2\nn3");
    EXPECT_EQ(cells.lookup("Table 1_Row 1_2"), "n1");  // nested cells follow the cell holding them
    EXPECT_EQ(cells.lookup("Table 1_Row 1_3"), "n2");
    EXPECT_EQ(cells.lookup("Table 1_Row 1_4"), "n3");
    EXPECT_EQ(cells.lookup("Table 1_Row 1_5"), "c");
    EXPECT_EQ(cells.lookup("Table 1_Row 2_0"), "n1");
    EXPECT_EQ(cells.lookup("Table 1_Row 2_1"), "n2");
    EXPECT_EQ(cells.lookup("Table 1_Row 3_0"), "n3");
    EXPECT_EQ(cells.lookup("Table 1_Row 4_0"), "z");
    EXPECT_EQ(store.mColColumnsCount1.item(1), 1);
    // The nested table is stored again under its own number.
    EXPECT_EQ(store.mColRows1.item(2), RowStore::rowListText(2));
    EXPECT_EQ(cells.lookup("Table 2_Row 1_1"), "n2");
    EXPECT_EQ(cells.lookup("Table 2_Row 2_0"), "n3");
    EXPECT_EQ(store.mColColumnsCount1.item(2), 1);
    EXPECT_EQ(cells.size(), 6u + 2u + 1u + 1u + 3u);
}

TEST(TableWalkStore, EmptyCellsAreStoredAsEmptyTexts) {
    const RowStore store = storeOf("<table><tr><td></td><td> </td></tr></table>");
    EXPECT_TRUE(store.mDicColumns1.contains("Table 1_Row 1_0"));
    EXPECT_TRUE(store.mDicColumns1.contains("Table 1_Row 1_1"));
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 1_1"), "");
}

TEST(TableWalkLimits, NestedTableExpansionIsRefusedWithAClearMessage) {
    std::string html;
    for (int i = 0; i < 200; ++i) html += "<table><tr><td>x";
    HtmlLimits limits;
    limits.maxCells = 100000;  // 200 levels make about 1.3 million cells
    const auto document = HtmlDocument::fromBytes(html, limits);
    ASSERT_EQ(document->failure(), "");
    auto walk = TableWalk::collect(*document);
    ASSERT_FALSE(walk.ok());
    EXPECT_NE(walk.error().find("more than 100000 cells"), std::string::npos) << walk.error();
}

TEST(TableWalkLimits, CellTextHasABudget) {
    std::string html = "<table><tr><td>";
    html += std::string(5000, 'x');
    html += "</td></tr></table>";
    HtmlLimits limits;
    limits.maxCellTextBytes = 4000;
    auto walk = TableWalk::collect(*HtmlDocument::fromBytes(html, limits));
    ASSERT_FALSE(walk.ok());
    EXPECT_NE(walk.error().find("text"), std::string::npos) << walk.error();
}

TEST(TableWalk, FailedDocumentGivesItsCause) {
    const HtmlDocument factory;
    const auto document = factory.createDocumentFromUrl("/no/such/file.htm", "");
    document->waitUntilComplete(std::chrono::seconds(30));
    auto walk = TableWalk::collect(*document);
    ASSERT_FALSE(walk.ok());
    EXPECT_NE(walk.error().find("/no/such/file.htm"), std::string::npos);
}

// Documents checked against Chromium: every table with rows, each row's cell
// count and each cell's text must be what the browser built, whether the
// compact builder reads a document or leaves it to the full parser, and with
// the full parser alone.
TEST(TableWalkBrowser, MatchesTheBrowserOnMalformedAndRealWorldPages) {
    for (const bool compactBuilder : {true, false}) {
        SCOPED_TRACE(compactBuilder ? "compact builder first" : "full parser alone");
        int files = 0;
        int compact = 0;
        for (const char* folder : {"malformed", "pages"}) {
            const std::filesystem::path dir =
                std::filesystem::path(KORVELIN_TEST_DATA) / "html" / folder;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                if (entry.path().extension() != ".htm") continue;
                ++files;
                const std::string name = entry.path().filename().string();
                auto expected = BrowserAnswer::parse(korvelin::test::readFile(
                    std::filesystem::path(entry.path()).replace_extension(".json")));
                HtmlLimits limits;
                limits.compactBuilder = compactBuilder;
                const auto document =
                    HtmlDocument::fromBytes(korvelin::test::readFile(entry.path()), limits);
                if (document->compact()) ++compact;
                auto walk = TableWalk::collect(*document);
                ASSERT_TRUE(walk.ok()) << name << ": " << walk.error();
                const auto& stored = walk.value().tables();
                std::size_t s = 0;
                for (std::size_t t = 0; t < expected.size(); ++t) {
                    if (expected[t].empty()) continue;
                    ASSERT_LT(s, stored.size()) << name << ": table " << t + 1 << " missing";
                    const auto& table = stored[s++];
                    ASSERT_EQ(table.number, static_cast<int>(t) + 1) << name;
                    ASSERT_EQ(table.rows, static_cast<int>(expected[t].size()))
                        << name << " table " << t + 1;
                    EXPECT_EQ(table.columns, static_cast<int>(expected[t].back().size())) << name;
                    const auto* cell = walk.value().cellsOf(table);
                    const auto* end = cell + table.cellCount;
                    for (std::size_t m = 0; m < expected[t].size(); ++m) {
                        for (const std::string& text : expected[t][m]) {
                            ASSERT_NE(cell, end) << name << " table " << t + 1 << " row " << m + 1;
                            EXPECT_EQ(cell->row, m + 1) << name << " table " << t + 1;
                            EXPECT_EQ(walk.value().text(*cell), text)
                                << name << " table " << t + 1 << " row " << m + 1;
                            ++cell;
                        }
                    }
                    EXPECT_EQ(cell, end)
                        << name << " table " << t + 1 << ": cells beyond the browser's";
                }
                EXPECT_EQ(s, stored.size()) << name << ": tables beyond the browser's";
            }
        }
        EXPECT_GE(files, 30);
        // Both readers must have had documents to answer for.
        if (compactBuilder) {
            EXPECT_GE(compact, 5);
            EXPECT_LT(compact, files);
        } else {
            EXPECT_EQ(compact, 0);
        }
    }
}
