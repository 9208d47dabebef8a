/*
 * Turns the text of --common1 or --common2 into 1-based key columns of a listed table. parse()
 * only keeps the text and side, and checks just that it is not empty. resolve() reads the table's
 * column names once, tries the whole value as one name, and otherwise splits it at commas and has
 * part() resolve each piece. resolvePairs() runs resolve() for both sides, then checks that the
 * two lists fit together: equal lengths, and a single column each when rows are paired side by
 * side.
 */
#include "cli/ColumnReference.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/ColumnNames.h"
#include "base/ListViewData.h"

namespace korvelin::cli {
namespace {

// Only spaces and tabs are cut. Text made only of them gives an empty view, which resolve() then
// refuses as an empty part; for example " 2 \t" gives "2".
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parts between the value's commas, each without the white space around it.
std::vector<std::string> parts(std::string_view value) {
    // There is always at least one part. For example "2,,3" gives "2", "" and "3", a trailing
    // comma gives an empty last part, and "" gives a single empty part.
    std::vector<std::string> list;
    for (;;) {
        const std::size_t comma = value.find(',');
        list.emplace_back(trimmed(value.substr(0, comma)));
        if (comma == std::string_view::npos) return list;
        value.remove_prefix(comma + 1);
    }
}

// Gives "1 column" but "0 columns" and "2 columns".
std::string columnCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " column" : " columns");
}

}  // namespace

// Only the empty string is refused here. A value of spaces alone passes, and resolve() refuses it
// later as an empty part.
Result<ColumnReference> ColumnReference::parse(int side, std::string value) {
    if (value.empty()) {
        return Error{"--common" + std::to_string(side) +
                     " wants a column number from 1 or a header text, not ''"};
    }
    return ColumnReference(side, std::move(value));
}

// The prefix is cut only when present, so both "Column 3" and "3" give 3. from_chars takes no sign
// and must use up the whole text. "+3", "3x", "0", "-1", "" and values too large for int all give
// nullopt.
std::optional<int> ColumnReference::number(std::string_view text, std::string_view prefix) {
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

// A column counts once, even when both its name and its header equal the text. A column whose name
// is empty is skipped, even if its header matches.
std::vector<int> ColumnReference::named(std::string_view text,
                                        const std::vector<std::string>& names,
                                        const ListViewData& view) {
    std::vector<int> found;
    for (int c = 1; c <= static_cast<int>(names.size()); ++c) {
        const std::string& name = names[static_cast<std::size_t>(c - 1)];
        if (!name.empty() && (name == text || view.columnHeader(c) == text)) found.push_back(c);
    }
    return found;
}

std::string ColumnReference::notOneColumn(const std::string& text, std::size_t found,
                                          const std::string& file) const {
    // With no match, the message says where names come from. With several matches, it asks for a
    // number instead.
    return option() + " '" + text + "' names " +
           (found == 0 ? std::string("no column") : std::to_string(found) + " columns") +
           " of the table of " + file +
           (found == 0 ? " (a column's name comes from the table's header rows: its thead, or a "
                         "first row of th cells, or the first row with --header" +
                             std::to_string(side_) + " yes)"
                       : "; give the column's number");
}

Result<int> ColumnReference::part(const std::string& text, const std::vector<std::string>& names,
                                  const ListViewData& view, const std::string& file) const {
    // "Column N" is taken as N with no further check, even past the last column. A bare "N" is
    // refused only if a column other than N has the exact name "N". For example, "2" where column
    // 5 is named "2" is refused, while column 2 itself named "2" is fine.
    if (const auto n = number(text, "Column ")) {
        // A plain number that is also another column's name could mean
        // either; it is refused, naming both, rather than guessed.
        if (text.starts_with("Column ")) return *n;
        for (int c = 1; c <= static_cast<int>(names.size()); ++c) {
            if (c == *n || names[static_cast<std::size_t>(c - 1)] != text) continue;
            return Error{option() + " " + text + " could mean two columns of the table of " + file +
                         ": column " + text + " by its number, or column " + std::to_string(c) +
                         ", whose name is \"" + text + "\"; give \"Column " + text +
                         "\" or \"Column " + std::to_string(c) + "\""};
        }
        return *n;
    }
    // Text that is not a number must name exactly one column by name or header.
    const std::vector<int> found = named(text, names, view);
    if (found.size() != 1) return Error{notOneColumn(text, found.size(), file)};
    return found.front();
}

Result<std::vector<int>> ColumnReference::resolve(const ListViewData& view,
                                                  const std::string& file) const {
    const std::vector<std::string> names = ColumnNames::of(view);
    // A name may hold a comma ("Smith, J."): the whole value naming a
    // column wins over reading it as a list.
    if (value_.find(',') != std::string::npos) {
        const std::vector<int> whole = named(value_, names, view);
        if (whole.size() == 1) return whole;
        if (whole.size() > 1) return Error{notOneColumn(value_, whole.size(), file)};
    }
    std::vector<int> columns;
    std::vector<std::string> texts;
    // Parts are resolved in order, and the first failing part's error is returned.
    for (std::string& text : parts(value_)) {
        if (text.empty()) {
            return Error{option() + " '" + value_ +
                         "' has an empty place before, between or after its commas; give the "
                         "columns as 2,3 or by their names"};
        }
        const Result<int> column = part(text, names, view, file);
        if (!column) return Error{column.error()};
        // texts runs parallel to columns, so a duplicate can quote both spellings. For example,
        // "2,Column 2" names column 2 twice ('2' and 'Column 2').
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] != column.value()) continue;
            return Error{option() + " names column " + std::to_string(column.value()) + " twice" +
                         (texts[i] == text ? "" : " ('" + texts[i] + "' and '" + text + "')") +
                         "; a key column counts once"};
        }
        columns.push_back(column.value());
        texts.push_back(std::move(text));
    }
    return columns;
}

