// korvelin-cli join: the join of the join-options page without a window.
// Both files are read as "Next >" reads them, the chosen tables are listed as
// choosing them on the page lists them, and the rows are joined by the same
// engine, so the HTML output is byte for byte what the wizard saves.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Failure.h"
#include "base/ListViewData.h"
#include "base/Numbers.h"
#include "cli/ColumnReference.h"
#include "cli/Commands.h"
#include "cli/HeldOutput.h"
#include "cli/JoinOptions.h"
#include "join/ColumnListing.h"
#include "join/CsvWriter.h"
#include "join/JoinEngine.h"
#include "join/KeyJoin.h"
#include "join/ResultDocument.h"
#include "join/TextSink.h"
#include "join/XlsxWriter.h"
#include "platform/Files.h"
#include "platform/WebAddress.h"
#include "tables/CellMap.h"
#include "tables/RowStore.h"
#include "tables/TableReader.h"

namespace korvelin::cli {
namespace {

using Format = JoinOptions::Format;
using Header = JoinOptions::Header;

// Exit statuses: 1 when reading or writing fails, 2 for a wrong request.
constexpr int kFailed = 1;
constexpr int kWrongRequest = 2;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "korvelin-cli: %s\n", oneLine(message).c_str());
    return status;
}

// Why the reader would pass over `path` without a word, or "" when it reads it.
std::string unreadable(const std::string& path) {
    if (path.empty()) return "an empty file name names no file";
    if (WebAddress::isWeb(path) || Files::exists(path)) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Files::describe(errno, path);
    if (S_ISDIR(st.st_mode)) return Files::describe(EISDIR, path);
    if (!S_ISREG(st.st_mode)) return "not an ordinary file: " + path;
    return "a hidden file is not read: " + path;
}

Result<SourceTables> readBoth(const JoinOptions& request) {
    for (const std::string& file : request.files) {
        if (const std::string why = unreadable(file); !why.empty()) return Error{why};
    }
    // The reader parses file #2 on a thread of its own beside file #1. When
    // a file needs the full parser, its tree is held to half of the other's
    // until that one is walked and freed: about 0.3 s more on two 24 MB
    // files, for a third less peak memory. The compact trees of plain files
    // are never held back.
    TableReader reader;
    reader.setParsePacing(0.5);
    SourceTables tables = reader.read(request.files[0], request.files[1]);
    for (const std::string& failure : tables.failures) {
        if (!failure.empty()) return Error{failure};
    }
    return tables;
}

std::string storedTables(const std::vector<int>& list) {
    if (list.empty()) return "it has no stored tables";
    std::string text = "its stored tables are ";
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += (i ? ", " : "") + RowStore::tableName(list[i]);
    }
    return text;
}

// Lists the table chosen for a side as choosing it on the page would: the
// requested "Table N", or else the first one, which "Next >" selects. A file
// without stored tables gives an empty listed table. The view takes the
// side's cells: the other tables are not needed again.
Status listChosenTable(SourceTables& tables, const JoinOptions& request, int side,
                       ListViewData& view) {
    const std::vector<int>& list = tables.lists[side - 1];
    int entry = list.empty() ? -1 : 0;
    if (const auto& number = request.table[side - 1]) {
        const auto found = std::find(list.begin(), list.end(), *number);
        if (found == list.end()) {
            return Error{request.shown[side - 1] + " has no stored table '" +
                         RowStore::tableName(*number) + "' (" + storedTables(list) +
                         "; a table without rows is not stored)"};
        }
        entry = static_cast<int>(found - list.begin());
    }
    if (entry < 0 || entry >= static_cast<int>(list.size())) return {};
    auto listed = ColumnListing::take(tables.store.side(side), entry,
                                      list[static_cast<std::size_t>(entry)], view);
    if (!listed) return Error{listed.error()};
    return {};
}

Status writeOut(const std::string& text, const std::optional<std::string>& output) {
    if (output) return Files::replaceAtomically(*output, text);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        return Error{Files::describe(errno, "standard output")};
    }
    return {};
}

// The user's word on a table's header rows: "yes" keeps the rows the reader
// found, or takes the first row when it found none.
void applyHeader(Header header, ListViewData& view) {
    if (header == Header::No) {
        ColumnListing::setHeaderRows(view, 0);
    } else if (header == Header::Yes && view.headerRowCount() == 0) {
        ColumnListing::setHeaderRows(view, 1);
    }
}

// The page's choices for the request, with the key columns the listed tables
// resolved: none when appending.
JoinChoices choicesOf(const JoinOptions& request, const ColumnReference::Pairs& keys) {
    JoinChoices choices;
    choices.option = request.match        ? JoinOption::Match
                     : request.sideBySide ? JoinOption::SideBySide
                                          : JoinOption::Append;
    if (request.match) choices.keep = *request.match;
    choices.appendByNames = request.appendByNames.value_or(false);
    choices.folding = request.folding;
    if (keys[0].empty()) return choices;
    choices.common1 = keys[0].front() - 1;
    choices.common2 = keys[1].front() - 1;
    for (std::size_t k = 1; k < keys[0].size(); ++k) {
        choices.moreKeys1.push_back(keys[0][k] - 1);
        choices.moreKeys2.push_back(keys[1][k] - 1);
    }
    return choices;
}

