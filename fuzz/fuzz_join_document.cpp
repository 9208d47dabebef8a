// Random row stores → column listing → join (both ways) → result document.
//
// The input drives a model of two sides' stored tables, built as the table
// reader builds them (column count = data cells of the last row, rows with no
// data cells allowed, table numbers with gaps for tables without rows). The
// model is put into a RowStore, one table per side is listed into a list
// view, and both joins are built into documents. Each stage is checked
// against what the model says it must hold, and each document is read back by
// its grammar, cell for cell; the CSV form of each join must hold the same
// rows.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Check.h"
#include "CsvReader.h"
#include "DocumentGrammar.h"
#include "base/GuardedProcedure.h"
#include "base/ListViewData.h"
#include "join/ColumnListing.h"
#include "join/CsvWriter.h"
#include "join/JoinEngine.h"
#include "tables/RowStore.h"

using korvelin::fuzz::check;
using korvelin::fuzz::DocumentGrammar;

namespace {

constexpr int kMaxTables = 6;
constexpr int kMaxRows = 40;
constexpr int kMaxCells = 12;
constexpr std::size_t kMaxText = 24;

struct ModelTable {
    int number = 0;
    std::vector<std::vector<std::string>> rows;  // data cell texts per row
    int columns() const { return static_cast<int>(rows.back().size()); }
};
using ModelSide = std::vector<ModelTable>;

// The listed table: what a side's list view must hold.
struct Listed {
    int columns = 0;
    std::vector<std::vector<std::string>> rows;  // exactly `columns` cells each
};

ModelSide makeSide(FuzzedDataProvider& in) {
    ModelSide side;
    const int tables = in.ConsumeIntegralInRange(0, kMaxTables);
    int number = 0;
    for (int t = 0; t < tables; ++t) {
        // Tables without rows take a number and are not stored.
        number += 1 + in.ConsumeIntegralInRange(0, 2);
        ModelTable table;
        table.number = number;
        const int rows = in.ConsumeIntegralInRange(1, kMaxRows);
        for (int r = 0; r < rows; ++r) {
            std::vector<std::string> cells(
                static_cast<std::size_t>(in.ConsumeIntegralInRange(0, kMaxCells)));
            for (auto& text : cells) text = in.ConsumeRandomLengthString(kMaxText);
            table.rows.push_back(std::move(cells));
        }
        side.push_back(std::move(table));
    }
    return side;
}

// Puts the model into one side of the store as the reader does: the cells
// row by row, either as texts or, as a walk hands them over, as texts of an
// arena the map shares.
void store(const ModelSide& model, korvelin::RowStore::Side side, bool byIds) {
    const auto arena = std::make_shared<korvelin::TextArena>();
    check(!byIds || side.cells.shareTexts(arena), "an empty cell map refused an arena");
    for (const ModelTable& table : model) {
        for (std::size_t m = 0; m < table.rows.size(); ++m) {
            for (std::size_t k = 0; k < table.rows[m].size(); ++k) {
                const int row = static_cast<int>(m) + 1;
                const int cell = static_cast<int>(k);
                const std::string& text = table.rows[m][k];
                const bool added =
                    byIds ? side.cells.add(table.number, row, cell, arena->storeShared(text))
                          : side.cells.add(table.number, row, cell, text);
                check(added, "a fresh cell was refused");
            }
        }
        side.rows.add(korvelin::RowList::ofRows(static_cast<int>(table.rows.size())));
        side.columnCounts.add(table.columns());
    }
}

Listed expectListing(const ModelTable& table) {
    Listed listed;
    listed.columns = table.columns();
    if (listed.columns == 0) return listed;
    for (const auto& row : table.rows) {
        std::vector<std::string> cells(static_cast<std::size_t>(listed.columns));
        for (std::size_t c = 0; c < cells.size() && c < row.size(); ++c) cells[c] = row[c];
        listed.rows.push_back(std::move(cells));
    }
    return listed;
}

void checkView(const korvelin::ListViewData& view, const Listed& listed) {
    check(view.columnHeaderCount() == listed.columns, "listing has the wrong number of columns");
    for (int c = 1; c <= listed.columns; ++c)
        check(view.columnHeader(c) == "Column " + std::to_string(c), "wrong column header");
    check(view.itemCount() == static_cast<int>(listed.rows.size()),
          "listing has the wrong number of rows");
    for (int i = 1; i <= view.itemCount(); ++i) {
        for (int c = 1; c <= listed.columns; ++c) {
            check(view.cell(i, c) ==
                      listed.rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)],
                  "listed cell differs from the stored cell");
        }
    }
}

