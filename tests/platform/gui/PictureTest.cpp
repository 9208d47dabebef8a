/*
 * Tests Picture's loaders against real files: the shipped hand cursor, small images that Qt itself
 * writes in three formats, and files that are missing or are not pictures. Success is checked
 * through ok() and value(), and failure through ok() and error(). Each case needs only a temporary
 * folder and the helper for reading files.
 */
#include "wizard/GuiTest.h"

#include <QImage>

#include "platform/gui/Picture.h"

using namespace korvelin;

class PictureTest : public QObject {
    Q_OBJECT
private slots:
    // The hot spot comes from the cursor file's directory entry (bytes 10
    // to 13), so the hand points with its finger, not its corner.
    void theShippedPointerLoadsWithItsHotSpot() {
        const std::string path = KORVELIN_ASSETS "/beside/HAND-M.CUR";
        auto cursor = Picture::loadCursor(path);
        // error() is read only when the load failed, so a passing run builds no message from it.
        QVERIFY2(cursor.ok(), cursor.ok() ? "" : cursor.error().c_str());
        QVERIFY(!cursor.value().pixmap().isNull());
        // Only the 14-byte header is needed: the two 16-bit little-endian fields at bytes 10 and
        // 11 (x) and 12 and 13 (y).
        const std::string head = test::readFile(path).substr(0, 14);
        // The cast to unsigned char keeps a byte above 0x7F from sign-extending before the shift:
        // bytes 0x10 0x00 0x04 0x00 give (16, 4).
        const auto byte = [&head](std::size_t i) { return static_cast<unsigned char>(head[i]); };
        QCOMPARE(cursor.value().hotSpot(),
                 QPoint(byte(10) | byte(11) << 8, byte(12) | byte(13) << 8));
    }

    void picturesOfTheUsualFormatsLoad() {
        test::TempDir dir;
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Each format is saved by QImage and read back by Picture, so only the size is compared; a
        // lossy JPG would change the colours.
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
        // A failure message has to name the file it could not read.
        QVERIFY(missing.error().find("none.png") != std::string::npos);
        const std::string junk = dir.write("junk.png", "this is not a picture");
        // Text under a .png name must be refused by both loaders, not just the general one.
        QVERIFY(!Picture::load(junk).ok());
        QVERIFY(!Picture::loadCursor(junk).ok());
    }
};

KORVELIN_GUI_TEST_MAIN(PictureTest)
#include "PictureTest.moc"
