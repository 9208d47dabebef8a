#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {

class ListViewData;

// The names of a table's columns, read from its header rows.
//
// Column c is named by the texts of the header rows at position c, top to
// bottom, each with its white space folded, leaving out empty texts and texts
// the column already has (a cell spanning two header rows, or a group title
// over several columns, counts once), joined by " / ": a group row "Q1" over
// "Jan" names the column "Q1 / Jan". A column without such a text has no name
// ("") and is called "Column c".
struct ColumnNames {
    static constexpr std::string_view kJoiner = " / ";

    // `text(row, column)` is the text at a header row (1 … headerRows) and a
    // column (1 … columns).
    static std::vector<std::string> read(
        int headerRows, int columns,
        const std::function<std::string_view(int row, int column)>& text);
    // From a list view's header rows.
    static std::vector<std::string> of(const ListViewData& view);

    // "Column c".
    static std::string generic(int column);
    // The name, or "Column c" when there is none.
    static std::string orGeneric(std::string_view name, int column);
    // What a side's lists show for column c: "Column c · name", or
    // "Column c" for a column without a name.
    static std::string caption(int column, std::string_view name);

    // Makes every name unique, in order: a name met again gets " (2)", then
    // " (3)", …, skipping any that is taken already, so the columns of a
    // saved CSV or workbook can be told apart.
    static void makeUnique(std::vector<std::string>& names);
};

}  // namespace korvelin
