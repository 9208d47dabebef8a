/*
 * Fills a list view from one stored table of a side and returns the captions for the common-column
 * choice. headed() does the shared part: it empties the view, checks the list index and the cell
 * limit, and adds generic headers. Then list() or take() adds the rows and setHeaderRows()
 * finishes. list() points the view at the store's arena by ids, while take() moves the side's
 * texts into the view with per-row ranges.
 */
#include "join/ColumnListing.h"

#include <algorithm>

#include "base/ColumnNames.h"

namespace korvelin {
namespace {

// Holds the view in one update for the length of a listing.
class UpdateScope {
public:
    // Begins the update when made and ends it when destroyed, so every early return from a listing
    // still ends it.
    explicit UpdateScope(ListViewData& view) : view_(view) { view_.beginUpdate(); }
    ~UpdateScope() { view_.endUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    ListViewData& view_;
};

}  // namespace

std::string ColumnListing::columnCaption(int column) {
    return ColumnNames::generic(column);
}

long long ColumnListing::listable(const CellMap& cells, int table, int rows) {
    long long stored = 0;
    // Sums the cells the table really stores; e.g. 1,000 rows of 30 cells give 30,000, so
    // kMaxCells holds, while 12 million stored cells would raise the limit to 24 million.
    for (int row = 1; row <= rows; ++row) stored += cells.cellCount(table, row);
    return std::max(kMaxCells, 2 * stored);
}

Result<std::vector<std::string>> ColumnListing::list(const RowStore& store, int side, int listIndex,
                                                     int table, ListViewData& view) {
    return list(store.side(side), listIndex, table, view);
}

// The rows and columns of the table a listing lists, with the view emptied
// and its columns headed; an error when there is no such table to list.
Result<std::pair<int, int>> ColumnListing::headed(const RowStore::ConstSide& side, int listIndex,
                                                  int table, ListViewData& view) {
    view.clearItems();
    view.clearColumnHeaders();

    // The side's lists count from 1, so list index 0 is position 1; the table must exist in both
    // the column counts and the rows.
    const int position = listIndex + 1;
    if (position < 1 || position > side.columnCounts.count() || position > side.rows.count()) {
        return Error{"There is no stored table at list index " + std::to_string(listIndex)};
    }
    const int columns = side.columnCounts.item(position);
    const int rows = side.rows.item(position).rows();
    const long long cells = static_cast<long long>(rows) * columns;
    // A table without columns is never refused, since it lists nothing.
    if (const long long most = listable(side.cells, table, rows); columns > 0 && cells > most) {
        return Error{RowStore::tableName(table) + " has " + std::to_string(rows) + " rows and " +
                     std::to_string(columns) + " columns, " + std::to_string(cells) +
                     " cells to list, more than the " + std::to_string(most) +
                     " cells a table may have to be listed"};
    }
    for (int c = 1; c <= columns; ++c) view.addColumnHeader(columnCaption(c));
    return std::pair<int, int>{rows, columns};
}

Result<std::vector<std::string>> ColumnListing::take(const RowStore::Side& side, int listIndex,
                                                     int table, ListViewData& view) {
    UpdateScope update(view);
    auto size = headed({side.rows, side.columnCounts, side.cells}, listIndex, table, view);
    // On an error the rows are skipped, but the side's texts are still taken below, so the side
    // holds no cells whatever comes back.
    const auto [rows, columns] = size ? size.value() : std::pair<int, int>{0, 0};
    std::vector<CellTexts::Range> items;
    if (size && columns > 0) {
        items.reserve(static_cast<std::size_t>(rows));
        // A row holds no more than the table's columns, as list() lists it.
        for (int row = 1; row <= rows; ++row) {
            CellTexts::Range range = side.cells.rowRange(table, row);
            // Clipping the count to the table's columns keeps a wider row from showing extra
            // cells; a shorter row keeps its own count.
            range.count = std::min(range.count, static_cast<std::uint32_t>(columns));
            items.push_back(range);
        }
    }
    const int headerRows = side.cells.headerRows(table);
    CellTexts texts = side.cells.takeTexts();
    if (!size) return Error{size.error()};
    if (columns <= 0) return std::vector<std::string>{};
    if (!view.takeItems(std::move(texts), std::move(items)))
        return Error{RowStore::tableName(table) + " could not be listed"};
    return setHeaderRows(view, headerRows);
}

Result<std::vector<std::string>> ColumnListing::list(const RowStore::ConstSide& side, int listIndex,
                                                     int table, ListViewData& view) {
    UpdateScope update(view);
    const auto size = headed(side, listIndex, table, view);
    if (!size) return Error{size.error()};
    const auto [rows, columns] = size.value();
    if (columns <= 0) return std::vector<std::string>{};

    // The view holds the texts where the store holds them: a view without
    // items takes any arena. A cell the row lacks is the empty text.
    view.shareTexts(side.cells.texts());
    // One buffer of exactly `columns` ids is reused for every row, so every item gets the same
    // number of columns.
    std::vector<TextArena::Id> ids(static_cast<std::size_t>(columns));
    for (int row = 1; row <= rows; ++row) {
        side.cells.storedIds(table, row, ids.data(), ids.size());
        view.addStoredItem(ids.data(), ids.size());
    }
    return setHeaderRows(view, side.cells.headerRows(table));
}

std::vector<std::string> ColumnListing::setHeaderRows(ListViewData& view, int rows) {
    UpdateScope update(view);
    view.setHeaderRowCount(rows);
    // The names come from the header rows just marked, so the count must be set before they are
    // read.
    const std::vector<std::string> names = ColumnNames::of(view);
    std::vector<std::string> captions;
    captions.reserve(names.size());
    for (std::size_t c = 0; c < names.size(); ++c) {
        // The view's columns count from 1, so slot c heads column c + 1.
        captions.push_back(ColumnNames::caption(static_cast<int>(c) + 1, names[c]));
        view.setColumnHeader(static_cast<int>(c) + 1, captions.back());
    }
    return captions;
}

std::vector<std::string> ColumnListing::captions(const ListViewData& view) {
    std::vector<std::string> captions;
    for (int c = 1; c <= view.columnHeaderCount(); ++c) captions.push_back(view.columnHeader(c));
    return captions;
}

}  // namespace korvelin
