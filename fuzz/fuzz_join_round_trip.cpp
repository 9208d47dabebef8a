// Two small tables → both joins → the HTML result read back by our own
// reader, and the CSV result read back by the strict CSV reader.
//
// A result that the program writes must be readable as a table again with
// every cell as it was joined: what a user saves and then opens as one of
// the two files of the next join. The cell texts are made as the reader
// makes them (rendered text: white space collapsed to one space and trimmed,
// no NUL), so that any difference is a fault of a writer or of the reader,
// not of the input. Checked:
//   - the HTML result is one stored table with a row per joined row, each
//     row holding exactly the joined cells, filler cells reading back as a
//     filler cell written alone does;
//   - the CSV result holds the same records, a filler as an empty field.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "CsvReader.h"
#include "base/GuardedProcedure.h"
#include "base/ListViewData.h"
#include "base/Utf8.h"
#include "html/HtmlDocument.h"
#include "join/CsvWriter.h"
#include "join/JoinEngine.h"
#include "join/ResultDocument.h"
#include "tables/TableWalk.h"

using korvelin::fuzz::check;

namespace {

constexpr int kMaxRows = 12;
constexpr int kMaxColumns = 6;
constexpr std::size_t kMaxText = 16;

using Table = std::vector<std::vector<std::string>>;  // rows of `columns` cells

bool htmlSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Fuzz bytes as a rendered cell text: valid UTF-8 of the code points the
// reader can hand over (no NUL, no code point of the private plane it uses
// to carry control characters through the parser), white space collapsed.
std::string renderedText(const std::string& bytes) {
    std::u32string points;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        points.push_back(b < 0x80 ? char32_t{b} : static_cast<char32_t>(0xA0 + (b & 0x3F) * 0x31));
    }
    std::u32string text;
    bool space = false;
    for (char32_t c : points) {
        if (c == 0) continue;
        if (htmlSpace(c)) {
            space = !text.empty();
            continue;
        }
        if (space) text.push_back(' ');
        space = false;
        text.push_back(c);
    }
    std::string out;
    for (char32_t c : text) korvelin::Utf8::append(out, c);
    return out;
}

Table makeTable(FuzzedDataProvider& in, int columns) {
    Table table(static_cast<std::size_t>(in.ConsumeIntegralInRange(0, kMaxRows)));
    for (auto& row : table) {
        row.resize(static_cast<std::size_t>(columns));
        for (auto& text : row) text = renderedText(in.ConsumeRandomLengthString(kMaxText));
    }
    return table;
}

// The table as the column listing leaves it in a list view.
void list(const Table& table, int columns, korvelin::ListViewData& view) {
    for (int c = 1; c <= columns; ++c) view.addColumnHeader("Column " + std::to_string(c));
    for (const auto& row : table) {
        if (columns == 0) {
            view.addItem("");
            continue;
        }
        const int item = view.addItem(row[0]);
        for (std::size_t k = 1; k < row.size(); ++k)
            view.setSubItem(item, static_cast<int>(k), row[k]);
    }
}

struct Expected {
    std::string text;
    bool filler = false;
};
using Rows = std::vector<std::vector<Expected>>;

