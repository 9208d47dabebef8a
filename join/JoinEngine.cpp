/*
 * Turns two listed tables into the rows of a join and sends them to a RowSink. The rows are
 * appended by position or by column names, paired by row number, or matched on key columns through
 * KeyJoin. Each row routine is a template over a steps policy, so the same code runs under
 * GuardedProcedure with its step numbers or under PlainSteps. appendJoinedRows first gives the
 * sink the width and, when either view has header rows, a header row, then picks the routine. The
 * document entry points wrap it in begin and end after reserving a size that documentSize gets
 * from a counting sink or from a prepared KeyJoin.
 */
#include "join/JoinEngine.h"

#include <algorithm>
#include <optional>

#include "base/ColumnNames.h"
#include "base/GuardedProcedure.h"
#include "base/Numbers.h"
#include "base/PlainSteps.h"
#include "join/ResultDocument.h"

namespace korvelin {
namespace {

// The joins below are written once over a steps policy: GuardedProcedure
// runs each statement as the numbered step of "Start Joining" it is, with
// that routine's error report and its going on after a failed step;
// PlainSteps runs the bare statements for every other caller. The numbers
// are those of "Start Joining" and must stay as they are: its error report
// names them.

// Rows of one list view, one output row each (the append join). Side 2 runs
// the same statements 18 step numbers further on.
template <typename Steps>
void appendListedRows(const ListViewData& view, int offset, RowSink& sink, Steps& g) {
    int rows = 0;
    g.step(122 + offset, [&] { rows = view.itemCount(); });
    // Starts past the view's header rows, so only data rows are appended; i is stepped at the
    // loop's end, and a false return from advance ends the loop.
    for (int i = view.headerRowCount() + 1; i <= rows;) {
        g.step(124 + offset, [&] { sink.rowStart(); });
        int columns = 0;
        g.step(126 + offset, [&] { columns = view.columnHeaderCount(); });
        for (int c = 1; c <= columns;) {
            // Column 1 is the item's own text; later columns are sub-items, so column c reads
            // sub-item c − 1.
            if (g.when(128 + offset, [&] { return c == 1; })) {
                g.step(130 + offset, [&] { sink.cell(view.itemText(i)); });
            } else {
                g.step(132 + offset, [&] { sink.cell(view.subItem(i, c - 1)); });
            }
            if (!g.advance(134 + offset, [&] { ++c; })) break;
        }
        g.step(136 + offset, [&] { sink.rowEnd(); });
        if (!g.advance(138 + offset, [&] { ++i; })) break;
    }
}

// Data row i of file #1 beside data row i of file #2, without file #2's
// common column `k2`; a file without data row i gives a filler for each of
// its columns.
template <typename Steps>
void appendPairedRows(const ListViewData& view1, const ListViewData& view2, int k2, RowSink& sink,
                      Steps& g) {
    const int skip1 = view1.headerRowCount();
    const int skip2 = view2.headerRowCount();
    int rows1 = 0;
    int rows2 = 0;
    int rows = 0;
    // Both data row counts are read inside the condition, and the pairing runs to the longer file;
    // e.g. 5 and 3 data rows give 5 output rows, the last two with fillers for file #2.
    if (g.when(160, [&] {
            rows1 = view1.dataRowCount();
            rows2 = view2.dataRowCount();
            return rows1 > rows2;
        })) {
        g.step(162, [&] { rows = rows1; });
    } else {
        g.step(164, [&] { rows = rows2; });
    }
    for (int i = 1; i <= rows;) {
        g.step(168, [&] { sink.rowStart(); });

        int columns = 0;
        if (g.when(170, [&] { return i <= rows1; })) {
            g.step(172, [&] { columns = view1.columnHeaderCount(); });
            for (int c = 1; c <= columns;) {
                if (g.when(174, [&] { return c == 1; })) {
                    // skip1 + i turns data row i into the view's item index past its header rows.
                    g.step(176, [&] { sink.cell(view1.itemText(skip1 + i)); });
                } else {
                    g.step(178, [&] { sink.cell(view1.subItem(skip1 + i, c - 1)); });
                }
                if (!g.advance(180, [&] { ++c; })) break;
            }
        } else {
            g.step(182, [&] { columns = view1.columnHeaderCount(); });
            for (int c = 1; c <= columns;) {
                g.step(184, [&] { sink.filler(); });
                if (!g.advance(186, [&] { ++c; })) break;
            }
        }

        columns = 0;
        if (g.when(188, [&] { return i <= rows2; })) {
            g.step(190, [&] { columns = view2.columnHeaderCount(); });
            for (int c = 1; c <= columns;) {
                // File #2's common column k2, counted from 1, is left out of its data rows.
                if (g.when(192, [&] { return c != k2; })) {
                    if (g.when(194, [&] { return c == 1; })) {
                        g.step(196, [&] { sink.cell(view2.itemText(skip2 + i)); });
                    } else {
                        g.step(198, [&] { sink.cell(view2.subItem(skip2 + i, c - 1)); });
                    }
                }
                if (!g.advance(200, [&] { ++c; })) break;
            }
        } else {
            // One filler for every column of file #2, its common column included.
            g.step(202, [&] { columns = view2.columnHeaderCount(); });
            for (int c = 1; c <= columns;) {
                g.step(204, [&] { sink.filler(); });
                if (!g.advance(206, [&] { ++c; })) break;
            }
        }

        g.step(208, [&] { sink.rowEnd(); });
        if (!g.advance(210, [&] { ++i; })) break;
    }
}

// Where each of file #2's columns goes when appending by names: under file
// #1's first column of the same name that no earlier column of file #2 took,
// or else at the right, after every column placed before it.
struct NamedLayout {
    std::vector<int> target;  // by file #2's column c, at c − 1: the result's column
    // The result's column names: file #1's, then each name of file #2 that took no column of file
    // #1, in file #2's order.
    std::vector<std::string> names;
};

// The header rows' names, each passed through ColumnNames::orGeneric with its column number
// counted from 1, so every column has a name to be compared by.
std::vector<std::string> rawNames(const ListViewData& view) {
    std::vector<std::string> names = ColumnNames::of(view);
    for (std::size_t c = 0; c < names.size(); ++c)
        names[c] = ColumnNames::orGeneric(names[c], static_cast<int>(c) + 1);
    return names;
}

// Example: file #1 named A, B, A and file #2 named A, A, C give targets 1, 3, 4 and names A, B, A,
// C; a repeated name takes the next untaken column of file #1 before a new column is added.
NamedLayout namedLayout(const ListViewData& view1, const ListViewData& view2) {
    NamedLayout layout;
    layout.names = rawNames(view1);
    const std::vector<std::string> names2 = rawNames(view2);
    std::vector<bool> taken(layout.names.size(), false);
    for (const std::string& name : names2) {
        int target = 0;
        // Only file #1's columns can be taken, because `taken` keeps its first size, so two equal
        // new names of file #2 get two columns.
        for (std::size_t c = 0; c < layout.names.size() && c < taken.size(); ++c) {
            if (!taken[c] && layout.names[c] == name) {
                taken[c] = true;
                target = static_cast<int>(c) + 1;
                break;
            }
        }
        if (target == 0) {
            layout.names.push_back(name);
            target = static_cast<int>(layout.names.size());
        }
        layout.target.push_back(target);
    }
    return layout;
}

// The append by names: file #1's data rows, each filled out to the result's
// width, then file #2's, each cell under its column and a filler where it
// has none.
template <typename Steps>
void appendNamedRows(const ListViewData& view1, const ListViewData& view2, RowSink& sink,
                     Steps& g) {
    NamedLayout layout;
    // The append by names runs one step per output row, not one per statement as the other joins
    // do.
    g.step(240, [&] { layout = namedLayout(view1, view2); });
    const int width = static_cast<int>(layout.names.size());
    // File #1's rows are written as they stand and padded with fillers from columns1 + 1 up to the
    // width.
    const int columns1 = view1.columnHeaderCount();
    for (int i = view1.headerRowCount() + 1; i <= view1.itemCount(); ++i) {
        g.step(242, [&] {
            sink.rowStart();
            for (int c = 1; c <= columns1; ++c) sink.cell(view1.cell(i, c));
            for (int c = columns1 + 1; c <= width; ++c) sink.filler();
            sink.rowEnd();
        });
    }
    // Inverts target: source[r] is file #2's column under result column r, 0 where it has none,
    // and slot 0 is unused. E.g. targets 1, 3, 4 give source 0, 1, 0, 2, 3, so result column 2
    // gets a filler.
    std::vector<int> source(static_cast<std::size_t>(width) + 1, 0);  // result column → file #2's
    for (std::size_t c = 0; c < layout.target.size(); ++c)
        source[static_cast<std::size_t>(layout.target[c])] = static_cast<int>(c) + 1;
    for (int i = view2.headerRowCount() + 1; i <= view2.itemCount(); ++i) {
        g.step(244, [&] {
            sink.rowStart();
            for (int r = 1; r <= width; ++r) {
                const int c = source[static_cast<std::size_t>(r)];
                if (c > 0) {
                    sink.cell(view2.cell(i, c));
                } else {
                    sink.filler();
                }
            }
            sink.rowEnd();
        });
    }
}

// Counts what a document would hold, without holding it.
class SizeSink final : public RowSink {
public:
    // Each callback adds what ResultDocument would write for it, so one pass through this sink
    // gives a document's size without building it.
    void headerRow(const std::vector<std::string>& names) override {
        bytes += ResultDocument::headerSize(names);
    }
    void rowStart() override { bytes += ResultDocument::kRowStart.size(); }
    void cell(std::string_view text) override { bytes += ResultDocument::cellSize(text); }
    void filler() override { bytes += ResultDocument::kFiller.size(); }
    void rowEnd() override { bytes += ResultDocument::kRowEnd.size(); }
    std::size_t bytes = 0;
};

// Header rows in either view are enough for the result to get a header row.
bool hasNames(const ListViewData& view1, const ListViewData& view2) {
    return view1.headerRowCount() > 0 || view2.headerRowCount() > 0;
}

// The columns of a view that holds a table; an empty view adds none.
Result<KeyJoin> prepareKeys(const ListViewData& view1, const ListViewData& view2,
                            const JoinChoices& choices) {
    return KeyJoin::prepare(view1, choices.keys1(), view2, choices.keys2(), choices.folding);
}

// A view without items counts as having no columns even when it has headers, so an empty file does
// not widen an append.
int listedColumns(const ListViewData& view) {
    return view.itemCount() > 0 ? view.columnHeaderCount() : 0;
}

}  // namespace

Result<KeyJoin> JoinEngine::prepareMatch(const ListViewData& view1, const ListViewData& view2,
                                         const JoinChoices& choices) {
    // A failure to prepare the keys is returned unchanged; only a prepared match is checked
    // against the limit.
    auto match = prepareKeys(view1, view2, choices);
    if (!match) return match;
    // Counts all items, header rows included, times columns, in 64 bits so that large views cannot
    // overflow an int product.
    const auto cellsOf = [](const ListViewData& view) {
        return static_cast<std::uint64_t>(view.itemCount()) *
               static_cast<std::uint64_t>(view.columnHeaderCount());
    };
    if (Status fits =
            KeyJoin::checkLimit(match.value().size(choices.keep), cellsOf(view1) + cellsOf(view2));
        !fits)
        return Error{fits.error()};
    return match;
}

std::vector<std::string> JoinEngine::columnNames(const ListViewData& view1,
                                                 const ListViewData& view2,
                                                 const JoinChoices& choices) {
    // Without header rows in either view, no names are returned and no header row is written.
    if (!hasNames(view1, view2)) return {};
    std::vector<std::string> names;
    if (choices.option == JoinOption::Append && choices.appendByNames) {
        names = namedLayout(view1, view2).names;
    } else if (choices.option == JoinOption::Append) {
        const std::vector<std::string> names1 = ColumnNames::of(view1);
        const std::vector<std::string> names2 = ColumnNames::of(view2);
        // The positional append is as wide as the wider listed file, and each column takes file
        // #1's name, else file #2's, else a generic one; e.g. X, "" beside Y, Z, W gives X, Z, W.
        const int columns = static_cast<int>(width(view1, view2, choices));
        for (int c = 1; c <= columns; ++c) {
            const auto at = static_cast<std::size_t>(c - 1);
            std::string name = at < names1.size() ? names1[at] : std::string();
            if (name.empty() && at < names2.size()) name = names2[at];
            names.push_back(ColumnNames::orGeneric(name, c));
        }
    } else if (choices.option == JoinOption::Match && choices.keep == KeyJoinMode::AntiRight) {
        names = rawNames(view2);
    } else {
        names = rawNames(view1);
        // AntiLeft keeps only file #1's columns; every other case adds file #2's columns after
        // them.
        if (choices.option != JoinOption::Match || choices.keep != KeyJoinMode::AntiLeft) {
            // File #2's key columns are file #1's already.
            const std::vector<int> keys2 = choices.option == JoinOption::Match
                                               ? choices.keys2()
                                               : std::vector<int>{choices.common2 + 1};
            const std::vector<std::string> names2 = rawNames(view2);
            for (std::size_t c = 0; c < names2.size(); ++c) {
                if (std::find(keys2.begin(), keys2.end(), static_cast<int>(c) + 1) == keys2.end())
                    names.push_back(names2[c]);
            }
        }
    }
    // The names are made unique after both lists are joined, since the two files may share names.
    ColumnNames::makeUnique(names);
    return names;
}

std::size_t JoinEngine::width(const ListViewData& view1, const ListViewData& view2,
                              const JoinChoices& choices) {
    if (choices.option == JoinOption::Append) {
        if (choices.appendByNames) return namedLayout(view1, view2).names.size();
        return static_cast<std::size_t>(std::max(listedColumns(view1), listedColumns(view2)));
    }
    if (choices.option == JoinOption::Match) {
        // KeyJoin works out the match's width from the keep mode, both column counts and the key
        // count, which is the extra keys plus the first.
        return static_cast<std::size_t>(KeyJoin::width(choices.keep, view1.columnHeaderCount(),
                                                       view2.columnHeaderCount(),
                                                       choices.moreKeys1.size() + 1));
    }
    const int columns2 = view2.columnHeaderCount();
    // Side by side: all of file #1's columns plus file #2's without its common column; file #2
    // with no columns adds none instead of −1.
    return static_cast<std::size_t>(view1.columnHeaderCount() + std::max(columns2 - 1, 0));
}

namespace {

// The body rows of the chosen join, under `g`.
template <typename Steps>
void appendJoinedRows(const ListViewData& view1, const ListViewData& view2,
                      const JoinChoices& choices, RowSink& sink, Steps& g, const KeyJoin* match) {
    // The width and the header go first, in one step, so a sink knows both before any body row.
    g.step(238, [&] {
        sink.width(JoinEngine::width(view1, view2, choices));
        if (hasNames(view1, view2)) sink.headerRow(JoinEngine::columnNames(view1, view2, choices));
    });
    if (g.when(120, [&] { return choices.option == JoinOption::Append; })) {
        if (choices.appendByNames) {
            appendNamedRows(view1, view2, sink, g);
        } else {
            appendListedRows(view1, 0, sink, g);
            appendListedRows(view2, 18, sink, g);
        }
    } else if (g.when(158, [&] { return choices.option == JoinOption::SideBySide; })) {
        // common2 counts from 0, while the paired routine takes the column counting from 1.
        appendPairedRows(view1, view2, choices.common2 + 1, sink, g);
    } else if (g.when(230, [&] { return choices.option == JoinOption::Match; })) {
        // A caller without a prepared match gets the same refusals, as a
        // failed step, rather than a result past the limit.
        g.step(232, [&]() -> Status {
            if (match) {
                match->write(choices.keep, sink);
                return {};
            }
            auto prepared = JoinEngine::prepareMatch(view1, view2, choices);
            if (!prepared) return Error{prepared.error()};
            prepared.value().write(choices.keep, sink);
            return {};
        });
    }
}

// Brackets the rows with the document's begin and end under the caller's steps; it neither
// reserves nor returns the text.
template <typename Steps>
void writeWholeDocument(const ListViewData& view1, const ListViewData& view2,
                        const JoinChoices& choices, ResultDocument& document, Steps& g,
                        const KeyJoin* match) {
    g.step(118, [&] { document.begin(); });
    appendJoinedRows(view1, view2, choices, document, g, match);
    g.step(212, [&] { document.end(); });
}

template <typename Steps>
std::string wholeDocument(const ListViewData& view1, const ListViewData& view2,
                          const JoinChoices& choices, Steps& g, const KeyJoin* match,
                          std::size_t knownSize) {
    ResultDocument document;
    // A prepared match knows its size without a second index of keys.
    g.step(118, [&] {
        // The capacity comes from the caller's known size when it is nonzero, else from the
        // prepared match, else from a full counting pass.
        document.reserve(knownSize > 0 ? knownSize
                         : match ? static_cast<std::size_t>(match->size(choices.keep).documentBytes)
                                 : JoinEngine::documentSize(view1, view2, choices));
    });
    writeWholeDocument(view1, view2, choices, document, g, match);
    return document.take();
}

}  // namespace

Status JoinEngine::appendRows(const ListViewData& view1, const ListViewData& view2,
                              const JoinChoices& choices, RowSink& sink, const KeyJoin* match) {
    // PlainSteps keeps a failed step, such as the match's refusal, and failure() returns it.
    PlainSteps steps;
    appendJoinedRows(view1, view2, choices, sink, steps, match);
    return steps.failure();
}

std::size_t JoinEngine::documentSize(const ListViewData& view1, const ListViewData& view2,
                                     const JoinChoices& choices) {
    // For a match the size is the header plus KeyJoin's documentBytes; when the keys cannot be
    // prepared, only the frame and header count, as the match step then writes no rows.
    const std::size_t frame = ResultDocument::kHead.size() + ResultDocument::kEnd.size();
    if (choices.option == JoinOption::Match) {
        // The match knows its size from its index, without a pass per pair.
        const std::size_t header =
            hasNames(view1, view2) ? ResultDocument::headerSize(columnNames(view1, view2, choices))
                                   : 0;
        auto match = prepareKeys(view1, view2, choices);
        if (!match) return frame + header;
        return header + static_cast<std::size_t>(match.value().size(choices.keep).documentBytes);
    }
    SizeSink counted;
    // Only the match has a step that can refuse, and it is sized above.
    (void)appendRows(view1, view2, choices, counted);
    return frame + counted.bytes;
}

Status JoinEngine::checkHeldSize(std::uint64_t bytes) {
    // The limit is inclusive: a document of exactly kMaxHeldBytes bytes may still be previewed.
    if (bytes <= kMaxHeldBytes) return {};
    return Error{"The joined table would take " + Numbers::megabytes(bytes) +
                 " as a document; at most " + Numbers::megabytes(kMaxHeldBytes) +
                 " can be previewed. Choose other common columns or the join of matching rows "
                 "only, or join the files with korvelin-cli join -o FILE, which writes a result "
                 "of any size as it is made."};
}

std::string JoinEngine::summary(const ListViewData& view1, const ListViewData& view2,
                                const JoinChoices& choices, const KeyJoin* match) {
    if (choices.option == JoinOption::Append) {
        const bool none1 = view1.itemCount() == 0;
        const bool none2 = view2.itemCount() == 0;
        // No note is needed when both views have items or both have none; only when exactly one is
        // empty does the user get one.
        if (none1 == none2) return {};
        return none2 ? "HTML File #2 has no tables: the result holds file #1's rows only."
                     : "HTML File #1 has no tables: the result holds file #2's rows only.";
    }
    if (choices.option == JoinOption::Match) {
        // Without a caller's match, one is prepared and kept in the optional so that match can
        // point to it; if preparing fails, there is no summary.
        std::optional<KeyJoin> prepared;
        if (!match) {
            auto made = prepareKeys(view1, view2, choices);
            if (!made) return {};
            prepared.emplace(std::move(made).value());
            match = &*prepared;
        }
        const KeyJoin::Counts counts = match->counts();
        const auto rows = [](std::uint64_t n) {
            return Numbers::grouped(n) + (n == 1 ? " row" : " rows");
        };
        // The matched count of file #1 and the count of file #2 get "row" or "rows" by number;
        // e.g. "1 row of file #1 matched, 3 did not; 2 rows of file #2 matched nothing."
        return rows(counts.matched1) + " of file #1 matched, " +
               Numbers::grouped(counts.unmatched1) + " did not; " + rows(counts.unmatched2) +
               " of file #2 matched nothing.";
    }
    // Side by side: rows pair by position, which is rarely what the user
    // meant when their common columns disagree.
    const int k1 = choices.common1 + 1;
    const int k2 = choices.common2 + 1;
    // If either common column is outside its view's columns, no summary is given.
    if (k1 < 1 || k1 > view1.columnHeaderCount() || k2 < 1 || k2 > view2.columnHeaderCount())
        return {};
    // Only rows that pair are compared; e.g. 10 and 7 data rows give 7 pairs.
    const int pairs = std::min(view1.dataRowCount(), view2.dataRowCount());
    int differ = 0;
    std::string scratch1;
    std::string scratch2;
    // The keys are folded with a default KeyFolding, not choices.folding, each into its own
    // scratch string, so key1 stays valid while key2 is made.
    const KeyFolding folding;
    for (int i = 1; i <= pairs; ++i) {
        const std::string_view key1 =
            folding.key(view1.cell(view1.headerRowCount() + i, k1), scratch1);
        const std::string_view key2 =
            folding.key(view2.cell(view2.headerRowCount() + i, k2), scratch2);
        if (key1 != key2) ++differ;
    }
    if (differ == 0) return {};
    return "In " + std::to_string(differ) + " of " + std::to_string(pairs) +
           " row pairs the common columns differ: rows are paired by position. To pair them "
           "by value, choose Match Rows By Common Column Values.";
}

std::string JoinEngine::document(const ListViewData& view1, const ListViewData& view2,
                                 const JoinChoices& choices, const KeyJoin* match,
                                 std::size_t knownSize) {
    PlainSteps steps;
    return wholeDocument(view1, view2, choices, steps, match, knownSize);
}

std::string JoinEngine::document(const ListViewData& view1, const ListViewData& view2,
                                 const JoinChoices& choices, GuardedProcedure& guard,
                                 const KeyJoin* match, std::size_t knownSize) {
    return wholeDocument(view1, view2, choices, guard, match, knownSize);
}

Status JoinEngine::writeDocument(const ListViewData& view1, const ListViewData& view2,
                                 const JoinChoices& choices, ResultDocument& document,
                                 const KeyJoin* match) {
    PlainSteps steps;
    // Writes into the caller's document without reserving, so sizing it is left to the caller.
    writeWholeDocument(view1, view2, choices, document, steps, match);
    return steps.failure();
}

}  // namespace korvelin
