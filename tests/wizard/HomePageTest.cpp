/*
 * Checks that the configured home page opens only when the random draw lands on seven and the
 * stored setting is a web address. The random source and the opener are replaced by test
 * functions. A draw of v becomes floor(v × 100) + 1, so 0.06 gives 7, 0.07 gives 8 and 0.0599
 * gives 6. The stored setting is cleared again at the end of each case.
 */
#include "wizard/GuiTest.h"

#include "platform/Random.h"
#include "platform/gui/SettingsStore.h"
#include "wizard/HomePage.h"

using namespace korvelin;

class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot and puts back the real random source and opener, so a stubbed draw
    // cannot leak into the next case.
    void cleanup() {
        Random::setSource(nullptr);
        HomePage::setOpener(nullptr);
    }

    void theHomePageOpensOnlyOnSevenAndOnlyWhenConfigured() {
        std::vector<QString> opened;
        HomePage::setOpener([&](const QString& url) { opened.push_back(url); });
        Random::setSource([] { return 0.06; });  // floor(6) + 1 = 7
        // Nothing configured, or no web address: nothing opens, even on seven.
        for (const char* page : {"", "www.example.org", "file:///etc/passwd"}) {
            QVERIFY(setHomePage(page));
            QVERIFY2(!HomePage::openAtRandom(), page);
        }
        // Surrounding spaces are trimmed: the address recorded below has none.
        QVERIFY(setHomePage(" https://example.org/home "));
        QVERIFY(HomePage::openAtRandom());
        Random::setSource([] { return 0.07; });  // 8
        QVERIFY(!HomePage::openAtRandom());
        Random::setSource([] { return 0.0599; });  // 6
        QVERIFY(!HomePage::openAtRandom());
        QCOMPARE(opened, std::vector<QString>{QStringLiteral("https://example.org/home")});
        // Clears the setting so the next case starts from nothing configured.
        QVERIFY(setHomePage(""));
    }

    void theHomePageOpensAboutOnceInAHundredStarts() {
        int opened = 0;
        HomePage::setOpener([&](const QString&) { ++opened; });
        QVERIFY(setHomePage("https://example.org/"));
        // With one chance in a hundred per start, 20000 starts give about 200 openings.
        constexpr int kStarts = 20000;
        for (int i = 0; i < kStarts; ++i) HomePage::openAtRandom();
        // Expected 200; the bounds are far outside chance.
        QVERIFY2(opened > 120 && opened < 290, qPrintable(QString::number(opened)));
        QVERIFY(setHomePage(""));
    }

private:
    // Writes the setting and returns whether the write succeeded, so callers can QVERIFY it.
    static bool setHomePage(const char* page) {
        return SettingsStore::write(SettingsStore::kApplication, SettingsStore::kSection,
                                    HomePage::kSettingKey, page)
            .ok();
    }
};

KORVELIN_GUI_TEST_MAIN(HomePageTest)
#include "HomePageTest.moc"
