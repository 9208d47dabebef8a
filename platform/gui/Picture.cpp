#include "platform/gui/Picture.h"

#include <QFile>
#include <QImageReader>

#include "platform/Files.h"

namespace korvelin {

namespace {
Result<QImage> readImage(const std::string& path) {
    if (!Files::exists(path)) return Error{"File not found: " + path};
    const QString name = QString::fromStdString(path);
    QImageReader reader(name);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        // Cursor files are icon files with another type word; the icon reader
        // takes both once it is named.
        QImageReader icon(name, "ico");
        image = icon.read();
    }
    if (image.isNull()) {
        return Error{"Invalid picture: " + path + " (" + reader.errorString().toStdString() + ")"};
    }
    return image;
}

// The hot spot of the first image of a .cur file, or nothing for any other file.
bool cursorHotSpot(const QString& path, QPoint& hotSpot) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(22);
    if (head.size() < 22) return false;
    auto word = [&head](int at) {
        return static_cast<int>(static_cast<unsigned char>(head[at])) |
               (static_cast<int>(static_cast<unsigned char>(head[at + 1])) << 8);
    };
    if (word(0) != 0 || word(2) != 2 || word(4) < 1) return false;
    hotSpot = QPoint(word(10), word(12));
    return true;
}
}  // namespace

Result<QPixmap> Picture::load(const std::string& path) {
    auto image = readImage(path);
    if (!image) return Error{image.error()};
    return QPixmap::fromImage(image.value());
}

Result<QCursor> Picture::loadCursor(const std::string& path) {
    auto image = readImage(path);
    if (!image) return Error{image.error()};
    QPoint hotSpot(-1, -1);
    cursorHotSpot(QString::fromStdString(path), hotSpot);
    const QPixmap pixmap = QPixmap::fromImage(image.value());
    if (hotSpot.x() >= pixmap.width() || hotSpot.y() >= pixmap.height()) hotSpot = {-1, -1};
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

}  // namespace korvelin
