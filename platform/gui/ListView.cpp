#include "platform/gui/ListView.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace korvelin {

ListView::ListView(ListViewData& listData, QWidget* parent) : QTableView(parent), model_(listData) {
    setModel(&model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Fixed row heights and a hidden row header keep a million rows cheap:
    // the view never measures rows it does not paint.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(96);
    horizontalHeader()->setStretchLastSection(false);
    fitRowsToFont();
}

// Rows as high as a line of the view's font, as a report list has them.
void ListView::fitRowsToFont() {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void ListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) fitRowsToFont();
    QTableView::changeEvent(event);
}

void ListView::raiseMouseMove(const QMouseEvent& event, const QPoint& position) {
    emit mouseMove(static_cast<int>(event.buttons().toInt()),
                   static_cast<int>(event.modifiers().toInt() >> 25), position.x(), position.y());
}

bool ListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto& move = static_cast<const QMouseEvent&>(*event);
        raiseMouseMove(move, move.position().toPoint());
    }
    return QTableView::viewportEvent(event);
}

}  // namespace korvelin
