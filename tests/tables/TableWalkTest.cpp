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
    if (walk) walk.value().moveInto(store.side(1));
    return store;
}

std::vector<int> tableNumbers(const std::string& html) {
    std::vector<int> numbers;
    const auto document = HtmlDocument::fromBytes(html);
    auto walk = TableWalk::collect(*document);
    for (const auto& t : walk.value().tables()) numbers.push_back(t.number);
    return numbers;
}

// Each stored table as a grid: every row's texts in position order.
using Grid = std::vector<std::vector<std::string>>;

std::vector<Grid> gridsOf(const TableWalk& walk) {
    std::vector<Grid> grids;
    for (const auto& table : walk.tables()) {
        Grid grid(static_cast<std::size_t>(table.rows));
        const auto cells = walk.cellsOf(table);
        const auto* cell = cells.data();
        for (std::size_t i = 0; i < table.cellCount; ++i, ++cell) {
            grid.at(cell->row - 1).emplace_back(walk.text(*cell));
        }
        // A row is listed as wide as its table; what it does not store reads
        // as empty.
        for (auto& row : grid) row.resize(static_cast<std::size_t>(table.columns));
        grids.push_back(grid);
    }
    return grids;
}

}  // namespace

// How a row's td and th cells are laid out on a table's columns. The grids
// of the cases without nesting are where Chromium lays the cells out.
TEST(TableWalkGrid, CellsFillThePositionsTheySpan) {
    const Grid wide(1, std::vector<std::string>(1000, "w"));
    struct Case {
        const char* name;
        std::string html;
        std::vector<Grid> tables;
        std::vector<int> headerTables;  // numbers of the tables with a header row
    };
    const std::vector<Case> cases = {
        {"a th row is a row of cells and a header row",
         "<table><tr><th>A<th>B<tr><td>1<td>2</table>",
         {{{"A", "B"}, {"1", "2"}}},
         {1}},
        {"a first row mixing th and td is no header row",
         "<table><tr><th>A<td>B<tr><td>1<td>2</table><table><tr><td>x<tr><th>y</table>",
         {{{"A", "B"}, {"1", "2"}}, {{"x"}, {"y"}}},
         {}},
        // A browser runs scripts, so noscript content is raw text there: the
        // end tags inside close nothing.
        {"noscript content is no markup",
         "<table><tr><td>a<noscript></td><td>inside</noscript>b</td><td>c</td></tr>"
         "<tr><td>x<noscript><b>&amp; bold</b></noscript>y</td>"
         "<td><noscript></table></noscript>still here</td></tr></table>"
         "<noscript><table><tr><td>not a table</td></tr></table></noscript>",
         {{{"ab", "c"}, {"xy", "still here"}}},
         {}},
        // Blocks of the current standard close an open paragraph.
        {"dialog and search close an open paragraph",
         "<table><tr><td><p>p1<dialog open>dl</dialog>after<td><p>p2<search>se</search>after"
         "</table>",
         {{{"p1\n\ndl\nafter", "p2\n\nse\nafter"}}},
         {}},
        {"the widest row sets the width, not the last",
         "<table><tr><td>a<td>b<td>c<tr><td colspan=2>Total</table>",
         {{{"a", "b", "c"}, {"Total", "Total", ""}}},
         {}},
        {"rowspan reaches the next rows of its group",
         "<table><tr><td rowspan=2>a<td>b<tr><td>c<tr><td>d</table>",
         {{{"a", "b"}, {"a", "c"}, {"d", ""}}},
         {}},
        {"rowspan=0 reaches the end of the group",
         "<table><tr><td rowspan=0>a<td>b<tr><td>c<tr><td>d</table>",
         {{{"a", "b"}, {"a", "c"}, {"a", "d"}}},
         {}},
        {"a cell goes after a span from above; a gap is an empty text",
         "<table><tr><td>a<td rowspan=2>b<td>c<td rowspan=2>e<tr><td>d</table>",
         {{{"a", "b", "c", "e"}, {"d", "b", "", "e"}}},
         {}},
        {"rowspan stops at the row group's end",
         "<table><thead><tr><th rowspan=3>h<th>x</thead><tbody><tr><td>b<td>c</table>",
         {{{"h", "x"}, {"b", "c"}}},
         {1}},
        {"spans are read and clamped as browsers do",
         "<table><tr><td colspan=' 2x'>a<td colspan=0>b<td colspan=-1>c<td colspan='+2'>d"
         "<td rowspan='-0'>e<td rowspan=99999999999>f<td colspan='\xC2\xA0"
         "3'>g"
         "<tr><td>1<td>2</table>",
         {{{"a", "a", "b", "c", "d", "d", "e", "f", "g"},
           {"1", "2", "", "", "", "", "e", "f", ""}}},
         {}},
        {"spans are read among a cell's other attributes",
         "<table><tr><td class=a colspan=2 rowspan=2 id=b>a<th align=left>b<tr><td>c</table>",
         {{{"a", "a", "b"}, {"a", "a", "c"}}},
         {}},
        {"colspan is clamped at 1000", "<table><tr><td colspan=99999999999>w</table>", {wide}, {}},
        // Its spans are its own listing's: in the table around it, its rows
        // hold one position a cell (a month's heading over seven days).
        {"a nested table's cells take one position each and share no spans",
         "<table><tr><td rowspan=2>a<td>b<table><tr><td colspan=2>n1<td>n2</tr>"
         "<tr><td rowspan=3>n3</table></td><tr><td>z</table>",
         {{{"a", "b\nn1\tn2\nn3", "n1", "n2", "n3"},
           {"n1", "n2", "", "", ""},
           {"n3", "", "", "", ""},
           {"a", "z", "", "", ""}},
          {{"n1", "n1", "n2"}, {"n3", "", ""}}},
         {}},
        // A cell's text is made as it closes; attributes a late body tag
        // gives the page change it still.
        {"a late body start tag hides what came before it",
         "<!DOCTYPE html><table><tr><td>a  b<br>c</table><body hidden>",
         {{{"a  bc"}}},
         {}},
        {"a late body start tag styles what came before it",
         "<!DOCTYPE html><table><tr><td>a  b<td>c<body style='white-space:pre'>d</table>",
         {{{"a  b", "cd"}}},
         {}},
        {"a table in a caption and a form left open in a cell",
         "<table><caption><table><tr><td>x<td> y</table></caption><tr><td><form>f<td>z</table>"
         "<form>g</form><table><tr><td>h</table>",
         {{{"x", "y"}, {"f", "z"}}, {{"x", "y"}}, {{"h"}}},
         {}},
        {"a nested rowspan runs on in its own listing only",
         "<table><tr><td><table><tr><td rowspan=2>R</td><td>a</td></tr><tr><td>b</td></tr>"
         "</table></td></tr><tr><td>next</td><td>n2</td></tr></table>",
         {{{"R\ta\nb", "R", "a", "b"},
           {"R", "a", "", ""},
           {"b", "", "", ""},
           {"next", "n2", "", ""}},
          {{"R", "a"}, {"R", "b"}}},
         {}},
        // Most cells are read straight into their text; these are the edges
        // of what can be.
        {"cells of text, inline elements, a block alone and what closes them",
         "<table><tr><th>a <b>b</b><!-- c --> c</td>d</th><td style='color:red'>e"
         "<span style='display:block'>f</span><td><div> g <i>h</i> </div> <td> <p>i</p>j"
         "<td>k<br><div>l</div></tr><tr><td>m</b>n<td style='text-transform:uppercase'>q</table>",
         {{{"a b cd", "e\nf", "g h", "i\n\nj", "k\n\nl"}, {"mn", "Q", "", "", ""}}},
         {}},
    };
    // The same walk from a tree that keeps every cell's contents, and from
    // tables streamed as they are read.
    HtmlLimits whole;
    whole.foldCells = false;
    HtmlLimits streamed;
    TableWalk::streamTables(streamed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto walk = TableWalk::collect(*HtmlDocument::fromBytes(c.html));
        ASSERT_TRUE(walk.ok()) << walk.error();
        EXPECT_EQ(gridsOf(walk.value()), c.tables);
        for (const HtmlLimits& limits : {whole, streamed}) {
            auto other = TableWalk::collect(*HtmlDocument::fromBytes(c.html, limits));
            ASSERT_TRUE(other.ok()) << other.error();
            EXPECT_EQ(gridsOf(other.value()), c.tables);
            ASSERT_EQ(other.value().tables().size(), walk.value().tables().size());
            for (std::size_t t = 0; t < walk.value().tables().size(); ++t) {
                EXPECT_EQ(walk.value().tables()[t].label, other.value().tables()[t].label);
                EXPECT_EQ(walk.value().tables()[t].headerRows,
                          other.value().tables()[t].headerRows);
            }
        }
        std::vector<int> headers;
        const auto& stored = walk.value().tables();
        for (std::size_t t = 0; t < stored.size() && t < c.tables.size(); ++t) {
            if (stored[t].headerRows > 0) headers.push_back(stored[t].number);
            EXPECT_EQ(stored[t].columns, static_cast<int>(c.tables[t].front().size()));
        }
        EXPECT_EQ(headers, c.headerTables);
    }
}

