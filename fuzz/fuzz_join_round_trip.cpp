// Two small tables → every join → the HTML result read back by our own
// reader, the CSV result by the strict CSV reader, and the workbook by the
// strict workbook reader.
//
// A result that the program writes must be readable as a table again with
// every cell as it was joined: what a user saves and then opens as one of
// the two files of the next join. The cell texts are made as the reader
// makes them (rendered text: white space collapsed to one space and trimmed,
// no NUL), so that any difference is a fault of a writer or of the reader,
// not of the input. The rows each join should give come from a model here,
// written plainly from the joins' documented rules: the match compares
// every row of file #1 with every row of file #2. Checked:
//   - the HTML result is one stored table with a row per joined row, each
//     row holding exactly the joined cells, filler cells reading back as a
//     filler cell written alone does;
//   - the CSV result holds the same records, a filler as an empty field;
//   - the workbook has the one sheet "Join Results", every joined cell with
//     a text at its row and column holding exactly that text, and no other
//     cell: a filler or an empty text is no cell at all.
//
// The match takes one to three key columns on each side, in any of its six
// kinds, with or without case folding and compatibility forms, as the input
// says. The key columns draw their texts from a tiny alphabet of letters and
// white space (unless the input says to keep them), so that the match meets
// duplicate keys, keys equal only once white space is folded, blank keys and
// keys without a partner in most runs. Some runs give them raw white space
// (runs, tabs, line breaks, at the edges), as a cell of a <pre> holds it;
// reading the HTML back would render those texts, so these runs check the
// HTML result by its grammar instead, text for text. Others draw them from
// texts that differ only in what the keys fold: Unicode spaces, characters
// that show nothing, composed and decomposed accents, case, and compatibility
// forms.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "CsvReader.h"
#include "DocumentGrammar.h"
#include "JoinModel.h"
#include "Utf8.h"
#include "XlsxReader.h"
#include "base/ListViewData.h"
#include "base/Utf8.h"
#include "html/HtmlDocument.h"
#include "join/CsvWriter.h"
#include "join/JoinEngine.h"
#include "join/KeyJoin.h"
#include "join/ResultDocument.h"
#include "join/XlsxWriter.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "tables/TableWalk.h"

using korvelin::fuzz::check;
using korvelin::fuzz::XlsxReader;
using namespace korvelin::fuzz::join_model;

