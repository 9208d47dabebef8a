// Hostile files given to the wizard's "Next >", driven through the real
// pages by object name: each file loads, or its side stays empty and the
// error report says why; page 2 opens either way, within a generous bound,
// and the other file is read as usual.

#include "wizard/GuiTest.h"
#include "wizard/WizardSession.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "platform/Application.h"
#include "platform/Random.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "support/HostileFiles.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/Wizard.h"

using namespace korvelin;
namespace hostile = korvelin::test::hostile;

namespace {
// Generous: only a hang or a crawl fails it; bench/hostile has the figures.
constexpr qint64 kGenerousMs = 60'000;
const char* const kGood = "<table><tr><td>g1</td><td>g2</td></tr></table>";
}  // namespace

class HostileWizardTest : public QObject, private test::WizardSession {
    Q_OBJECT
private slots:
    void init() {
        openSession();
        QVERIFY(startWizard());
        good_ = folder_->write("good.htm", kGood);
    }
    void cleanup() { closeSession(); }

    void deepNesting() {
        for (const auto& c : hostile::deepNesting()) check(c);
    }

    void nestingBeyondTheEstimateEndsAtTheTimeBound() { check(hostile::crawlingParse()); }

    void hugeOrManyOfOneThing() {
        for (const auto& c : hostile::hugeOrMany()) check(c);
    }

    void brokenOrStrangeContent() {
        for (const auto& c : hostile::brokenContent()) check(c);
        check(hostile::loads("2 MB of token soup", hostile::tokenSoup(2u << 20, 7), 0, 0));
    }

    void filesThatAreNotHtml() {
        for (const auto& c : hostile::notHtml()) check(c);
    }

    // The same files as file #2: that side is reported at its own step.
    void aHostileSecondFile() {
        const auto cases = hostile::deepNesting();
        const std::string path = folder_->write("second.htm", cases.front().content);
        QVERIFY(press(good_, path));
        QCOMPARE(reports_.size(), std::size_t{1});
        QCOMPARE(reports_[0].step, 168);
        QVERIFY(reports_[0].description.find(std::string(hostile::kTooDeep)) != std::string::npos);
        QCOMPARE(wizard_->form2().tableListForTest(1)->count(), 1);
        QCOMPARE(wizard_->form2().tableListForTest(2)->count(), 0);
    }

    // A table whose listing would hold 400 million texts (one-cell rows and
    // a last row of 20,000 cells) loads, and choosing it warns instead of
    // listing it.
    void aTableTooLargeToListIsAWarning() {
        std::string wide = "<table>";
        for (int r = 1; r < 20000; ++r) wide += "<tr><td>r";
        wide += "<tr>";
        for (int c = 0; c < 20000; ++c) wide += "<td>c";
        QVERIFY(press(folder_->write("wide.htm", wide + "</table>"), good_));
        QVERIFY(reports_.empty());
        Form2& form2 = wizard_->form2();
        QCOMPARE(form2.tableListForTest(1)->currentData().toInt(), 1);
        QCOMPARE(form2.tableListForTest(1)->currentText(),
                 QStringLiteral("Table 1 (20000 rows \u00D7 20000 columns)"));
        QCOMPARE(form2.ListView1->model()->rowCount(), 0);
        QCOMPARE(form2.Combo3->count(), 0);
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        QCOMPARE(MessageBox::shown()[0].style, int{MessageBox::kExclamation});
        QVERIFY(MessageBox::shown()[0].text.contains(
            QStringLiteral("20000 rows and 20000 columns, 400000000 cells to list")));
        QCOMPARE(form2.ListView2->model()->rowCount(), 1);
    }

    // A FIFO is not an ordinary file: "Next >" ends at once, as for a
    // missing file, and never waits for a writer.
    void aFifoDoesNotBlock() {
        const std::string fifo = folder_->file("pipe.htm");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        Form1& form1 = wizard_->form1();
        form1.Text1->setText(QString::fromStdString(fifo));
        form1.Text2->setText(QString::fromStdString(good_));
        QElapsedTimer clock;
        clock.start();
        click("chkNext", &form1);
        QVERIFY(clock.elapsed() < kGenerousMs);
        QVERIFY(form1.isVisible());
        QVERIFY(!wizard_->hasForm2() || !wizard_->form2().isVisible());
        QVERIFY(reports_.empty());
        QVERIFY(!form1.readerRunning());
    }