// Lists the chosen table of one side, after first listing another one into
// the same view: nothing of the earlier listing may survive. A list index
// past the last stored table is refused and leaves the view empty.
Listed listSide(const korvelin::RowStore& rowStore, int sideNumber, const ModelSide& model,
                FuzzedDataProvider& in, korvelin::ListViewData& view) {
    const auto side = rowStore.side(sideNumber);
    if (model.empty()) {
        auto refused = korvelin::ColumnListing::list(side, 0, 1, view);
        check(!refused.ok(), "listing a side without tables succeeded");
        check(view.columnHeaderCount() == 0 && view.itemCount() == 0,
              "a refused listing left columns or rows");
        return {};
    }
    const int last = static_cast<int>(model.size()) - 1;
    const int before = in.ConsumeIntegralInRange(0, last);
    auto first = korvelin::ColumnListing::list(
        side, before, model[static_cast<std::size_t>(before)].number, view);
    check(first.ok(), "listing a stored table failed");
    auto beyond = korvelin::ColumnListing::list(side, last + 1, 1, view);
    check(!beyond.ok(), "listing past the last stored table succeeded");
    check(view.columnHeaderCount() == 0 && view.itemCount() == 0,
          "a refused listing left columns or rows");
    // And once more, so that the chosen listing below follows a full one.
    check(korvelin::ColumnListing::list(side, before,
                                        model[static_cast<std::size_t>(before)].number, view)
              .ok(),
          "listing a stored table failed");

    const int chosen = in.ConsumeIntegralInRange(0, last);
    const ModelTable& table = model[static_cast<std::size_t>(chosen)];
    auto captions = korvelin::ColumnListing::list(side, chosen, table.number, view);
    check(captions.ok(), "listing a stored table failed");
    const Listed listed = expectListing(table);
    check(static_cast<int>(captions.value().size()) == listed.columns,
          "common-column list differs from the column count");
    for (std::size_t c = 0; c < captions.value().size(); ++c)
        check(captions.value()[c] == "Column " + std::to_string(c + 1),
              "wrong common-column entry");
    checkView(view, listed);

    return listed;
}

using Rows = std::vector<DocumentGrammar::Row>;

DocumentGrammar::Row dataCells(const std::vector<std::string>& texts, int skip) {
    DocumentGrammar::Row row;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        if (static_cast<int>(c) + 1 != skip) row.push_back({false, texts[c]});
    }
    return row;
}

Rows expectAppend(const Listed& one, const Listed& two) {
    Rows rows;
    for (const Listed* side : {&one, &two}) {
        for (const auto& texts : side->rows) rows.push_back(dataCells(texts, 0));
    }
    return rows;
}

