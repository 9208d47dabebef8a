#include "wizard/GuiTest.h"

#include <QScreen>
#include <QWidget>

#include "platform/Random.h"
#include "platform/gui/SettingsStore.h"
#include "platform/gui/Twips.h"
#include "wizard/SharedRoutines.h"

using namespace korvelin;

class SharedRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        Random::setSource(nullptr);
        setHomePageOpener(nullptr);
    }

    void centringKeepsHalfTwipsAndGoesNegativeForBigWindows() {
        const QPointF at = centredPosition(QSizeF(19200, 14400), QSizeF(8041, 2400));
        QCOMPARE(at.x(), 5579.5);
        QCOMPARE(at.y(), 6000.0);
        const QPointF big = centredPosition(QSizeF(19200, 14400), QSizeF(30000, 20000));
        QVERIFY(big.x() < 0);
        QCOMPARE(big.y(), -2800.0);
    }

    void centerFormMovesTheWindowToTheMiddle() {
        QWidget window;
        window.resize(200, 100);
        CenterForm(window);
        const QRect screen = window.screen()->geometry();
        QVERIFY(!window.isVisible());
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
    }

    void fileRoutines() {
        test::TempDir dir;
        QVERIFY(!FileExists(""));
        QVERIFY(!FileExists(dir.path()));
        QVERIFY(!FileExists(dir.path() + "/"));
        const std::string path = dir.write("a.htm", "a much longer old content");
        QVERIFY(FileExists(path));
        QVERIFY(WriteTextFile(path, "new").ok());
        QCOMPARE(test::readFile(path), std::string("new"));  // replaced, not appended
        DeleteFile(path);
        QVERIFY(!FileExists(path));
        DeleteFile(path);  // quietly
        DeleteFile(dir.path());
        QVERIFY(!WriteTextFile(dir.file("no/such/folder.htm"), "x").ok());
    }

    void theHomePageOpensOnlyOnSevenAndOnlyWhenConfigured() {
        std::vector<QString> opened;
        setHomePageOpener([&](const QString& url) { opened.push_back(url); });
        Random::setSource([] { return 0.06; });  // floor(6) + 1 = 7
        // Nothing configured, or no web address: nothing opens, even on seven.
        for (const char* page : {"", "www.example.org", "file:///etc/passwd"}) {
            QVERIFY(setHomePage(page));
            QVERIFY2(!OpenHomePageAtRandom(), page);
        }
        QVERIFY(setHomePage(" https://example.org/home "));
        QVERIFY(OpenHomePageAtRandom());
        Random::setSource([] { return 0.07; });  // 8
        QVERIFY(!OpenHomePageAtRandom());
        Random::setSource([] { return 0.0599; });  // 6
        QVERIFY(!OpenHomePageAtRandom());
        QCOMPARE(opened, std::vector<QString>{QStringLiteral("https://example.org/home")});
        QVERIFY(setHomePage(""));
    }

    void theHomePageOpensAboutOnceInAHundredStarts() {
        int opened = 0;
        setHomePageOpener([&](const QString&) { ++opened; });
        QVERIFY(setHomePage("https://example.org/"));
        constexpr int kStarts = 20000;
        for (int i = 0; i < kStarts; ++i) OpenHomePageAtRandom();
        // Expected 200; the bounds are far outside chance.
        QVERIFY2(opened > 120 && opened < 290, qPrintable(QString::number(opened)));
        QVERIFY(setHomePage(""));
    }

    void showAgainDefaultsToZeroAndIsWritten() {
        QCOMPARE(readShowAgain(), std::string("0"));
        QVERIFY(writeShowAgain(1).ok());
        QCOMPARE(readShowAgain(), std::string("1"));
        QVERIFY(writeShowAgain(0).ok());
        QCOMPARE(readShowAgain(), std::string("0"));
    }

private:
    static bool setHomePage(const char* page) {
        return SettingsStore::write(SettingsStore::kApplication, SettingsStore::kSection,
                                    kHomePageKey, page)
            .ok();
    }
};

KORVELIN_GUI_TEST_MAIN(SharedRoutinesTest)
#include "SharedRoutinesTest.moc"
