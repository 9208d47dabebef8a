/*
 * A line edit that takes a dropped local file or web link as its whole text. It also checks a
 * typed path before the path is read as a source. droppedPath serves both the drag checks and the
 * drop. So a drag is accepted exactly when the drop would give a path, and everything else falls
 * through to QLineEdit's own text handling.
 */
#include "wizard/PathBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "platform/WebAddress.h"

namespace korvelin {

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(true);
}

QString PathBox::droppedPath(const QMimeData& data) {
    // A file from a file manager, or a link from a browser's page.
    const auto taken = [](const QUrl& url) {
        // A local file gives its path. Any other URL is kept, fully encoded, only when
        // WebAddress::isWeb accepts it; otherwise it gives "", and the loop moves on.
        if (url.isLocalFile()) return url.toLocalFile();
        const QString address = url.toString(QUrl::FullyEncoded);
        return WebAddress::isWeb(address.toStdString()) ? address : QString();
    };
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            // The first URL that gives a path wins: a drop whose first URL is refused and whose
            // second is a local file yields the second's path.
            if (const QString path = taken(url); !path.isEmpty()) return path;
        }
        // When URLs are present but none is usable, the text form is not tried.
        return {};
    }
    // Some file managers hand over a plain "file://" text instead of a list.
    return taken(QUrl(data.text().trimmed()));
}

QString PathBox::pathOf(const QString& text) {
    if (!text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) return text;
    const QUrl url(text.trimmed());
    // A "file:" text that QUrl does not take as local keeps its original form.
    return url.isLocalFile() ? url.toLocalFile() : text;
}

QString PathBox::problemWith(const QString& path) {
    if (path.trimmed().isEmpty())
        return QStringLiteral(
            "The box is empty. Type the path of an HTML file, or press "
            "\"...\" to choose one.");
    const std::string text = path.toStdString();
    // A web address is accepted without any file check.
    if (WebAddress::isWeb(text)) return {};
    if (const std::string refused = WebAddress::schemeRefusal(text); !refused.empty())
        return QString::fromStdString(refused) + QLatin1Char('.');
    const QFileInfo info(path);
    if (info.isDir()) return QStringLiteral("%1 is a folder, not a file.").arg(path);
    if (!info.exists()) return QStringLiteral("There is no file at %1.").arg(path);
    // Opening a pipe or a device to try it would wait for a writer.
    if (!info.isFile()) return QStringLiteral("%1 is not an ordinary file.").arg(path);
    QFile file(path);
    // Opening read-only proves the file can be read; QFile closes it when it goes out of scope.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2.").arg(path, file.errorString());
    return {};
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
