/*
 * Builds column names from header-row texts by joining each column's distinct folded texts. It
 * also gives fallback captions and a pass that makes names unique.
 */
#include "base/ColumnNames.h"

#include <algorithm>
#include <unordered_set>

#include "base/ListViewData.h"
#include "base/SpaceFolding.h"

namespace korvelin {

std::vector<std::string> ColumnNames::read(int headerRows, int columns,
                                           const std::function<std::string_view(int, int)>& text) {
    // There is one empty name per column, so a table without header rows still gets a list of the
    // right length; a negative count gives none.
    std::vector<std::string> names(static_cast<std::size_t>(std::max(columns, 0)));
    if (headerRows <= 0) return names;
    std::vector<std::string> parts;
    std::string scratch;
    for (int c = 1; c <= columns; ++c) {
        parts.clear();
        for (int r = 1; r <= headerRows; ++r) {
            // The folded text may live in scratch, which the next row overwrites, so each part is
            // copied into parts.
            const std::string_view part = SpaceFolding::folded(text(r, c), scratch);
            // Duplicates are checked only within this column: "Q1" over "Jan" in one column and
            // "Q1" over "Feb" in the next give "Q1 / Jan" and "Q1 / Feb".
            if (part.empty() || std::find(parts.begin(), parts.end(), part) != parts.end())
                continue;
            parts.emplace_back(part);
        }
        std::string& name = names[static_cast<std::size_t>(c - 1)];
        for (const std::string& part : parts) {
            if (!name.empty()) name += kJoiner;
            name += part;
        }
    }
    return names;
}

std::vector<std::string> ColumnNames::of(const ListViewData& view) {
    return read(view.headerRowCount(), view.columnHeaderCount(),
                [&view](int row, int column) { return view.cell(row, column); });
}

std::string ColumnNames::generic(int column) {
    return "Column " + std::to_string(column);
}

std::string ColumnNames::orGeneric(std::string_view name, int column) {
    return name.empty() ? generic(column) : std::string(name);
}

std::string ColumnNames::caption(int column, std::string_view name) {
    if (name.empty()) return generic(column);
    return generic(column) + " \u00B7 " + std::string(name);
}

void ColumnNames::makeUnique(std::vector<std::string>& names) {
    // taken holds every original name, so a suffix cannot collide with a later column's own name:
    // ["a", "a", "a (2)"] turns the second "a" into "a (3)".
    std::unordered_set<std::string> taken(names.begin(), names.end());
    std::unordered_set<std::string> used;
    for (std::string& name : names) {
        // The first time a name is met it stays as it is.
        if (used.insert(name).second) continue;
        for (int n = 2;; ++n) {
            std::string candidate = name + " (" + std::to_string(n) + ")";
            if (taken.contains(candidate) || used.contains(candidate)) continue;
            used.insert(candidate);
            taken.insert(candidate);
            name = std::move(candidate);
            break;
        }
    }
}

}  // namespace korvelin