// Rows are handed on as they close; a text is read again into a whole tree
// only when something read later could change what was handed on.
TEST(TableWalkStream, ReadsAgainWholeOnlyWhenWhatWasHandedOnCouldChange) {
    struct Case {
        const char* html;
        const char* readWhole;  // "" when the tables were streamed
    };
    const Case cases[] = {
        {"<table><tr><td>a<td>b</table><table><tr><td>c</table>", ""},
        {"<table><tr><td><b>a<i>b", ""},  // the end inside formatting in a cell
        {"<div hidden><table><tr><td>a</table></div><p>after", ""},
        {"<table><tr><td>a</table><body bgcolor=white>", ""},
        {"<table><tr><td>a</table><body class=x style=''>",
         "a late <html> or <body> that hides or styles"},
        {"<table><tr><td>a<body class=x></table>", "a second <html> or <body> in a table"},
        {"<table><tr><td>a</td>stray<td>b</table>", "content moved in front of a table"},
        // Text after cells read straight into their texts is no tag, even
        // where it reads like one.
        {"<table><tr><td>a</td>xy =1<td>b</table>", "content moved in front of a table"},
    };
    HtmlLimits streamed;
    TableWalk::streamTables(streamed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        const auto document = HtmlDocument::fromBytes(c.html, streamed);
        EXPECT_EQ(document->readWhole(), c.readWhole);
        EXPECT_EQ(document->tableStream() != nullptr, std::string(c.readWhole).empty());
    }
}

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
    EXPECT_EQ(store.mColRows1.item(1).text(), "Row 1||MySeparator123||Row 2||MySeparator123||");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 2_Row 1_0"), "a");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 2_Row 2_0"), "b");
    EXPECT_FALSE(store.mDicColumns1.contains("Table 1_Row 1_0"));
}

