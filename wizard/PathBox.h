#pragma once
#include <QLineEdit>
#include <QMimeData>

namespace korvelin {

// A path text box: the user may type or paste a path or a web address, or
// drop a file on it from a file manager (or a link from a browser), which
// replaces the whole text with that file's path.
class PathBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PathBox(QWidget* parent = nullptr);

    // The local file path or web address a drop with this data would put in
    // the box, or "".
    static QString droppedPath(const QMimeData& data);
    // The path a box's text names: a pasted "file://" URL is taken as its path.
    static QString pathOf(const QString& text);
    // Why `path` cannot be read as a source file, in a sentence for the
    // user, or "" when it can.
    static QString problemWith(const QString& path);
    QString path() const { return pathOf(text()); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace korvelin
