// Write faults met through the wizard's pages: "Start Joining" with TEMP
// missing or on a full disk, a preview when the disk fills up, and saving
// onto a full disk, a read-only folder or a folder. Each is reported, the
// user stays where the work can go on, and no earlier file is lost.

#include "wizard/GuiTest.h"
#include "wizard/WizardSession.h"

#include <QComboBox>
#include <filesystem>
#include <fstream>

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/gui/Desktop.h"
#include "support/ScratchMount.h"
#include "support/TestFiles.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/Form3.h"
#include "wizard/Wizard.h"

using namespace korvelin;
using test::namesIn;

namespace {
constexpr int kPreviewTimeoutMs = 90'000;
constexpr std::size_t kTinyDisk = 64 * 1024;

// About 150 KB of result document: more than the tiny disk holds.
std::string bigTable() {
    std::string text = "<table>";
    for (int i = 0; i < 3000; ++i)
        text += "<tr><td>" + std::to_string(i) + "</td><td>some text in the row</td></tr>";
    return text + "</table>";
}

}  // namespace

class WriteFaultWizardTest : public QObject, private test::WizardSession {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Before the browser view starts its threads.
        std::string why;
        if (!test::ScratchMount::ownNamespace(why)) qInfo("no tmpfs variants: %s", why.c_str());
    }

    void init() {
        openSession();
        QVERIFY(startWizard());
        big_ = folder_->write("big.htm", bigTable());
        small_ = folder_->write("small.htm", "<table><tr><td>s</td></tr></table>");
    }
    void cleanup() { closeSession(); }

    void joiningWithTempNamingAMissingFolder() {
        next(small_, small_);
        const std::string missing = folder_->file("no/such/temp");
        test::ScopedEnv temp("TEMP", missing.c_str());
        click("PushButton6", &wizard_->form2());
        QVERIFY(!reports_.empty());
        QCOMPARE(reports_[0].step, 110);
        QVERIFY2(reports_[0].description.find("No such file or directory: " + missing) !=
                     std::string::npos,
                 reports_[0].description.c_str());
        stayedOnTheOptionsPage();
    }

    void joiningWithTempOnAFullDisk() {
        test::ScratchMount disk(folder_->file("disk"), kTinyDisk);
        if (!disk.ok()) QSKIP(disk.why().c_str());
        next(big_, small_);
        test::ScopedEnv temp("TEMP", disk.path().c_str());
        click("PushButton6", &wizard_->form2());
        QCOMPARE(reports_.size(), std::size_t{1});
        QCOMPARE(reports_[0].step, 214);
        QVERIFY2(reports_[0].description.find("No space left on device") != std::string::npos,
                 reports_[0].description.c_str());
        stayedOnTheOptionsPage();
        // The half-written document does not stay behind on the full disk.
        QVERIFY(namesIn(disk.path() + "/korvelin-" + std::to_string(::getuid())).empty());
    }

    // The join is handed over, then the disk fills before the preview file is
    // written: the report says so, the hourglass goes and the view says it
    // could not show the preview.
    void aPreviewWhenTheDiskHasFilledUp() {
        test::ScratchMount disk(folder_->file("disk"), kTinyDisk);
        if (!disk.ok()) QSKIP(disk.why().c_str());
        next(big_, small_);
        Form3& form3 = wizard_->form3();
        form3.setWaitBounds(0.5, 5.0);
        click("PushButton6", &wizard_->form2());
        test::ScopedEnv temp("TEMP", disk.path().c_str());
        // The preview is only the first rows of the result: the disk is
        // filled to a few kilobytes, fewer than those rows.
        std::ofstream(disk.path() + "/filler", std::ios::binary)
            << std::string(kTinyDisk - 8192, 'x');
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 1, kPreviewTimeoutMs);
        QVERIFY(!reports_.empty());
        QCOMPARE(reports_[0].step, 120);
        QVERIFY2(reports_[0].description.find("No space left on device") != std::string::npos,
                 reports_[0].description.c_str());
        QVERIFY(form3.lastPreviewTimedOut());
        QCOMPARE(form3.MousePointer(), 0);
        QVERIFY(!Files::exists(form3.lastPreviewFile()));
        // The result itself is intact and can still be saved elsewhere.
        const std::string saved = folder_->file("saved.htm");
        CommonDialog::queueAnswer(QString::fromStdString(saved));
        click("PushButton6", &form3);
        QCOMPARE(test::readFile(saved), form3.text2());
        QVERIFY(MessageBox::shown().back().text.startsWith(QStringLiteral("Done.")));
    }

    // TEMP comes to name a missing folder between the join and its preview.
    void aPreviewWithTempNamingAMissingFolder() {
        next(small_, small_);
        Form3& form3 = wizard_->form3();
        click("PushButton6", &wizard_->form2());
        const std::string missing = folder_->file("no/such/temp");
        test::ScopedEnv temp("TEMP", missing.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 1, kPreviewTimeoutMs);
        QVERIFY(!reports_.empty());
        QCOMPARE(reports_[0].step, 114);
        QVERIFY2(reports_[0].description.find("No such file or directory: " + missing) !=
                     std::string::npos,
                 reports_[0].description.c_str());
        // The write that follows names the same cause, not a nameless path.
        QCOMPARE(reports_.size(), std::size_t{2});
        QCOMPARE(reports_[1].step, 120);
        QCOMPARE(reports_[1].description, reports_[0].description);
        QVERIFY(form3.lastPreviewTimedOut());
        QCOMPARE(form3.MousePointer(), 0);
        QVERIFY(!std::filesystem::exists(missing));
    }

    // The view never finishes loading: the bounded wait ends, the hourglass
    // goes, and the next preview works as usual.
    void aPreviewThatNeverLoadsLeavesNothingStuck() {
        next(small_, small_);
        Form3& form3 = wizard_->form3();
        form3.setNavigator([](const QString&) {});
        form3.setWaitBounds(2.0, 0.5);
        click("PushButton6", &wizard_->form2());
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 1, kPreviewTimeoutMs);
        QVERIFY(form3.lastPreviewTimedOut());
        QCOMPARE(form3.MousePointer(), 0);
        QVERIFY(!form3.previewRunning());
        QVERIFY(reports_.empty());

        form3.setNavigator(nullptr);
        form3.setWaitBounds(Form3::kFileWaitSeconds, Form3::kLoadWaitSeconds);
        click("PushButton8", &form3);
        click("PushButton6", &wizard_->form2());
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 2, kPreviewTimeoutMs);
        QVERIFY(!form3.lastPreviewTimedOut());
        QCOMPARE(form3.MousePointer(), 0);
    }

    void savingOverAFileOnAFullDiskKeepsIt() {
        test::ScratchMount disk(folder_->file("disk"), kTinyDisk);
        if (!disk.ok()) QSKIP(disk.why().c_str());
        const std::string old(20 * 1024, 'o');
        const std::string path = disk.path() + "/result.htm";
        QVERIFY(Files::writeText(path, old).ok());
        openPreview(big_, small_);
        MessageBox::resetTestRecords();
        CommonDialog::queueAnswer(QString::fromStdString(path));
        MessageBox::queueAnswer(MessageBox::kYes);
        click("PushButton6", &wizard_->form3());
        failedSaveReported(path, "No space left on device");
        QCOMPARE(test::readFile(path), old);
        QCOMPARE(namesIn(disk.path()), std::vector<std::string>{"result.htm"});
    }

    void savingIntoAReadOnlyFolder() {
        test::ScratchMount disk(folder_->file("ro"), kTinyDisk);
        if (!disk.ok()) QSKIP(disk.why().c_str());
        const std::string path = disk.path() + "/result.htm";
        QVERIFY(Files::writeText(path, "old").ok());
        if (!disk.makeReadOnly()) QSKIP(disk.why().c_str());
        openPreview(small_, small_);
        MessageBox::resetTestRecords();
        CommonDialog::queueAnswer(QString::fromStdString(path));
        MessageBox::queueAnswer(MessageBox::kYes);
        click("PushButton6", &wizard_->form3());
        failedSaveReported(path, "Read-only file system");
        QCOMPARE(test::readFile(path), std::string("old"));
    }

    void savingOntoAFolder() {
        const std::string folder = folder_->file("result.htm");
        QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
        openPreview(small_, small_);
        MessageBox::resetTestRecords();
        CommonDialog::queueAnswer(QString::fromStdString(folder));
        click("PushButton6", &wizard_->form3());
        failedSaveReported(folder, "Is a directory");
        QVERIFY(std::filesystem::is_directory(folder));
    }