TEST(TableWalkStore, ColumnCountIsTheWidestRowsCount) {
    const RowStore store = storeOf(
        "<table><tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>6</td></tr>"
        "<tr><td>7</td><td>8</td></tr></table>");
    EXPECT_EQ(store.mColColumnsCount1.item(1), 3);
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 1_2"), "3");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 2_2"), "6");
    // The short last row reads as empty past its last cell, without a key of
    // its own: one wide row must not multiply every other row's memory.
    EXPECT_FALSE(store.mDicColumns1.contains("Table 1_Row 3_2"));
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 3_2"), "");
    EXPECT_EQ(store.mDicColumns1.size(), 8u);
}

TEST(TableWalkStore, HeaderCellsAreCells) {
    const RowStore store =
        storeOf("<table><tr><th>h</th></tr><tr><td>a</td></tr><tr><th>x</th></tr></table>");
    EXPECT_EQ(store.mColRows1.item(1), RowStore::rowListText(3));
    EXPECT_EQ(store.mColColumnsCount1.item(1), 1);
    EXPECT_EQ(store.mDicColumns1.size(), 3u);
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 1_0"), "h");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 2_0"), "a");
    EXPECT_EQ(store.mDicColumns1.lookup("Table 1_Row 3_0"), "x");
    EXPECT_EQ(store.mDicColumns1.headerRows(1), 1);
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
    // As wide as its first row; the other rows read as "" past their cells.
    EXPECT_EQ(store.mColColumnsCount1.item(1), 6);
    EXPECT_EQ(cells.lookup("Table 1_Row 4_5"), "");
    // The nested table is stored again under its own number.
    EXPECT_EQ(store.mColRows1.item(2), RowStore::rowListText(2));
    EXPECT_EQ(cells.lookup("Table 2_Row 1_1"), "n2");
    EXPECT_EQ(cells.lookup("Table 2_Row 2_0"), "n3");
    EXPECT_EQ(store.mColColumnsCount1.item(2), 2);
    EXPECT_EQ(cells.size(), (6u + 2u + 1u + 1u) + (2u + 1u));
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