    void pathsWithSpacesNonAsciiAndALineBreak() {
        const std::string folder = folder_->file("a folder \xc3\xa9\xc3\x9f \xe2\x98\x83");
        QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
        const std::string odd = folder +
                                "/t\xc3\xa4"
                                "ble one\nline two.htm";
        {
            std::FILE* f = std::fopen(odd.c_str(), "wb");
            QVERIFY(f);
            std::fputs("<table><tr><td>odd</td></tr><tr><td>two</td></tr></table>", f);
            std::fclose(f);
        }
        // The box shows the name as typed; the reader takes it as it stands.
        QVERIFY(press(odd, good_));
        QVERIFY(reports_.empty());
        QCOMPARE(wizard_->form2().tableListForTest(1)->count(), 1);
        QCOMPARE(wizard_->form2().ListView1->model()->rowCount(), 2);
    }

    // A file removed while "Next >" runs: wherever the removal falls, the
    // outcome is whole: loaded, reported as missing, or (removed before the
    // check) nothing at all.
    void aFileDeletedWhileItIsBeingRead() {
        std::mt19937 rng(42);
        int loaded = 0, reported = 0, silent = 0;
        for (int round = 0; round < 12; ++round) {
            const std::string path = folder_->write(
                "vanishing.htm", "<table><tr><td>v</td></tr><tr><td>w</td></tr></table>");
            reports_.clear();
            const auto delay = std::chrono::microseconds(rng() % 3000);
            std::thread remover([&] {
                std::this_thread::sleep_for(delay);
                ::unlink(path.c_str());
            });
            Form1& form1 = wizard_->form1();
            form1.show();
            if (wizard_->hasForm2()) wizard_->form2().hide();
            form1.Text1->setText(QString::fromStdString(path));
            form1.Text2->setText(QString::fromStdString(good_));
            click("chkNext", &form1);
            remover.join();
            if (form1.isVisible()) {
                ++silent;
                QVERIFY(reports_.empty());
                continue;
            }
            Form2& form2 = wizard_->form2();
            QVERIFY(form2.isVisible());
            QCOMPARE(form2.tableListForTest(2)->count(), 1);
            if (reports_.empty()) {
                ++loaded;
                QCOMPARE(form2.tableListForTest(1)->count(), 1);
                QCOMPARE(form2.ListView1->model()->rowCount(), 2);
            } else {
                ++reported;
                QCOMPARE(reports_.size(), std::size_t{1});
                QCOMPARE(reports_[0].step, 130);
                QVERIFY2(reports_[0].description.find("No such file or directory: " + path) !=
                             std::string::npos,
                         reports_[0].description.c_str());
                QCOMPARE(form2.tableListForTest(1)->count(), 0);
                QCOMPARE(form2.ListView1->model()->rowCount(), 0);
            }
        }
        QCOMPARE(loaded + reported + silent, 12);
        qInfo("loaded %d, reported missing %d, ended before loading %d", loaded, reported, silent);
    }

private:
    // "Next >" with these paths; true when page 2 opened in time.
    bool press(const std::string& one, const std::string& two) {
        reports_.clear();
        Form1& form1 = wizard_->form1();
        form1.show();
        if (wizard_->hasForm2()) wizard_->form2().hide();
        form1.Text1->setText(QString::fromStdString(one));
        form1.Text2->setText(QString::fromStdString(two));
        QElapsedTimer clock;
        clock.start();
        form1.chkNext_Click();
        const qint64 took = clock.elapsed();
        if (took > kGenerousMs) {
            qWarning("Next > took %lld ms", static_cast<long long>(took));
            return false;
        }
        return wizard_->hasForm2() && wizard_->form2().isVisible() && !form1.isVisible() &&
               !form1.readerRunning();
    }

    void check(const hostile::Case& c) {
        const std::string path = folder_->write("hostile.htm", c.content);
        QVERIFY2(press(path, good_), c.name.c_str());
        Form2& form2 = wizard_->form2();
        // The good file on side 2 is read whatever side 1 held.
        QCOMPARE(form2.tableListForTest(2)->count(), 1);
        QCOMPARE(form2.ListView2->model()->columnCount(), 2);
        if (c.refusal.empty()) {
            QVERIFY2(reports_.empty(),
                     (c.name + ": " + (reports_.empty() ? "" : reports_[0].description)).c_str());
            QCOMPARE(form2.tableListForTest(1)->count(), static_cast<int>(c.tables));
            QCOMPARE(form2.tableListForTest(1)->currentIndex(), c.tables > 0 ? 0 : -1);
        } else {
            QVERIFY2(reports_.size() == 1, c.name.c_str());
            QCOMPARE(reports_[0].step, 130);
            QVERIFY2(reports_[0].description.find(c.refusal) != std::string::npos,
                     (c.name + ": " + reports_[0].description).c_str());
            QCOMPARE(form2.tableListForTest(1)->count(), 0);
            QCOMPARE(form2.ListView1->model()->rowCount(), 0);
            QCOMPARE(form2.Combo3->count(), 0);
        }
    }

    std::string good_;
};

KORVELIN_GUI_TEST_MAIN(HostileWizardTest)
#include "HostileWizardTest.moc"