private:
    void next(const std::string& one, const std::string& two) {
        wizard_->form1().Text1->setText(QString::fromStdString(one));
        wizard_->form1().Text2->setText(QString::fromStdString(two));
        click("chkNext", &wizard_->form1());
        QVERIFY(wizard_->hasForm2() && wizard_->form2().isVisible());
    }
    void openPreview(const std::string& one, const std::string& two) {
        next(one, two);
        click("PushButton6", &wizard_->form2());
        QVERIFY(wizard_->hasForm3());
        QTRY_VERIFY_WITH_TIMEOUT(wizard_->form3().previewsFinished() >= 1, kPreviewTimeoutMs);
        QVERIFY(reports_.empty());
    }
    void stayedOnTheOptionsPage() {
        QVERIFY(wizard_->form2().isVisible());
        QVERIFY(!wizard_->hasForm3() || !wizard_->form3().isVisible());
        QVERIFY(wizard_->form2().lastJoinOutcome() == StartJoiningAction::Outcome::NotHandedOver);
        QVERIFY(MessageBox::shown().empty());
    }
    // The user's to mend: one warning naming the path and the cause, no
    // application error, and no "Done." after it.
    void failedSaveReported(const std::string& path, const std::string& cause) {
        QVERIFY(reports_.empty());
        const auto& shown = MessageBox::shown();
        QVERIFY(!shown.empty());
        const QString warning = shown.back().text;
        QCOMPARE(shown.back().style, int{MessageBox::kExclamation});
        QVERIFY2(warning.contains(QString::fromStdString(path)) &&
                     warning.contains(QString::fromStdString(cause)),
                 qPrintable(warning));
        for (const auto& box : shown) QVERIFY(!box.text.startsWith(QStringLiteral("Done.")));
    }

    std::string big_, small_;
};

KORVELIN_GUI_TEST_MAIN(WriteFaultWizardTest)
#include "WriteFaultWizardTest.moc"