Result<ColumnReference::Pairs> ColumnReference::resolvePairs(const ColumnReference& common1,
                                                             const ColumnReference& common2,
                                                             const ListViewData (&views)[2],
                                                             const std::string (&files)[2],
                                                             bool sideBySide) {
    // Index s means the same table in references, views, files and keys.
    const ColumnReference* references[2] = {&common1, &common2};
    Pairs keys;
    for (std::size_t s = 0; s < 2; ++s) {
        auto columns = references[s]->resolve(views[s], files[s]);
        if (!columns) return Error{columns.error()};
        keys[s] = std::move(columns).value();
    }
    const std::size_t n1 = keys[0].size(), n2 = keys[1].size();
    // The message names the side with more than one column, checking side 1 first. For example,
    // --common1 "1,2" with --common2 "3" reports that --common1 names 2 columns.
    if (sideBySide && (n1 > 1 || n2 > 1)) {
        const ColumnReference& many = *references[n1 > 1 ? 0 : 1];
        return Error{
            "--side-by-side pairs rows by position and takes one common column of each "
            "table, but " +
            many.option() + " " + many.value() + " names " + columnCount(std::max(n1, n2)) +
            "; several key columns go with --match"};
    }
    if (n1 != n2) {
        return Error{"--common1 names " + columnCount(n1) + " and --common2 names " +
                     columnCount(n2) + "; the match pairs them in order, so give each as many"};
    }
    // resolve() never returns an empty list, so front() is safe here and is the single key. Only
    // side by side checks its range here; a match leaves that to the join.
    for (std::size_t s = 0; sideBySide && s < 2; ++s) {
        const int columns = views[s].columnHeaderCount();
        if (keys[s].front() > columns) {
            return Error{references[s]->option() + " " + std::to_string(keys[s].front()) +
                         " is outside the table of " + files[s] + ", which has " +
                         columnCount(static_cast<std::size_t>(columns))};
        }
    }
    return keys;
}

}  // namespace korvelin::cli