Rows expectAppend(const Table& one, const Table& two) {
    Rows rows;
    for (const Table* t : {&one, &two}) {
        for (const auto& row : *t) {
            std::vector<Expected> cells;
            for (const auto& text : row) cells.push_back({text});
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

Rows expectSideBySide(const Table& one, int columns1, const Table& two, int columns2, int skip) {
    Rows rows(std::max(one.size(), two.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < columns1; ++c)
            rows[i].push_back(i < one.size() ? Expected{one[i][static_cast<std::size_t>(c)]}
                                             : Expected{{}, true});
        // The common column of file #2 is left out of its rows, but a
        // missing row gets a filler for every one of its columns.
        for (int c = 0; c < columns2; ++c) {
            if (i >= two.size()) {
                rows[i].push_back(Expected{{}, true});
            } else if (c != skip) {
                rows[i].push_back(Expected{two[i][static_cast<std::size_t>(c)]});
            }
        }
    }
    return rows;
}

korvelin::TableWalk readBack(const std::string& html) {
    auto document = korvelin::HtmlDocument::fromBytes(html);
    check(document->failure().empty(), "a written result could not be read back");
    auto walk = korvelin::TableWalk::collect(*document);
    check(walk.ok(), "the tables of a written result could not be read back");
    return std::move(walk).value();
}

// What a filler cell reads back as, from a result of that one cell alone.
const std::string& fillerText() {
    static const std::string text = [] {
        const std::string html = std::string(korvelin::ResultDocument::kHead) + "<tr>" +
                                 std::string(korvelin::ResultDocument::kFiller) + "</tr>" +
                                 std::string(korvelin::ResultDocument::kEnd);
        const korvelin::TableWalk walk = readBack(html);
        check(walk.tables().size() == 1 && walk.cellCount() == 1, "a filler cell was not read");
        return std::string(walk.text(walk.cellsOf(walk.tables()[0])[0]));
    }();
    return text;
}

void checkHtml(const std::string& html, const Rows& expected) {
    const korvelin::TableWalk walk = readBack(html);
    if (expected.empty()) {
        check(walk.tables().empty(), "a result without rows read back as a table");
        return;
    }
    check(walk.tables().size() == 1, "a result read back as other than one table");
    const auto& table = walk.tables()[0];
    check(table.rows == static_cast<int>(expected.size()), "a result read back with other rows");
    const korvelin::TableWalk::Cell* cells = walk.cellsOf(table);
    std::size_t at = 0;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (const Expected& cell : expected[r]) {
            check(at < table.cellCount, "a result read back with cells missing");
            check(cells[at].row == r + 1, "a cell read back in another row");
            check(walk.text(cells[at]) == (cell.filler ? fillerText() : cell.text),
                  "a cell read back differs from the joined cell");
            ++at;
        }
    }
    check(at == table.cellCount, "a result read back with cells too many");
}

void checkCsv(const std::string& csv, const Rows& expected) {
    const auto parsed = korvelin::fuzz::CsvReader::parse(csv);
    if (!parsed.ok()) korvelin::fuzz::fail(parsed.error.c_str());
    check(parsed.records.size() == expected.size(), "CSV has the wrong number of records");
    for (std::size_t r = 0; r < expected.size(); ++r) {
        check(parsed.records[r].size() == expected[r].size(), "a CSV record has the wrong length");
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            check(parsed.records[r][c] == expected[r][c].text, "a CSV field differs from its cell");
    }
}

void joinBothWays(const korvelin::ListViewData& view1, const korvelin::ListViewData& view2,
                  const korvelin::JoinChoices& choices, const Rows& expected) {
    korvelin::GuardedProcedure guard("fuzz", nullptr);
    const std::string html = korvelin::JoinEngine::document(view1, view2, choices, guard);
    korvelin::CsvWriter csv;
    korvelin::JoinEngine::appendRows(view1, view2, choices, csv, guard);
    check(guard.failures() == 0, "a step of the join failed");
    checkHtml(html, expected);
    checkCsv(csv.text(), expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int columns1 = in.ConsumeIntegralInRange(0, kMaxColumns);
    const int columns2 = in.ConsumeIntegralInRange(0, kMaxColumns);
    const Table one = makeTable(in, columns1);
    const Table two = makeTable(in, columns2);
    korvelin::ListViewData view1;
    korvelin::ListViewData view2;
    list(one, columns1, view1);
    list(two, columns2, view2);

    korvelin::JoinChoices append;
    append.option = korvelin::JoinOption::Append;
    joinBothWays(view1, view2, append, expectAppend(one, two));

    if (columns1 == 0 || columns2 == 0) return 0;
    korvelin::JoinChoices paired;
    paired.option = korvelin::JoinOption::SideBySide;
    paired.common1 = in.ConsumeIntegralInRange(0, columns1 - 1);
    paired.common2 = in.ConsumeIntegralInRange(0, columns2 - 1);
    joinBothWays(view1, view2, paired,
                 expectSideBySide(one, columns1, two, columns2, paired.common2));
    return 0;
}
