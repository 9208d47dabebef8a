#include "wizard/GuiTest.h"

#include <QImage>

#include "platform/gui/Picture.h"

using namespace korvelin;

namespace {
// A 16x16 cursor file with its hot spot at (3, 5): one 32-bit image.
std::string cursorFile() {
    std::string bytes;
    auto put16 = [&bytes](int v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>((v >> 8) & 0xff);
    };
    auto put32 = [&](int v) {
        put16(v & 0xffff);
        put16((v >> 16) & 0xffff);
    };
    const int pixels = 16 * 16 * 4;
    const int mask = 16 * 4;  // 1 bit per pixel, rows padded to 32 bits
    const int imageSize = 40 + pixels + mask;
    put16(0);
    put16(2);
    put16(1);
    bytes += static_cast<char>(16);
    bytes += static_cast<char>(16);
    bytes += '\0';
    bytes += '\0';
    put16(3);  // hot spot x
    put16(5);  // hot spot y
    put32(imageSize);
    put32(22);
    put32(40);
    put32(16);
    put32(32);  // height of image and mask together
    put16(1);
    put16(32);
    put32(0);
    put32(pixels + mask);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    for (int i = 0; i < 16 * 16; ++i) bytes += std::string("\x20\x40\x60\xff", 4);
    bytes += std::string(static_cast<std::size_t>(mask), '\0');
    return bytes;
}
}  // namespace

class PictureTest : public QObject {
    Q_OBJECT
private slots:
    void aCursorFileKeepsItsHotSpot() {
        test::TempDir dir;
        const std::string path = dir.write("HAND-M.CUR", cursorFile());
        auto cursor = Picture::loadCursor(path);
        QVERIFY2(cursor.ok(), cursor.ok() ? "" : cursor.error().c_str());
        QCOMPARE(cursor.value().pixmap().size(), QSize(16, 16));
        QCOMPARE(cursor.value().hotSpot(), QPoint(3, 5));
    }

    void theShippedPointerLoads() {
        auto cursor = Picture::loadCursor(KORVELIN_ASSETS "/beside/HAND-M.CUR");
        QVERIFY2(cursor.ok(), cursor.ok() ? "" : cursor.error().c_str());
        QVERIFY(!cursor.value().pixmap().isNull());
    }

    void picturesOfTheUsualFormatsLoad() {
        test::TempDir dir;
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (const char* format : {"PNG", "BMP", "JPG"}) {
            const QString path = QString::fromStdString(dir.file(std::string("p.") + format));
            QVERIFY(image.save(path, format));
            auto picture = Picture::load(path.toStdString());
            QVERIFY2(picture.ok(), format);
            QCOMPARE(picture.value().size(), QSize(30, 20));
        }
    }

    void missingAndUnreadableFilesFail() {
        test::TempDir dir;
        auto missing = Picture::load(dir.file("none.png"));
        QVERIFY(!missing.ok());
        QVERIFY(missing.error().find("none.png") != std::string::npos);
        const std::string junk = dir.write("junk.png", "this is not a picture");
        QVERIFY(!Picture::load(junk).ok());
        QVERIFY(!Picture::loadCursor(junk).ok());
    }
};

KORVELIN_GUI_TEST_MAIN(PictureTest)
#include "PictureTest.moc"
