#include "wizard/PathBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace korvelin {

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(true);
}

QString PathBox::droppedPath(const QMimeData& data) {
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) return url.toLocalFile();
        }
        return {};
    }
    // Some file managers hand over a plain "file://" text instead of a list.
    const QUrl url(data.text().trimmed());
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void PathBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedPath(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void PathBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!droppedPath(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void PathBox::dropEvent(QDropEvent* event) {
    const QString path = droppedPath(*event->mimeData());
    if (path.isEmpty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    setText(path);
    event->acceptProposedAction();
}

}  // namespace korvelin
