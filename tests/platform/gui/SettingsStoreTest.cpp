/*
 * Tests SettingsStore against a real QSettings store whose user-scope native path points at a
 * fresh temporary folder for each test. init runs before each test and cleanup after it. Reads
 * take the application, section, key and default, in that order. The file is named after the
 * application and holds a [section] group. The last test takes write permission away from that
 * folder to force a failed write.
 */
#include "wizard/GuiTest.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>

#include "platform/gui/SettingsStore.h"

using namespace korvelin;

class SettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        home_ = std::make_unique<test::TempDir>();
        // Because the path is set again before each test, every test starts with an empty store,
        // and no test touches the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(home_->path()));
    }
    void cleanup() {
        ::chmod(home_->path().c_str(), 0700);
        home_.reset();
    }

    void anAbsentKeyGivesTheDefault() {
        QCOMPARE(SettingsStore::read("Vantorix", "Korvelin", "ShowAgain", "0"), std::string("0"));
        QCOMPARE(SettingsStore::read("Vantorix", "Korvelin", "Other", "fallback"),
                 std::string("fallback"));
    }

    void aWrittenValueIsReadBackAndStoredUnderApplicationAndSection() {
        QVERIFY(SettingsStore::write("Vantorix", "Korvelin", "ShowAgain", "1").ok());
        QCOMPARE(SettingsStore::read("Vantorix", "Korvelin", "ShowAgain", "0"), std::string("1"));
        // Overwriting with "0", and reading it with the default "1", shows that the stored value
        // wins over the default.
        QVERIFY(SettingsStore::write("Vantorix", "Korvelin", "ShowAgain", "0").ok());
        QCOMPARE(SettingsStore::read("Vantorix", "Korvelin", "ShowAgain", "1"), std::string("0"));
        // Another section or application does not see it.
        QCOMPARE(SettingsStore::read("Vantorix", "Other", "ShowAgain", "x"), std::string("x"));
        QCOMPARE(SettingsStore::read("Other", "Korvelin", "ShowAgain", "x"), std::string("x"));

        // The file is read after both writes, so it must hold the last value, ShowAgain=0.
        const std::string file = test::readFile(home_->file("Vantorix.conf"));
        QVERIFY2(QFile::exists(QString::fromStdString(home_->file("Vantorix.conf"))),
                 "Vantorix.conf");
        QVERIFY2(file.find("[Korvelin]") != std::string::npos, file.c_str());
        QVERIFY2(file.find("ShowAgain=0") != std::string::npos, file.c_str());
    }

    void anUnwritableStoreFails() {
        // The root user ignores permission bits, so the write would succeed and the check would
        // mean nothing.
        if (::geteuid() == 0) QSKIP("root writes into read-only folders");
        ::chmod(home_->path().c_str(), 0500);
        const Status written = SettingsStore::write("Vantorix", "Korvelin", "ShowAgain", "1");
        QVERIFY(!written.ok());
        // The failure has to name the file that could not be written.
        QVERIFY(written.error().find("Vantorix.conf") != std::string::npos);
    }

private:
    std::unique_ptr<test::TempDir> home_;
};

KORVELIN_GUI_TEST_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
