#include "wizard/GuiTest.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Random.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/SettingsStore.h"
#include "wizard/Form1.h"
#include "wizard/HomePage.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Splash.h"
#include "wizard/Wizard.h"

using namespace korvelin;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folder_ = std::make_unique<test::TempDir>();
        Application::setFolder(folder_->path());
        opened_ = 0;
        HomePage::setOpener([this](const QString&) { ++opened_; });
        Random::setSource([] { return 0.5; });
        Splash::setPauseOverride(0.2);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(folder_->path()));
        qApp->setStyleSheet(QString());
    }
    void cleanup() {
        qApp->setStyleSheet(QString());
        Splash::setPauseOverride(std::nullopt);
        Random::setSource(nullptr);
        HomePage::setOpener(nullptr);
        Application::resetFolder();
        folder_.reset();
    }

    void withNothingBesideTheProgramAPlainWhitePageStarts() {
        Wizard wizard;
        wizard.start();
        Form1& form1 = wizard.form1();
        QVERIFY(form1.isVisible());
        QCOMPARE(form1.windowTitle(), QStringLiteral("Korvelin"));
        QCOMPARE(form1.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!form1.hasMouseIcon());
        QVERIFY(!wizard.splash().isVisible());
        QCOMPARE(wizard.splash().windowTitle(), QStringLiteral("Form2"));  // never prepared
        QCOMPARE(opened_, 0);
        QVERIFY(!wizard.hasForm2() && !wizard.hasForm3());
    }

    void theSequenceRunsInOrderBeforeThePageAppears() {
        std::filesystem::create_directories(folder_->file("Splash"));
        std::filesystem::create_directories(folder_->file("x"));
        folder_->write("x/o.cjs", "QLabel { color: navy; }");
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(QString::fromStdString(folder_->file("Splash/logo.png"))));
        Random::setSource([] { return 0.06; });  // the one draw in a hundred
        QVERIFY(SettingsStore::write(SettingsStore::kApplication, SettingsStore::kSection,
                                     HomePage::kSettingKey, "https://example.org/")
                    .ok());

        Wizard wizard;
        Form1& form1 = wizard.form1();
        struct Seen {
            bool pageVisible = true;
            QString title;
            QString skin;
            int homePages = -1;
            bool iconSet = false;
        } seen;
        connect(&wizard.splash(), &Splash::shownForPause, this, [&] {
            seen.pageVisible = form1.isVisible();
            seen.title = form1.windowTitle();
            seen.skin = qApp->styleSheet();
            seen.homePages = opened_;
            seen.iconSet = !form1.windowIcon().isNull();
        });
        wizard.start();
        QVERIFY(!seen.pageVisible);  // the splash comes before the page
        QCOMPARE(seen.title, QStringLiteral("Korvelin"));
        QCOMPARE(seen.skin, QStringLiteral("QLabel { color: navy; }"));
        QCOMPARE(seen.homePages, 1);
        QVERIFY(seen.iconSet);
        QVERIFY(form1.isVisible());
        QVERIFY(!wizard.splash().isVisible());
        QCOMPARE(opened_, 1);
    }

    void aStoredOneSkipsTheSplash() {
        std::filesystem::create_directories(folder_->file("Splash"));
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(QString::fromStdString(folder_->file("Splash/a.png"))));
        QVERIFY(Splash::writeShowAgain(1).ok());
        Wizard wizard;
        bool shown = false;
        connect(&wizard.splash(), &Splash::shownForPause, this, [&] { shown = true; });
        wizard.start();
        QVERIFY(!shown);
        QVERIFY(wizard.form1().isVisible());
    }

    // Closing a page during the splash pause ends the program; the start then
    // does not go on to show anything.
    void endingDuringTheSplashStopsThePause() {
        std::filesystem::create_directories(folder_->file("Splash"));
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(QString::fromStdString(folder_->file("Splash/a.png"))));
        Splash::setPauseOverride(30.0);
        int ends = 0;
        Desktop::setEndHandler([&] { ++ends; });
        Wizard wizard;
        connect(&wizard.splash(), &Splash::shownForPause, this,
                [&] { QTimer::singleShot(50, [] { Desktop::endProgram(); }); });
        QElapsedTimer clock;
        clock.start();
        wizard.splash().SplashShow();
        QVERIFY(clock.elapsed() < 10'000);
        QCOMPARE(ends, 1);
        Desktop::setEndHandler(nullptr);
        Desktop::resetEnding();
    }

private:
    std::unique_ptr<test::TempDir> folder_;
    int opened_ = 0;
};

KORVELIN_GUI_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