namespace {

constexpr int kMaxRows = 12;
constexpr int kMaxColumns = 6;
constexpr std::size_t kMaxText = 16;

bool htmlSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Code points as the reader renders a cell: no NUL, its white space collapsed.
std::string rendered(const std::u32string& points) {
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

// Fuzz bytes as a rendered cell text: valid UTF-8 of the code points the
// reader can hand over (no NUL, no code point of the private plane it uses
// to carry control characters through the parser), white space collapsed.
std::string renderedText(const std::string& bytes) {
    std::u32string points;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        points.push_back(b < 0x80 ? char32_t{b} : static_cast<char32_t>(0xA0 + (b & 0x3F) * 0x31));
    }
    return rendered(points);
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

// How a run makes its key columns' texts.
enum class Keys {
    Rendered,  // tiny keys, as a read cell holds them
    Raw,       // tiny keys with raw white space, as a cell of a <pre> holds it
    Kept,      // the texts as made
    Unicode,   // tiny keys of texts that only the keys' folding makes equal
};

// A key of at most three characters of "a", "A", space, U+00A0 and U+000B
// (which HTML keeps but the match folds), chosen by the cell's bytes, and
// rendered as a read cell would be.
std::string tinyKey(const std::string& text) {
    static constexpr std::array<char, 5> kAlphabet = {'a', 'A', ' ', '\x80', '\v'};
    std::string bytes;
    for (std::size_t k = 0; k < text.size() % 4; ++k)
        bytes += kAlphabet[static_cast<unsigned char>(text[k]) % kAlphabet.size()];
    return renderedText(bytes);
}

// A key of at most four pieces, every kind of white space the match folds
// among them, in runs and at the edges as nothing renders them.
std::string rawTinyKey(const std::string& text) {
    static constexpr std::array<std::string_view, 9> kPieces = {"a",  "A",  " ",  "\t",      "\n",
                                                                "\r", "\f", "\v", "\xC2\xA0"};
    std::string key;
    for (std::size_t k = 0; k < text.size() % 5; ++k)
        key += kPieces[static_cast<unsigned char>(text[k]) % kPieces.size()];
    return key;
}

// A key of at most three pieces that differ only in what a key folds:
// Unicode spaces, characters that show nothing, an accent composed and not,
// case, and compatibility forms; rendered as a read cell would be.
std::string unicodeTinyKey(const std::string& text) {
    static constexpr std::array<std::u32string_view, 24> kPieces = {
        U"a",      U"A",      U"\u00E9", U"e\u0301", U"\u00C9", U"ss",     U"\u00DF", U"\u1E9E",
        U"1",      U"\uFF11", U"fi",     U"\uFB01",  U"F",      U" ",      U"\u00A0", U"\u2007",
        U"\u202F", U"\u2003", U"\u3000", U"\u200B",  U"\u00AD", U"\uFEFF", U"\u200D", U"\u2060"};
    std::u32string points;
    for (std::size_t k = 0; k < text.size() % 4; ++k)
        points += kPieces[static_cast<unsigned char>(text[k]) % kPieces.size()];
    return rendered(points);
}

Table withKeys(Table table, const std::vector<int>& columns, Keys keys) {
    if (keys == Keys::Kept) return table;
    for (auto& row : table) {
        for (const int column : columns) {
            std::string& cell = row[static_cast<std::size_t>(column)];
            cell = keys == Keys::Raw       ? rawTinyKey(cell)
                   : keys == Keys::Unicode ? unicodeTinyKey(cell)
                                           : tinyKey(cell);
        }
    }
    return table;
}

// `count` different columns of a table of `columns`, in the order the input
// picks them.
std::vector<int> pickColumns(FuzzedDataProvider& in, int columns, std::size_t count) {
    std::vector<int> free(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) free[static_cast<std::size_t>(c)] = c;
    std::vector<int> picked;
    while (picked.size() < count) {
        const auto at = in.ConsumeIntegralInRange<std::size_t>(0, free.size() - 1);
        picked.push_back(free[at]);
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return picked;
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
    const auto cells = walk.cellsOf(table);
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

// The result by its grammar, each cell's text exactly as joined: for texts
// that reading the document back would render.
void checkDocument(const std::string& html, const Rows& expected) {
    const auto parsed = korvelin::fuzz::DocumentGrammar::parse(html);
    if (!parsed.ok()) korvelin::fuzz::fail(parsed.error.c_str());
    check(parsed.rows.size() == expected.size(), "a result with other rows");
    for (std::size_t r = 0; r < expected.size(); ++r) {
        korvelin::fuzz::DocumentGrammar::Row row;
        for (const Expected& cell : expected[r]) row.push_back({cell.filler, cell.text});
        check(parsed.rows[r] == row, "a cell of a result differs from the joined cell");
    }
}

// Every record is as wide as the result (`width`; 0 keeps the rows' own
// lengths): short rows padded with empty fields, fillers past it left out.
void checkCsv(const std::string& csv, const Rows& expected, std::size_t width) {
    const auto parsed = korvelin::fuzz::CsvReader::parse(csv);
    if (!parsed.ok()) korvelin::fuzz::fail(parsed.error.c_str());
    check(parsed.records.size() == expected.size(), "CSV has the wrong number of records");
    for (std::size_t r = 0; r < expected.size(); ++r) {
        const std::size_t fields = width == 0 ? expected[r].size() : width;
        check(parsed.records[r].size() == fields, "a CSV record has the wrong length");
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            if (c >= fields) {
                check(expected[r][c].filler, "a cell past the result's width");
                continue;
            }
            check(parsed.records[r][c] == expected[r][c].text, "a CSV field differs from its cell");
        }
        for (std::size_t c = expected[r].size(); c < fields; ++c)
            check(parsed.records[r][c].empty(), "a padding field is not empty");
    }
}

// One join of the run, and the rows it should give.
struct Join {
    korvelin::JoinChoices choices;
    Rows expected;
};

// A folder of this process's own for the workbooks, inside the program's
// private temporary folder, so that fuzzers running side by side never share
// a file. Each workbook is removed as soon as it is read, the folder when the
// fuzzer exits; a crash skips that, and leaves the folder empty unless it
// came while a workbook was being written or read.
class WorkbookFolder {
public:
    WorkbookFolder() {
        const auto base = korvelin::TempFolder::path();
        check(base.ok(), "no private temporary folder");
        path_ = base.value() + "/fuzz-join-XXXXXX";
        check(::mkdtemp(path_.data()) != nullptr, "no folder for the workbooks");
    }
    ~WorkbookFolder() { ::rmdir(path_.c_str()); }
    WorkbookFolder(const WorkbookFolder&) = delete;
    WorkbookFolder& operator=(const WorkbookFolder&) = delete;

    std::string workbook() const { return path_ + "/join.xlsx"; }

private:
    std::string path_;
};

const WorkbookFolder& workbookFolder() {
    static const WorkbookFolder folder;
    return folder;
}

// The joined rows as a sheet holds them: the cells with a text, at their
// places; rows of nothing but fillers and empty texts are no rows.
std::vector<XlsxReader::Row> sheetOf(const Rows& expected) {
    std::vector<XlsxReader::Row> rows;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        XlsxReader::Row row{static_cast<std::uint32_t>(r + 1), {}};
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            const Expected& cell = expected[r][c];
            if (!cell.filler && !cell.text.empty())
                row.cells.push_back({static_cast<std::uint32_t>(c + 1), cell.text});
        }
        if (!row.cells.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// The writer is used directly rather than through XlsxWriter::save, which
// would flush every workbook to disk for its atomic replace: the same bytes,
// at a fraction of the run's time.
void checkWorkbook(const korvelin::ListViewData& view1, const korvelin::ListViewData& view2,
                   const Join& join) {
    const std::string path = workbookFolder().workbook();
    {
        korvelin::XlsxWriter writer(path);
        check(korvelin::JoinEngine::appendRows(view1, view2, join.choices, writer).ok(),
              "the join into a workbook failed");
        check(writer.close().ok(), "a workbook could not be written");
    }
    const auto bytes = korvelin::Files::readAll(path);
    korvelin::Files::remove(path);
    check(bytes.ok(), "a written workbook could not be read");
    const XlsxReader::Workbook workbook = XlsxReader::read(bytes.value());
    if (!workbook.ok()) korvelin::fuzz::fail(workbook.error.c_str());
    check(workbook.sheetNames == std::vector<std::string>{"Join Results"},
          "a workbook's sheets are not the one \"Join Results\"");
    check(workbook.rows == sheetOf(join.expected),
          "a workbook's cells differ from the joined cells");
}

void checkTexts(const korvelin::ListViewData& view1, const korvelin::ListViewData& view2,
                const Join& join, bool rendered) {
    const std::string html = korvelin::JoinEngine::document(view1, view2, join.choices);
    korvelin::CsvWriter csv;
    check(korvelin::JoinEngine::appendRows(view1, view2, join.choices, csv).ok(),
          "the join failed");
    if (rendered) {
        checkHtml(html, join.expected);
    } else {
        checkDocument(html, join.expected);
    }
    checkCsv(csv.text(), join.expected, korvelin::JoinEngine::width(view1, view2, join.choices));
}

constexpr std::array<korvelin::KeyJoinMode, 6> kModes = {
    korvelin::KeyJoinMode::Inner,    korvelin::KeyJoinMode::Left,
    korvelin::KeyJoinMode::Full,     korvelin::KeyJoinMode::Right,
    korvelin::KeyJoinMode::AntiLeft, korvelin::KeyJoinMode::AntiRight};
// The first is what an input that ran out of bytes gets.
constexpr std::array<Keys, 4> kKeys = {Keys::Rendered, Keys::Raw, Keys::Kept, Keys::Unicode};

}  // namespace

// The workbook writer's library makes a dozen temporary files a workbook,
// and on a disk file system their creation and removal took more time than
// the rest of a run together. Where nobody chose a temporary folder, the
// program's goes to the memory file system when there is one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    struct stat shm {};
    if (korvelin::Environment::get("TEMP").empty() &&
        korvelin::Environment::get("TMPDIR").empty() && ::stat("/dev/shm", &shm) == 0 &&
        S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0)
        ::setenv("TEMP", "/dev/shm", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int columns1 = in.ConsumeIntegralInRange(0, kMaxColumns);
    const int columns2 = in.ConsumeIntegralInRange(0, kMaxColumns);
    Table one = makeTable(in, columns1);
    Table two = makeTable(in, columns2);
    const bool common = columns1 > 0 && columns2 > 0;
    korvelin::JoinChoices paired;
    paired.option = korvelin::JoinOption::SideBySide;
    korvelin::KeyJoinMode keep = korvelin::KeyJoinMode::Inner;
    Keys keys = Keys::Kept;
    KeyColumns keyColumns;
    if (common) {
        const auto count = in.ConsumeIntegralInRange<std::size_t>(
            1, static_cast<std::size_t>(std::min({3, columns1, columns2})));
        keyColumns.keys1 = pickColumns(in, columns1, count);
        keyColumns.keys2 = pickColumns(in, columns2, count);
        keyColumns.folding.ignoreCase = in.ConsumeBool();
        keyColumns.folding.compatible = in.ConsumeBool();
        paired.common1 = keyColumns.keys1[0];
        paired.common2 = keyColumns.keys2[0];
        keep = kModes[in.ConsumeIntegralInRange<std::size_t>(0, kModes.size() - 1)];
        keys = kKeys[in.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
        // The other joins take the tiny keys as they take any text; one pair
        // of list views serves all three.
        one = withKeys(std::move(one), keyColumns.keys1, keys);
        two = withKeys(std::move(two), keyColumns.keys2, keys);
    }
    korvelin::ListViewData view1;
    korvelin::ListViewData view2;
    list(one, columns1, view1);
    list(two, columns2, view2);

    std::vector<Join> joins;
    korvelin::JoinChoices append;
    append.option = korvelin::JoinOption::Append;
    joins.push_back({append, expectAppend(one, two)});
    if (common) {
        joins.push_back({paired, expectSideBySide(one, columns1, two, columns2, paired.common2)});
        korvelin::JoinChoices match = paired;
        match.option = korvelin::JoinOption::Match;
        match.keep = keep;
        match.moreKeys1.assign(keyColumns.keys1.begin() + 1, keyColumns.keys1.end());
        match.moreKeys2.assign(keyColumns.keys2.begin() + 1, keyColumns.keys2.end());
        match.folding = keyColumns.folding;
        check(korvelin::JoinEngine::width(view1, view2, match) ==
                  matchWidth(columns1, columns2, keyColumns.keys1.size(), keep),
              "the match's width differs from its layout");
        joins.push_back({match, expectMatch(one, columns1, two, columns2, keyColumns, match.keep)});
    }

    for (const Join& join : joins) checkTexts(view1, view2, join, keys != Keys::Raw);
    // A workbook costs several times the rest of a run (the library writes
    // every part of it to a temporary file before zipping, and deflates it
    // under the sanitizers' allocator), so only some runs, as the input
    // chooses, write one, of one of their joins: about one run in ten. An
    // input that has run out of bytes, as the short ones do, writes none.
    constexpr std::size_t kChoices = 32;
    const auto chosen = kChoices - 1 - in.ConsumeIntegralInRange<std::size_t>(0, kChoices - 1);
    if (chosen < joins.size()) checkWorkbook(view1, view2, joins[chosen]);
    return 0;
}
