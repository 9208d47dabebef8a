#pragma once
#include <QAbstractTableModel>

#include "base/ListViewData.h"

namespace korvelin {

// Shows a ListViewData as a table: one row per item, one column per column
// header. The model copies nothing, so a million rows cost no more than the
// rows on screen; it only relays the data's change notices to the view.
class ListViewModel : public QAbstractTableModel, private ListViewData::Observer {
    Q_OBJECT
public:
    explicit ListViewModel(ListViewData& data, QObject* parent = nullptr);
    ~ListViewModel() override;

    ListViewData& listData() { return data_; }
    const ListViewData& listData() const { return data_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void listAboutToChange() override;
    void listChanged() override;

    ListViewData& data_;
};

}  // namespace korvelin
