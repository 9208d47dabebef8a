#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ListViewData.h"
#include "base/Result.h"
#include "join/KeyJoin.h"
#include "join/ResultDocument.h"
#include "join/RowSink.h"

namespace korvelin {

class GuardedProcedure;

// The ways of joining, as the join-options page offers them.
enum class JoinOption {
    Append,      // "Append Tables Up and Down"
    SideBySide,  // "Join Tables Left and Right By Common Column Of Data"
    Match,       // "Match Rows By Common Column Values"
};

// The page's choices when "Start Joining" is pressed.
struct JoinChoices {
    JoinOption option = JoinOption::Append;
    int common1 = -1;  // selected list index of file #1's common-column list; -1 for none
    int common2 = -1;  // the same for file #2
    KeyJoinMode keep = KeyJoinMode::Inner;  // which rows the match keeps
    // Append: file #2's columns go under file #1's columns of the same name
    // (its other columns at the right) rather than by position.
    bool appendByNames = false;
    // The match's further key columns (list indexes, as common1 and common2),
    // paired in order: a second and a third column that must match too.
    std::vector<int> moreKeys1;
    std::vector<int> moreKeys2;
    // How the match compares its keys.
    KeyFolding folding;

    // The match's key columns of each file, 1-based, the common column first.
    std::vector<int> keys1() const { return keyColumns(common1, moreKeys1); }
    std::vector<int> keys2() const { return keyColumns(common2, moreKeys2); }

private:
    static std::vector<int> keyColumns(int common, const std::vector<int>& more) {
        std::vector<int> keys{common + 1};
        for (const int key : more) keys.push_back(key + 1);
        return keys;
    }
};

// The joins of the join-options page over the two list views it holds.
//
// The join reads nothing but the two list views and the choices. Side by
// side, rows are paired by position; the common column of file #1 must be
// chosen but changes nothing, and that of file #2 is left out of the
// right-hand part. The match pairs rows by their common columns' values
// (KeyJoin) and keeps the rows `keep` says.
// Where one file has no row, each of its columns gets a filler cell.
//
// A view's header rows (its first headerRowCount() items) are never joined
// as data: when either view has any, the result starts with one header row
// of the result's column names (columnNames()), and data rows pair, match
// and append from each view's first data row. Without header rows on either
// side the rows are those of the views, as they always were.
//
// The join is plain code for every caller but "Start Joining", which runs
// the same statements as its numbered steps (the document() that takes its
// guard).
class JoinEngine {
public:
    // The match of rows by value, its index of file #2's keys built once:
    // an error names a common column outside its table, or a result over
    // KeyJoin::kMaxCells, before anything of the result is built.
    static Result<KeyJoin> prepareMatch(const ListViewData& view1, const ListViewData& view2,
                                        const JoinChoices& choices);

    // The body rows of the chosen join, into `sink`. The match writes
    // through `match` when the caller prepared it, and prepares it itself
    // otherwise; then its refusal (prepareMatch's error) comes back, and the
    // sink has had the header row only.
    static Status appendRows(const ListViewData& view1, const ListViewData& view2,
                             const JoinChoices& choices, RowSink& sink,
                             const KeyJoin* match = nullptr);

    // The names of the result's columns, each unique, or none when neither
    // view has header rows: file #1's names then file #2's (without its
    // common column) side by side and in the match; appended by position,
    // file #1's names where it has them, else file #2's; appended by names,
    // file #1's names and then file #2's names that file #1 lacks. A column
    // without a name is called "Column c".
    static std::vector<std::string> columnNames(const ListViewData& view1,
                                                const ListViewData& view2,
                                                const JoinChoices& choices);
    // The number of columns of the result.
    static std::size_t width(const ListViewData& view1, const ListViewData& view2,
                             const JoinChoices& choices);

    // One line on what the join did, for the user to read beside the result,
    // or "" when there is nothing worth saying: how many rows matched, that
    // the rows paired by position differ in their common columns, or that
    // one file had no table to append.
    static std::string summary(const ListViewData& view1, const ListViewData& view2,
                               const JoinChoices& choices, const KeyJoin* match = nullptr);

    // The whole result document without the temporary file: the same bytes
    // the preview page receives, for callers without a window.
    // `knownSize`, when the caller has counted it already, saves a second
    // pass over the cells to reserve the text.
    // A match refused as appendRows() says leaves a document without rows.
    static std::string document(const ListViewData& view1, const ListViewData& view2,
                                const JoinChoices& choices, const KeyJoin* match = nullptr,
                                std::size_t knownSize = 0);
    // The same document built as the numbered steps of "Start Joining"
    // under its guard: a failed step is reported with its number, and the
    // document goes on with the next one.
    static std::string document(const ListViewData& view1, const ListViewData& view2,
                                const JoinChoices& choices, GuardedProcedure& guard,
                                const KeyJoin* match, std::size_t knownSize);

    // The same document into `document`, which may spill it as it grows;
    // the failure is appendRows()'s.
    static Status writeDocument(const ListViewData& view1, const ListViewData& view2,
                                const JoinChoices& choices, ResultDocument& document,
                                const KeyJoin* match = nullptr);

    // A result held whole (the preview's) larger than this is refused before
    // it is built: the document, its temporary file, the text read back and
    // the preview's copy together would pass a gigabyte.
    static constexpr std::uint64_t kMaxHeldBytes = std::uint64_t{256} << 20;
    // The refusal for a document of `bytes`, or nothing when it may be held.
    static Status checkHeldSize(std::uint64_t bytes);

    // Bytes of the document for these views and choices (an upper bound
    // should a cell drop out on a failure), so it can be built in one piece.
    static std::size_t documentSize(const ListViewData& view1, const ListViewData& view2,
                                    const JoinChoices& choices);
};

}  // namespace korvelin
