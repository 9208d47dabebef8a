#pragma once
#include <QTableView>

#include "platform/gui/ListViewModel.h"

namespace korvelin {

// A report-style list view: rows under column headers, read-only, whole-row
// selection, no grid. It shows the ListViewData it is given and raises
// mouseMove for the pointer rule of the page that holds it.
class ListView : public QTableView {
    Q_OBJECT
public:
    // A column is as wide as its title, within these bounds in pixels.
    static constexpr int kNarrowestColumn = 96;
    static constexpr int kWidestColumn = 320;

    explicit ListView(ListViewData& listData, QWidget* parent = nullptr);

    ListViewData& listData() { return model_.listData(); }
    ListViewModel& listModel() { return model_; }

signals:
    // Button state, shift state and position in pixels, as the platform gives them.
    void mouseMove(int button, int shift, int x, int y);

protected:
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void raiseMouseMove(const QMouseEvent& event, const QPoint& position);
    void fitRowsToFont();
    void fitColumnsToTitles();

    ListViewModel model_;
};

}  // namespace korvelin