Rows expectSideBySide(const Listed& one, const Listed& two, int k2) {
    Rows rows;
    const std::size_t count = std::max(one.rows.size(), two.rows.size());
    for (std::size_t i = 0; i < count; ++i) {
        DocumentGrammar::Row row;
        if (i < one.rows.size()) {
            row = dataCells(one.rows[i], 0);
        } else {
            row.assign(static_cast<std::size_t>(one.columns), {true, {}});
        }
        if (i < two.rows.size()) {
            const auto right = dataCells(two.rows[i], k2);
            row.insert(row.end(), right.begin(), right.end());
        } else {
            row.insert(row.end(), static_cast<std::size_t>(two.columns), {true, {}});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void checkDocument(const korvelin::ListViewData& view1, const korvelin::ListViewData& view2,
                   const korvelin::JoinChoices& choices, const Rows& expected) {
    int reports = 0;
    korvelin::GuardedProcedure guard(
        "fuzz", [&](const std::string&, const std::string&, int) { ++reports; });
    // The document as "Start Joining" builds it, under its numbered steps.
    const std::string text =
        korvelin::JoinEngine::document(view1, view2, choices, guard, nullptr, 0);
    check(reports == 0 && guard.failures() == 0, "a step of the join failed");
    check(text.size() == korvelin::JoinEngine::documentSize(view1, view2, choices),
          "documentSize differs from the document's size");
    const auto parsed = DocumentGrammar::parse(text);
    if (!parsed.ok()) korvelin::fuzz::fail(parsed.error.c_str());
    check(parsed.rows.size() == expected.size(), "document has the wrong number of rows");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        check(parsed.rows[i].size() == expected[i].size(), "a row has the wrong number of cells");
        check(parsed.rows[i] == expected[i], "a cell differs from the listed cell");
    }
}

// The same join written as CSV: the same rows, a filler as an empty field.
void checkCsv(const korvelin::ListViewData& view1, const korvelin::ListViewData& view2,
              const korvelin::JoinChoices& choices, const Rows& expected) {
    korvelin::CsvWriter csv;
    check(korvelin::JoinEngine::appendRows(view1, view2, choices, csv).ok(), "the CSV join failed");
    const auto parsed = korvelin::fuzz::CsvReader::parse(csv.text());
    if (!parsed.ok()) korvelin::fuzz::fail(parsed.error.c_str());
    check(parsed.records.size() == expected.size(), "CSV has the wrong number of records");
    // Every record is as wide as the result: short rows padded with empty
    // fields, fillers past the width left out.
    const std::size_t width = korvelin::JoinEngine::width(view1, view2, choices);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t fields = width == 0 ? expected[i].size() : width;
        check(parsed.records[i].size() == fields, "a CSV record has the wrong length");
        for (std::size_t c = 0; c < expected[i].size(); ++c) {
            if (c >= fields) {
                check(expected[i][c].filler, "a cell past the result's width");
                continue;
            }
            check(parsed.records[i][c] == expected[i][c].text, "a CSV field differs from its cell");
        }
        for (std::size_t c = expected[i].size(); c < fields; ++c)
            check(parsed.records[i][c].empty(), "a padding field is not empty");
    }
}

// A join of views whose first rows name their columns: one header row of
// unique names as wide as the result, a document of the size foretold, and
// CSV records of one length, the names first.
void checkHeaded(const korvelin::ListViewData& view1, const korvelin::ListViewData& view2,
                 const korvelin::JoinChoices& choices) {
    const std::string text = korvelin::JoinEngine::document(view1, view2, choices);
    check(text.size() == korvelin::JoinEngine::documentSize(view1, view2, choices),
          "documentSize differs from the size of a document with header rows");
    const bool headed = view1.headerRowCount() > 0 || view2.headerRowCount() > 0;
    check(headed == (text.find("<thead>") != std::string::npos), "a header row where none is due");
    const std::vector<std::string> names = korvelin::JoinEngine::columnNames(view1, view2, choices);
    const std::size_t width = korvelin::JoinEngine::width(view1, view2, choices);
    if (headed) {
        check(names.size() == width, "the names are not as many as the result's columns");
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(),
              "a column name is not unique");
    }
    korvelin::CsvWriter csv;
    check(korvelin::JoinEngine::appendRows(view1, view2, choices, csv).ok(),
          "a join with header rows failed");
    const auto parsed = korvelin::fuzz::CsvReader::parse(csv.text());
    if (!parsed.ok()) korvelin::fuzz::fail(parsed.error.c_str());
    if (headed && !names.empty()) {
        check(!parsed.records.empty() && parsed.records.front() == names,
              "the CSV does not start with the names");
    }
    if (width > 0) {
        for (const auto& record : parsed.records)
            check(record.size() == width, "a CSV record of a headed join has the wrong length");
    }
    if (choices.option == korvelin::JoinOption::Append) {
        const auto rows = [](const korvelin::ListViewData& v) {
            return static_cast<std::size_t>(v.dataRowCount());
        };
        check(parsed.records.size() == rows(view1) + rows(view2) + (headed ? 1 : 0),
              "an append with header rows has the wrong number of records");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool byIds = in.ConsumeBool();
    const ModelSide model1 = makeSide(in);
    const ModelSide model2 = makeSide(in);

    korvelin::RowStore rowStore;
    store(model1, rowStore.side(1), byIds);
    store(model2, rowStore.side(2), byIds);

    korvelin::ListViewData view1;
    korvelin::ListViewData view2;
    const Listed listed1 = listSide(rowStore, 1, model1, in, view1);
    const Listed listed2 = listSide(rowStore, 2, model2, in, view2);

    korvelin::JoinChoices append;
    append.option = korvelin::JoinOption::Append;
    const Rows appended = expectAppend(listed1, listed2);
    checkDocument(view1, view2, append, appended);
    checkCsv(view1, view2, append, appended);

    // A common column can only be chosen among a listed table's columns;
    // now and then one is left unchosen (never when the input has run out).
    korvelin::JoinChoices paired;
    paired.option = korvelin::JoinOption::SideBySide;
    paired.common1 = listed1.columns > 0 && in.ConsumeIntegralInRange(0, 7) != 7
                         ? in.ConsumeIntegralInRange(0, listed1.columns - 1)
                         : -1;
    paired.common2 = listed2.columns > 0 && in.ConsumeIntegralInRange(0, 7) != 7
                         ? in.ConsumeIntegralInRange(0, listed2.columns - 1)
                         : -1;
    // A join without both columns is refused before it runs ("Start Joining").
    if (paired.common1 < 0 || paired.common2 < 0) return 0;
    const Rows pairedRows = expectSideBySide(listed1, listed2, paired.common2 + 1);
    checkDocument(view1, view2, paired, pairedRows);
    checkCsv(view1, view2, paired, pairedRows);

    korvelin::ColumnListing::setHeaderRows(view1, in.ConsumeIntegralInRange(0, 3));
    korvelin::ColumnListing::setHeaderRows(view2, in.ConsumeIntegralInRange(0, 3));
    korvelin::JoinChoices byNames = append;
    byNames.appendByNames = true;
    korvelin::JoinChoices match = paired;
    match.option = korvelin::JoinOption::Match;
    match.keep = static_cast<korvelin::KeyJoinMode>(in.ConsumeIntegralInRange(0, 2));
    for (const korvelin::JoinChoices& choices : {append, byNames, paired})
        checkHeaded(view1, view2, choices);
    // A match past the cell limit is refused, which its own checks cover.
    if (korvelin::JoinEngine::prepareMatch(view1, view2, match).ok())
        checkHeaded(view1, view2, match);
    return 0;
}
