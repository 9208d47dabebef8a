#include "platform/gui/ListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace korvelin {

ListView::ListView(ListViewData& listData, QWidget* parent) : QTableView(parent), model_(listData) {
    setModel(&model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // One Tab stop: Tab leaves the grid for the next control, the arrows
    // move inside it.
    setTabKeyNavigation(false);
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
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { fitColumnsToTitles(); });
}

// Titles are measured, not cells: a million rows would take seconds, and a
// title is what tells the user which column is which.
// Only the first columns are fitted, and only those whose title needs more
// than the default: a table of thousands of columns is scrolled, not read
// title by title, and resizing each section lays the header out again.
void ListView::fitColumnsToTitles() {
    constexpr int kFittedColumns = 256;
    const QFontMetrics metrics(horizontalHeader()->font());
    const int padding = 2 * metrics.averageCharWidth() + 8;
    const int columns = std::min(model_.columnCount(), kFittedColumns);
    for (int c = 0; c < columns; ++c) {
        const QString title = model_.headerData(c, Qt::Horizontal).toString();
        const int wanted =
            std::clamp(metrics.horizontalAdvance(title) + padding, kNarrowestColumn, kWidestColumn);
        if (wanted != horizontalHeader()->sectionSize(c))
            horizontalHeader()->resizeSection(c, wanted);
    }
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
