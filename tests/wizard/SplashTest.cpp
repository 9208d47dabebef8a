#include "wizard/GuiTest.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/gui/SettingsStore.h"
#include "platform/gui/Twips.h"
#include "wizard/Splash.h"

using namespace korvelin;

namespace {
bool storeShowAgain(const char* value) {
    return SettingsStore::write("Vantorix", "Korvelin", "ShowAgain", value).ok();
}
}  // namespace

class SplashTest : public QObject {
    Q_OBJECT
private slots:
    // Before anything of this run writes it: a first start shows the splash.
    void initTestCase() { QCOMPARE(Splash::readShowAgain(), std::string("0")); }

    void init() {
        folder_ = std::make_unique<test::TempDir>();
        Application::setFolder(folder_->path());
        std::filesystem::create_directories(folder_->file("Splash"));
        Splash::setPauseOverride(0.3);
        QVERIFY(Splash::writeShowAgain(0).ok());
    }
    void cleanup() {
        Splash::setPauseOverride(std::nullopt);
        Application::resetFolder();
        folder_.reset();
    }

    void shownSizedToThePictureWithTheBoxAtTheBottom() {
        picture("a.png", QSize(300, 150));
        Splash splash;
        QSignalSpy shown(&splash, &Splash::shownForPause);
        bool visibleDuringPause = false;
        QRect geometry;
        QRect check;
        connect(&splash, &Splash::shownForPause, this, [&] {
            visibleDuringPause = splash.isVisible();
            geometry = splash.geometry();
            check = splash.Check1->geometry();
        });
        const double start = Clock::monotonicSeconds();
        QVERIFY(splash.SplashShow());
        QVERIFY(Clock::monotonicSeconds() - start >= 0.3);
        QCOMPARE(shown.count(), 1);
        QVERIFY(visibleDuringPause);
        QVERIFY(!splash.isVisible());  // hidden again after the pause
        QCOMPARE(splash.windowTitle(), QStringLiteral("Korvelin"));
        QCOMPARE(geometry.size(), QSize(300, 150 + Twips::toPixels(300)));
        QCOMPARE(splash.Image1->geometry(), QRect(0, 0, 300, 170));
        QCOMPARE(check.bottom() + 1, 170 - Twips::toPixels(20));
        QCOMPARE(check.left(), Twips::toPixels(120));
        QCOMPARE(splash.Line3->geometry(), QRect(299, 0, 1, 170));
        QCOMPARE(splash.Line4->geometry(), QRect(0, 169, 300, 1));
    }

    void aStoredOneOrANonNumberShowsNothing() {
        picture("a.png", QSize(40, 40));
        for (const char* value : {"1", "-3", "yes", "", "0x"}) {
            QVERIFY(storeShowAgain(value));
            Splash splash;
            QVERIFY2(!splash.SplashShow(), value);
        }
        QVERIFY(storeShowAgain(" 0"));
        Splash splash;
        QVERIFY(splash.SplashShow());
    }

    void noPictureOrAnUnreadableOneShowsNothing() {
        Splash empty;
        QVERIFY(!empty.SplashShow());
        folder_->write("Splash/.hidden.png", "x");
        QVERIFY(!empty.SplashShow());
        folder_->write("Splash/broken.png", "this is not a picture");
        Splash broken;
        QVERIFY(!broken.SplashShow());
        QVERIFY(!broken.isVisible());
    }

    void theFirstFileOfTheFolderIsShownEveryTime() {
        picture("b.png", QSize(60, 30));
        picture("a.png", QSize(50, 20));
        for (int i = 0; i < 2; ++i) {
            Splash splash;
            QVERIFY(splash.SplashShow());
            QCOMPARE(splash.Image1->pixmap().size(), QSize(50, 20));
        }
    }

    void checkingTheBoxDuringThePauseStoresItAtOnce() {
        picture("a.png", QSize(200, 100));
        Splash::setPauseOverride(0.5);
        Splash splash;
        std::string duringPause;
        connect(&splash, &Splash::shownForPause, this, [&] {
            splash.Check1->click();
            duringPause = Splash::readShowAgain();
        });
        QVERIFY(splash.SplashShow());
        QCOMPARE(duringPause, std::string("1"));
        QCOMPARE(Splash::readShowAgain(), std::string("1"));
        splash.Check1->click();
        QCOMPARE(Splash::readShowAgain(), std::string("0"));
    }

    // Esc, Enter or a click on the picture ends the pause; a click on the
    // box only ticks it.
    void escEnterOrAClickEndsThePause() {
        picture("a.png", QSize(200, 100));
        Splash::setPauseOverride(30);
        for (int way = 0; way < 4; ++way) {
            Splash splash;
            bool upAfterTheBox = false;
            connect(&splash, &Splash::shownForPause, this, [&splash, &upAfterTheBox, way] {
                if (way == 3) {
                    QTest::mouseClick(splash.Check1, Qt::LeftButton);
                    QTimer::singleShot(300, &splash, [&splash, &upAfterTheBox] {
                        upAfterTheBox = splash.isVisible();
                        QTest::keyClick(&splash, Qt::Key_Escape);
                    });
                } else if (way == 2) {
                    QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(20, 20));
                } else {
                    QTest::keyClick(&splash, way == 0 ? Qt::Key_Escape : Qt::Key_Return);
                }
            });
            QElapsedTimer took;
            took.start();
            QVERIFY(splash.SplashShow());
            QVERIFY2(took.elapsed() < 10'000, qPrintable(QString::number(way)));
            QVERIFY(!splash.isVisible());
            if (way == 3) {
                QVERIFY(upAfterTheBox);
                QCOMPARE(Splash::readShowAgain(), std::string("1"));
            }
        }
    }

private:
    void picture(const char* name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(QString::fromStdString(folder_->file(std::string("Splash/") + name))));
    }
    std::unique_ptr<test::TempDir> folder_;
};

KORVELIN_GUI_TEST_MAIN(SplashTest)
#include "SplashTest.moc"
