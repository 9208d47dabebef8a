#include "join/JoinEngine.h"

#include <algorithm>

#include "join/ResultDocument.h"

namespace korvelin {
namespace {

// Rows of one list view, one output row each (the append join). Side 2 runs
// the same statements 18 step numbers further on.
void appendListedRows(const ListViewData& view, int offset, RowSink& sink, GuardedProcedure& g) {
    int rows = 0;
    g.step(122 + offset, [&] { rows = view.itemCount(); });
    for (int i = 1; i <= rows;) {
        g.step(124 + offset, [&] { sink.rowStart(); });
        int columns = 0;
        g.step(126 + offset, [&] { columns = view.columnHeaderCount(); });
        for (int c = 1; c <= columns;) {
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

// Row i of file #1 beside row i of file #2, without file #2's common column
// `k2`; a file without row i gives a filler for each of its columns.
void appendPairedRows(const ListViewData& view1, const ListViewData& view2, int k2, RowSink& sink,
                      GuardedProcedure& g) {
    int rows1 = 0;
    int rows2 = 0;
    int rows = 0;
    if (g.when(160, [&] {
            rows1 = view1.itemCount();
            rows2 = view2.itemCount();
            return rows1 > rows2;
        })) {
        g.step(162, [&] { rows = rows1; });
    } else {
        g.step(164, [&] { rows = rows2; });
    }
    for (int i = 1; i <= rows;) {
        g.step(168, [&] { sink.rowStart(); });

        int columns = 0;
        if (g.when(170, [&] { return i <= view1.itemCount(); })) {
            g.step(172, [&] { columns = view1.columnHeaderCount(); });
            for (int c = 1; c <= columns;) {
                if (g.when(174, [&] { return c == 1; })) {
                    g.step(176, [&] { sink.cell(view1.itemText(i)); });
                } else {
                    g.step(178, [&] { sink.cell(view1.subItem(i, c - 1)); });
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
        if (g.when(188, [&] { return i <= view2.itemCount(); })) {
            g.step(190, [&] { columns = view2.columnHeaderCount(); });
            for (int c = 1; c <= columns;) {
                if (g.when(192, [&] { return c != k2; })) {
                    if (g.when(194, [&] { return c == 1; })) {
                        g.step(196, [&] { sink.cell(view2.itemText(i)); });
                    } else {
                        g.step(198, [&] { sink.cell(view2.subItem(i, c - 1)); });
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

std::size_t listedRowSize(const ListViewData& view, int i, int skip) {
    std::size_t size = 0;
    for (int c = 1; c <= view.columnHeaderCount(); ++c) {
        if (c != skip) size += ResultDocument::cellSize(view.cell(i, c));
    }
    return size;
}

std::size_t fillerSize(const ListViewData& view) {
    return static_cast<std::size_t>(view.columnHeaderCount()) * ResultDocument::kFiller.size();
}

}  // namespace

std::string_view JoinEngine::missingChoice(const JoinChoices& choices) {
    if (choices.option == JoinOption::Append) return {};
    if (choices.common1 < 0) return kMissingCommon1;
    if (choices.common2 < 0) return kMissingCommon2;
    return {};
}

Result<KeyJoin> JoinEngine::prepareMatch(const ListViewData& view1, const ListViewData& view2,
                                         const JoinChoices& choices) {
    auto match = KeyJoin::prepare(view1, choices.common1 + 1, view2, choices.common2 + 1);
    if (!match) return match;
    if (Status fits = KeyJoin::checkLimit(match.value().size(choices.keep)); !fits)
        return Error{fits.error()};
    return match;
}

void JoinEngine::appendRows(const ListViewData& view1, const ListViewData& view2,
                            const JoinChoices& choices, RowSink& sink, GuardedProcedure& g,
                            const KeyJoin* match) {
    if (g.when(120, [&] { return choices.option == JoinOption::Append; })) {
        appendListedRows(view1, 0, sink, g);
        appendListedRows(view2, 18, sink, g);
    } else if (g.when(158, [&] { return choices.option == JoinOption::SideBySide; })) {
        appendPairedRows(view1, view2, choices.common2 + 1, sink, g);
    } else if (g.when(230, [&] { return choices.option == JoinOption::Match; })) {
        // A caller without a prepared match gets the same refusals, as a
        // failed step, rather than a result past the limit.
        g.step(232, [&]() -> Status {
            if (match) {
                match->write(choices.keep, sink);
                return {};
            }
            auto prepared = prepareMatch(view1, view2, choices);
            if (!prepared) return Error{prepared.error()};
            prepared.value().write(choices.keep, sink);
            return {};
        });
    }
}

std::size_t JoinEngine::documentSize(const ListViewData& view1, const ListViewData& view2,
                                     const JoinChoices& choices) {
    if (choices.option == JoinOption::Match) {
        auto match = KeyJoin::prepare(view1, choices.common1 + 1, view2, choices.common2 + 1);
        if (!match) return ResultDocument::kHead.size() + ResultDocument::kEnd.size();
        return static_cast<std::size_t>(match.value().size(choices.keep).documentBytes);
    }
    constexpr std::size_t kRowFrame =
        ResultDocument::kRowStart.size() + ResultDocument::kRowEnd.size();
    std::size_t size = ResultDocument::kHead.size() + ResultDocument::kEnd.size();
    if (choices.option == JoinOption::Append) {
        for (const ListViewData* view : {&view1, &view2}) {
            for (int i = 1; i <= view->itemCount(); ++i)
                size += kRowFrame + listedRowSize(*view, i, 0);
        }
        return size;
    }
    const int rows = std::max(view1.itemCount(), view2.itemCount());
    for (int i = 1; i <= rows; ++i) {
        size += kRowFrame;
        size += i <= view1.itemCount() ? listedRowSize(view1, i, 0) : fillerSize(view1);
        size += i <= view2.itemCount() ? listedRowSize(view2, i, choices.common2 + 1)
                                       : fillerSize(view2);
    }
    return size;
}

std::string JoinEngine::document(const ListViewData& view1, const ListViewData& view2,
                                 const JoinChoices& choices, GuardedProcedure& guard,
                                 const KeyJoin* match) {
    ResultDocument document;
    guard.step(118, [&] {
        // A prepared match knows its size without a second index of keys.
        document.reserve(match ? static_cast<std::size_t>(match->size(choices.keep).documentBytes)
                               : documentSize(view1, view2, choices));
        document.begin();
    });
    appendRows(view1, view2, choices, document, guard, match);
    guard.step(212, [&] { document.end(); });
    return document.take();
}

}  // namespace korvelin
