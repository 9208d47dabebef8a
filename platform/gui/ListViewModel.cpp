#include "platform/gui/ListViewModel.h"

#include <QBrush>
#include <QColor>

namespace korvelin {

namespace {
QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

ListViewModel::ListViewModel(ListViewData& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data) {
    data_.setObserver(this);
}

ListViewModel::~ListViewModel() {
    data_.setObserver(nullptr);
}

int ListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : data_.itemCount();
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : data_.columnHeaderCount();
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.row() >= data_.itemCount() || index.column() >= data_.columnHeaderCount()) return {};
    // The rows that name the columns stand out from the data they head, on
    // a tint of their own whatever the view's font.
    if (role == Qt::BackgroundRole && index.row() < data_.headerRowCount())
        return QBrush(QColor(0xDD, 0xE6, 0xF0));
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return toQString(data_.cell(index.row() + 1, index.column() + 1));
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A title too long for its column is read whole in its tooltip.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= data_.columnHeaderCount()) return {};
    return toQString(data_.columnHeader(section + 1));
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Any change may add or drop rows and columns at once, so the view is told to
// start over; with batched updates that is once per listing, not per cell.
void ListViewModel::listAboutToChange() {
    beginResetModel();
}
void ListViewModel::listChanged() {
    endResetModel();
}

}  // namespace korvelin
