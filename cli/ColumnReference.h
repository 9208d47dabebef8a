#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Result.h"

namespace korvelin {
class ListViewData;
}

namespace korvelin::cli {

// What --common1 or --common2 says: the key columns of one table, in order,
// comma-separated, each by its number from 1 ("Column N" too) or by its name
// (or by its caption, "Column N · name"). Which column a name means is known
// only once the table is listed, so the value is taken as it is when the
// options are read and turned into columns by resolve().
class ColumnReference {
public:
    // The value of --common1 (side 1) or --common2 (side 2); an empty value
    // names no column and is refused.
    static Result<ColumnReference> parse(int side, std::string value);

    // The columns the value names in the listed table of `file`, 1-based, in
    // the order given. A value with commas that is one column's name as a
    // whole is that column; otherwise each part between commas names one
    // column, white space around it left out. Refused: a part that names no
    // column or several, a plain number that is also another column's name
    // (it could mean either), an empty part, and a column named twice. A
    // number past the table's last column is the join's to refuse, as it
    // refuses one from the page.
    Result<std::vector<int>> resolve(const ListViewData& view, const std::string& file) const;

    // The key columns of table 1 and of table 2, 1-based, paired in order.
    using Pairs = std::array<std::vector<int>, 2>;
    // Both options resolved in their listed tables (`files` for messages),
    // and the checks only the listing allows: as many columns on each side,
    // and side by side (`sideBySide`), which pairs rows by position, one
    // column of each table, inside it. The match's own check names a key
    // column outside its table.
    static Result<Pairs> resolvePairs(const ColumnReference& common1,
                                      const ColumnReference& common2,
                                      const ListViewData (&views)[2], const std::string (&files)[2],
                                      bool sideBySide);

    // "--common1" or "--common2".
    std::string option() const { return "--common" + std::to_string(side_); }
    const std::string& value() const { return value_; }

    // A positive decimal, optionally after `prefix` ("Table ", "Column ").
    static std::optional<int> number(std::string_view text, std::string_view prefix);

private:
    ColumnReference(int side, std::string value) : side_(side), value_(std::move(value)) {}

    // The columns whose name or caption is `text`; a column without a name
    // has no caption to match either.
    static std::vector<int> named(std::string_view text, const std::vector<std::string>& names,
                                  const ListViewData& view);
    // The one column of one part of the value.
    Result<int> part(const std::string& text, const std::vector<std::string>& names,
                     const ListViewData& view, const std::string& file) const;
    std::string notOneColumn(const std::string& text, std::size_t found,
                             const std::string& file) const;

    int side_;
    std::string value_;
};

}  // namespace korvelin::cli