// Spans make a small file ask for many positions by reaching down many rows.
// (A wide row alone stores nothing for the other rows; the listing bounds
// what a chosen table may unfold to.)
TEST(TableWalkLimits, SpannedPositionsCountTowardsTheCellLimit) {
    std::string rows;
    for (int i = 0; i < 200; ++i) rows += "<tr>";
    const std::string kCell = "<td colspan=1000 rowspan=65534>x";
    for (const std::string& html : {"<table><tr>" + kCell + kCell + kCell + rows + "</table>"}) {
        HtmlLimits limits;
        limits.maxCells = 100000;
        auto walk = TableWalk::collect(*HtmlDocument::fromBytes(html, limits));
        ASSERT_FALSE(walk.ok());
        EXPECT_NE(walk.error().find("more than 100000 cells"), std::string::npos) << walk.error();
    }
}

TEST(TableWalkLimits, ALargeFileStoresPastTheCellLimitAsFarAsMemoryHolds) {
    // 1,000 plain cells: a table as large as its file, no nesting or spans.
    std::string html = "<table><tr>";
    for (int i = 0; i < 1000; ++i) html += "<td>x";
    html += "</table>";
    HtmlLimits limits;
    limits.maxCells = 100;
    limits.freeMemoryBytes = HtmlLimits::kWalkBytesPerCell * 1000;
    EXPECT_TRUE(TableWalk::collect(*HtmlDocument::fromBytes(html, limits)).ok());
    limits.freeMemoryBytes = HtmlLimits::kWalkBytesPerCell * 999;
    auto walk = TableWalk::collect(*HtmlDocument::fromBytes(html, limits));
    ASSERT_FALSE(walk.ok());
    EXPECT_NE(walk.error().find("more than 999 cells"), std::string::npos) << walk.error();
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
                // The reader streams what the compact builder reads.
                if (compactBuilder) TableWalk::streamTables(limits);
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
                    const auto cells = walk.value().cellsOf(table);
                    const auto* cell = cells.data();
                    const auto* end = cell + table.cellCount;
                    for (std::size_t m = 0; m < expected[t].size(); ++m) {
                        for (const std::string& text : expected[t][m]) {
                            // Past a row's last cell the positions are not
                            // stored; they read as empty texts.
                            if (cell == end || cell->row != m + 1) {
                                EXPECT_EQ(text, "")
                                    << name << " table " << t + 1 << " row " << m + 1;
                                continue;
                            }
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

namespace korvelin {
namespace {

// Which rows head a table: the counts the reader stores, table by table.
TEST(TableWalkHeaderRows, ALeadingTheadOrAFirstRowOfThCellsOnly) {
    struct Case {
        const char* name;
        std::string html;
        std::vector<int> headerRows;  // by stored table, in order
    };
    const std::vector<Case> cases = {
        {"th cells only", "<table><tr><th>a<th>b<tr><td>1<td>2</table>", {1}},
        {"td cells are data", "<table><tr><td>a<td>b<tr><td>1<td>2</table>", {0}},
        {"th and td mixed", "<table><tr><th>a<td>b<tr><td>1<td>2</table>", {0}},
        {"a th row further down", "<table><tr><td>1<tr><th>h</table>", {0}},
        {"every row of a thead, td cells too",
         "<table><thead><tr><th colspan=2>Q1<tr><td>Jan<td>Feb</thead><tr><td>1<td>2</table>",
         {2}},
        {"a thead after a body row",
         "<table><tr><td>1<td>2</tr><thead><tr><th>a<th>b</thead></table>",
         {0}},
        {"an empty thead leaves it to the first row",
         "<table><thead></thead><tr><th>a<tr><td>1</table>",
         {1}},
        {"only the first thead",
         "<table><thead><tr><th>a</thead><thead><tr><th>b</thead><tr><td>1</table>",
         {1}},
        {"a nested table's th row heads it, not the outer table",
         "<table><tr><td>x<table><tr><th>n<tr><td>m</table></table>",
         {0, 1}},
        {"a nested table inside the head ends the outer table's header rows",
         "<table><thead><tr><th>a<table><tr><td>n</table><tr><th>b</thead>"
         "<tr><td>1</table>",
         {1, 0}},
        {"a nested table's row first in the outer table",
         "<table><caption><table><tr><th>n</table></caption><tr><th>h<tr><td>d</table>",
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto walk = TableWalk::collect(*HtmlDocument::fromBytes(c.html));
        ASSERT_TRUE(walk.ok()) << walk.error();
        std::vector<int> counts;
        for (const auto& table : walk.value().tables()) counts.push_back(table.headerRows);
        EXPECT_EQ(counts, c.headerRows);
        // The store keeps the count beside the cells, which stay as they are.
        const RowStore store = storeOf(c.html);
        for (std::size_t t = 0; t < counts.size(); ++t) {
            EXPECT_EQ(store.mDicColumns1.headerRows(walk.value().tables()[t].number), counts[t]);
        }
    }
}

}  // namespace
// A table list says what each table is: its own first caption, else its id,
// and its size. Captions of nested tables name only their own tables.
TEST(TableWalk, TablesAreListedWithTheirCaptionOrIdAndSize) {
    const std::string html =
        "<table id=staff><caption> Where\n everyone   <b>works</b> </caption>"
        "<tr><td>a<td>b<table id=inner><tr><td>n</table></table>"
        "<table id='orders'><tr><td>1</table>"
        "<table><caption></caption><tr><td>x</table>"
        "<table><tr><td><table><caption>only mine</caption><tr><td>y</table></table>"
        "<table><caption>" +
        std::string(70, 'c') + "</caption><tr><td>z<tr><td>z</table>";
    auto walk = TableWalk::collect(*HtmlDocument::fromBytes(html));
    ASSERT_TRUE(walk.ok()) << walk.error();
    std::vector<std::string> entries;
    for (const auto& table : walk.value().tables())
        entries.push_back(
            RowStore::tableListEntry(table.number, table.label, table.rows, table.columns));
    const std::string x = " \u00D7 ";
    EXPECT_EQ(entries,
              (std::vector<std::string>{
                  "Table 1 \u00B7 Where everyone works (2 rows" + x + "3 columns)",
                  "Table 2 \u00B7 inner (1 row" + x + "1 column)",
                  "Table 3 \u00B7 orders (1 row" + x + "1 column)",
                  "Table 4 (1 row" + x + "1 column)", "Table 5 (2 rows" + x + "2 columns)",
                  "Table 6 \u00B7 only mine (1 row" + x + "1 column)",
                  "Table 7 \u00B7 " + std::string(60, 'c') + "\u2026 (2 rows" + x + "1 column)"}));
}

}  // namespace korvelin