// Runs the join. A failure, what it throws included (memory running out
// midway), comes back as the output's failure, so that OUT is left as it was
// rather than replaced by part of the result.
template <typename Join>
Status joinRows(Join&& join) {
    Status status;
    try {
        status = join();
    } catch (...) {
        status = Error{describeCurrentException()};
    }
    if (!status) return Error{"joining failed: " + status.error()};
    return status;
}

// Joins the rows and writes them in the requested format; a failed join
// fails the whole output, which then leaves an earlier OUT as it was.
Status joinAndWrite(const JoinOptions& request, const ListViewData (&views)[2],
                    const JoinChoices& choices, const KeyJoin* prepared) {
    if (request.format == Format::Xlsx) {
        // The workbook is streamed to a temporary file beside OUT and renamed
        // over it; a join that failed on the way fails the fill too, so no
        // workbook missing some of the join takes OUT's place.
        return Files::replaceAtomically(
            *request.output, [&](const std::string& temporary) -> Status {
                XlsxWriter writer(temporary);
                const Status joined = joinRows([&] {
                    return JoinEngine::appendRows(views[0], views[1], choices, writer, prepared);
                });
                const Status closed = writer.close();
                if (!joined) return joined;
                return closed;
            });
    }
    ResultDocument document;
    CsvWriter csv;
    TextSink& sink = request.format == Format::Html ? static_cast<TextSink&>(document) : csv;
    const auto produce = [&] {
        return joinRows([&] {
            if (request.format == Format::Html)
                return JoinEngine::writeDocument(views[0], views[1], choices, document, prepared);
            return JoinEngine::appendRows(views[0], views[1], choices, csv, prepared);
        });
    };
    if (request.output) {
        // Into OUT as it is made, so memory does not grow with the result;
        // OUT is replaced only once all of it is written.
        return Files::replaceStreamed(*request.output, [&](const Files::PieceWriter& write) {
            sink.spillTo(write);
            const Status joined = produce();
            sink.flush();
            return joined;
        });
    }
    // To standard output: nothing is written before the whole result is made
    // (a failure leaves no half of it in a pipe), so it is made in an unnamed
    // file of the private folder first rather than in memory; in memory
    // after all when that file cannot take it (a full temporary folder).
    HeldOutput held;
    if (held.hasFile()) sink.spillTo([&held](std::string_view piece) { return held.add(piece); });
    const Status joined = produce();
    sink.flush();
    if (!joined) return joined;
    if (!held.hasFile() || held.inMemory()) {
        held.memory() += sink.text();
        return writeOut(held.memory(), request.output);
    }
    return held.copyToStandardOutput();
}

int readListAndJoin(const JoinOptions& request) {
    auto read = readBoth(request);
    if (!read) return fail(kFailed, read.error());
    SourceTables& tables = read.value();

    ListViewData views[2];
    for (int side = 1; side <= 2; ++side) {
        if (Status listed = listChosenTable(tables, request, side, views[side - 1]); !listed) {
            return fail(kWrongRequest, listed.error());
        }
        // The side's index of every cell of every table is not needed
        // again, and goes before the next side is listed.
        tables.store.side(side).cells = CellMap();
    }

    for (int side = 0; side < 2; ++side) applyHeader(request.header[side], views[side]);
    ColumnReference::Pairs keys;
    if (request.common[0] && request.common[1]) {
        auto resolved = ColumnReference::resolvePairs(*request.common[0], *request.common[1], views,
                                                      request.shown, request.sideBySide);
        if (!resolved) return fail(kWrongRequest, resolved.error());
        keys = std::move(resolved).value();
    }
    const JoinChoices choices = choicesOf(request, keys);

    // The match is sized before anything is built, so a result too large to
    // hold is refused with its cell count instead of ending in an abort.
    std::optional<KeyJoin> match;
    if (request.match) {
        auto prepared = JoinEngine::prepareMatch(views[0], views[1], choices);
        if (!prepared) return fail(kWrongRequest, prepared.error());
        match.emplace(std::move(prepared).value());
    }
    const KeyJoin* prepared = match ? &*match : nullptr;

    if (Status written = joinAndWrite(request, views, choices, prepared); !written)
        return fail(kFailed, written.error());
    if (!request.quiet) {
        if (const std::string said = JoinEngine::summary(views[0], views[1], choices, prepared);
            !said.empty()) {
            std::fprintf(stderr, "korvelin-cli: %s\n", said.c_str());
        }
    }
    return 0;
}

}  // namespace

int runJoin(int argc, char** argv) {
    auto parsed = JoinOptions::parse(argc, argv);
    if (!parsed) return fail(kWrongRequest, parsed.error());
    JoinOptions& request = parsed.value();
    if (request.help) {
        std::fputs(JoinOptions::usage(), stdout);
        return 0;
    }

    // Memory can run out where no bound foresees it: one line saying what
    // could not be done, on what, and status 1, not an abort.
    try {
        return readListAndJoin(request);
    } catch (const std::bad_alloc&) {
        return fail(kFailed, "Not enough memory to join " + request.shown[0] + " (" +
                                 Numbers::megabytes(Files::size(request.files[0])) + ") and " +
                                 request.shown[1] + " (" +
                                 Numbers::megabytes(Files::size(request.files[1])) + ")");
    }
}

}  // namespace korvelin::cli
