// Bytes of an HTML file → encoding detection → parse → table walk → row store.
//
// Whatever the bytes, nothing may crash, hang or run away with memory (the
// runs use -timeout and -rss_limit_mb for those). Beyond that:
//   - the decoded text and every stored cell text are well-formed UTF-8;
//   - the document reports the encoding that detection picks;
//   - each stored table has a number above the last one's, a row list text
//     "Row 1||MySeparator123||…" for its rows, and a column count that is its
//     widest row's (shorter rows read as empty past their last cell);
//   - each row's cell keys run 0 … n − 1 without a gap, and the keys of all
//     rows make up the whole cell map;
//   - on documents small enough, the one-pass walk gives what the
//     step-by-step walk through getElementsByTagName gives: tables and rows,
//     and a row's td and th cells in document order, each at its own position
//     when the file has no colspan or rowspan, else at least one position each.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "Utf8.h"
#include "html/HtmlDocument.h"
#include "html/TextDecoder.h"
#include "tables/RowStore.h"
#include "tables/TableWalk.h"

using korvelin::fuzz::check;

namespace {

// Small enough that a nested-table blow-up is refused quickly rather than
// spending the run on it; the refusal path is then exercised too.
korvelin::HtmlLimits fuzzLimits() {
    korvelin::HtmlLimits limits;
    limits.maxCells = 200'000;
    limits.maxCellTextBytes = std::size_t{64} << 20;
    limits.maxTreeBytes = std::size_t{512} << 20;
    return limits;
}

// The step-by-step walk is quadratic in the nesting; it runs below this.
constexpr std::size_t kCompareCells = 1500;
constexpr int kCompareTables = 200;

std::string key(int table, int row, int cell) {
    return "Table " + std::to_string(table) + "_Row " + std::to_string(row) + "_" +
           std::to_string(cell);
}

// Each row list text is "Row 1||MySeparator123||" … "Row R||MySeparator123||".
void checkRowLists(const korvelin::RowStore& store) {
    const auto side = store.side(1);
    check(side.rows.count() == side.columnCounts.count(),
          "row lists and column counts differ in length");
    for (const korvelin::RowList& list : side.rows) {
        const std::string labels = list.text();
        int rows = 0;
        std::string expected;
        while (expected.size() < labels.size()) {
            ++rows;
            expected += "Row " + std::to_string(rows) + "||MySeparator123||";
        }
        check(rows > 0 && expected == labels && list.rows() == rows,
              "row list text is not Row 1…Row R with separators");
    }
}

// `walkCells`: the cells the walk held before it handed them to the store.
void checkWalk(const korvelin::TableWalk& walk, const korvelin::RowStore& store,
               std::size_t walkCells) {
    const auto side = store.side(1);
    const auto& tables = walk.tables();
    check(side.rows.count() == static_cast<int>(tables.size()), "store holds another table count");
    std::size_t keys = 0;
    int lastNumber = 0;
    for (std::size_t p = 0; p < tables.size(); ++p) {
        const auto& table = tables[p];
        check(table.number > lastNumber, "table numbers not increasing");
        lastNumber = table.number;
        check(table.rows >= 1, "a table without rows was stored");
        check(side.columnCounts.item(static_cast<int>(p) + 1) == table.columns,
              "stored column count differs from the walk's");
        int widest = 0;
        for (int m = 1; m <= table.rows; ++m) {
            const int cells = side.cells.cellCount(table.number, m);
            for (int k = 0; k < cells; ++k) {
                check(korvelin::fuzz::Utf8::isValid(side.cells.lookup(table.number, m, k)),
                      "a cell text is not well-formed UTF-8");
            }
            // The text keys, as the listing may look them up: the first and
            // last are there, the one past the end is not.
            if (cells > 0) {
                check(side.cells.contains(key(table.number, m, 0)) &&
                          side.cells.contains(key(table.number, m, cells - 1)),
                      "a cell key is missing");
            }
            check(!side.cells.contains(key(table.number, m, cells)),
                  "a row's cell keys have a gap");
            keys += static_cast<std::size_t>(cells);
            // A table is as wide as its widest row; shorter rows read as
            // empty past their last cell.
            check(cells <= table.columns, "a row is wider than its table");
            widest = std::max(widest, cells);
        }
        check(widest == table.columns, "no row is as wide as its table");
        check(!side.cells.contains(key(table.number, table.rows + 1, 0)),
              "cells stored past the last row");
    }
    check(keys == side.cells.size(), "the cell map holds keys of no stored row");
    check(keys == walkCells, "the walk and the store hold different cell counts");
}

// The reader's walk told step by step: every table, row and cell fetched
// through the collections, and each table without rows skipped. A span
// makes a cell fill more than one position, so with spans in the file only
// the counts are bounded.
void compareWithCollections(const korvelin::HtmlDocument& document, const korvelin::RowStore& store,
                            bool spans) {
    const auto side = store.side(1);
    const auto tables = document.getElementsByTagName("table");
    int stored = 0;
    for (int i = 0; i < tables.length(); ++i) {
        const auto rows = tables.item(i).getElementsByTagName("tr");
        if (rows.length() == 0) continue;
        ++stored;
        check(stored <= side.rows.count(), "the walk stored fewer tables than there are");
        check(side.rows.item(stored).text() == korvelin::RowStore::rowListText(rows.length()),
              "the walk stored another row count");
        int width = 0;
        for (int j = 0; j < rows.length(); ++j) {
            const auto all = rows.item(j).getElementsByTagName("*");
            int count = 0;
            for (int e = 0; e < all.length(); ++e) {
                const auto element = all.item(e);
                const auto kind = element.kind();
                if (kind != korvelin::HtmlElement::Kind::DataCell &&
                    kind != korvelin::HtmlElement::Kind::HeaderCell) {
                    continue;
                }
                if (!spans) {
                    check(side.cells.lookup(i + 1, j + 1, count) == element.innerText(),
                          "the walk stored another cell text");
                }
                ++count;
            }
            check(side.cells.cellCount(i + 1, j + 1) >= count,
                  "the walk stored fewer positions than the row has cells");
            width = std::max(width, count);
        }
        const int columns = side.columnCounts.item(stored);
        check(spans ? columns >= width : columns == width, "the walk stored another column count");
    }
    check(stored == side.rows.count(), "the walk stored more tables than there are");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::string encoding;
    auto decoded = korvelin::TextDecoder::decode(std::string(bytes), &encoding);
    check(!encoding.empty(), "no encoding picked");
    check(encoding == korvelin::TextDecoder::detect(bytes).encoding,
          "decode and detect pick different encodings");
    if (decoded.ok()) {
        check(korvelin::fuzz::Utf8::isValid(decoded.value()),
              "decoded text is not well-formed UTF-8");
    }

    const auto document = korvelin::HtmlDocument::fromBytes(bytes, fuzzLimits());
    check(document->complete() && document->readyState() == "complete",
          "a parsed document is not complete");
    if (!decoded.ok()) check(!document->failure().empty(), "an undecodable file loaded");
    if (document->failure().empty()) {
        check(document->encoding() == encoding, "the document reports another encoding");
    }

    auto walk = korvelin::TableWalk::collect(*document);
    if (!walk.ok()) {
        check(!walk.error().empty(), "a refused walk gives no reason");
        return 0;
    }
    korvelin::RowStore store;
    const std::size_t cellCount = walk.value().cellCount();
    walk.value().moveInto(store.side(1));
    checkRowLists(store);
    checkWalk(walk.value(), store, cellCount);
    if (cellCount <= kCompareCells &&
        document->getElementsByTagName("table").length() <= kCompareTables) {
        std::string lower = decoded.ok() ? decoded.value() : bytes;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const bool spans = lower.find("colspan") != std::string::npos ||
                           lower.find("rowspan") != std::string::npos;
        compareWithCollections(*document, store, spans);
    }
    return 0;
}
