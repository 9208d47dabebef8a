// The whole road of a join, driven through the real pages by object name:
// source files, "Next >", both joins, the preview, saving, and the way back.

#include "support/WebServer.h"
#include "support/XlsxReadBack.h"
#include "wizard/GuiTest.h"
#include "wizard/WizardSession.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <csignal>
#include <filesystem>
#include <future>

#include "join/ResultDocument.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/SingleInstance.h"
#include "wizard/CommandLine.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/Form3.h"
#include "wizard/Splash.h"
#include "wizard/Wizard.h"

using namespace korvelin;

namespace {

// Tells of every widget shown while it lives.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(QWidget*)> shown) : shown_(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            shown_(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> shown_;
};
// The browser view needs a while on a loaded two-core machine.
constexpr int kPreviewTimeoutMs = 90'000;

// Two small files whose joins are easy to write down.
const char* const kFileA =
    "<html><body><table>"
    "<tr><td>id</td><td>name</td></tr>"
    "<tr><td>1</td><td>Ann</td></tr>"
    "<tr><td>2</td><td>Bj\xc3\xb8rn</td></tr>"
    "</table></body></html>";
const char* const kFileB =
    "<html><body><p>first</p><table><tr><td>x</td></tr></table>"
    "<table>"
    "<tr><td>id</td><td>city</td><td>zip</td></tr>"
    "<tr><td>1</td><td>Oslo</td><td>0150</td></tr>"
    "</table></body></html>";

std::string row(std::initializer_list<const char*> cells) {
    std::string text = "<tr>\r\n";
    for (const char* c : cells) {
        text += std::string(c) == "&nbsp;" ? "<td>&nbsp;</td>\r\n"
                                           : "<td>" + std::string(c) + "</td>\r\n";
    }
    return text + "</tr>\r\n";
}
std::string document(const std::string& rows) {
    return std::string(ResultDocument::kHead) + rows + std::string(ResultDocument::kEnd);
}
}  // namespace

class WizardFlowTest : public QObject, private test::WizardSession {
    Q_OBJECT
private slots:
    void init() {
        openSession([this](const QString&) { ++homePages_; }, [this] { ++ends_; });
        for (const char* name : {"table1.htm", "table2.htm"}) {
            QVERIFY(QFile::copy(QStringLiteral(KORVELIN_ASSETS "/beside/") + name,
                                QString::fromStdString(folder_->file(name))));
        }
        fileA_ = folder_->write("a.htm", kFileA);
        fileB_ = folder_->write("b.html", kFileB);
        ends_ = 0;
        QVERIFY(startWizard());
    }
    void cleanup() { closeSession(); }

    void theSampleFilesThroughBothJoinsToASavedFile() {
        Form1& form1 = wizard_->form1();
        QCOMPARE(form1.focusWidget(), form1.Text1);
        click("PushButton1", &form1);
        QCOMPARE(form1.Text1->text().toStdString(), folder_->file("table1.htm"));
        QCOMPARE(form1.Text2->text().toStdString(), folder_->file("table2.htm"));
        next();

        Form2& form2 = wizard_->form2();
        QCOMPARE(form2.tableListForTest(1)->count(), 1);
        QCOMPARE(form2.tableListForTest(2)->count(), 2);
        QCOMPARE(form2.tableListForTest(1)->currentData().toInt(), 1);
        QCOMPARE(form2.tableListForTest(1)->currentText(),
                 QStringLiteral("Table 1 (13 rows \u00D7 5 columns)"));
        QCOMPARE(form2.tableListForTest(2)->currentIndex(), 0);
        const int rows1 = form2.ListView1->model()->rowCount();
        const int columns1 = form2.ListView1->model()->columnCount();
        QVERIFY(rows1 > 5);
        QCOMPARE(form2.Combo3->count(), columns1);
        // The samples' title rows are th cells: they name the columns.
        QVERIFY(form2.Check1->isChecked() && form2.Check2->isChecked());
        QCOMPARE(form2.Combo3->itemText(0), QStringLiteral("Column 1 \u00B7 Staff ID"));
        QCOMPARE(form2.Combo3->currentIndex(), -1);
        QCOMPARE(form2.ListView1->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Column 1 \u00B7 Staff ID"));
        QVERIFY(form2.Option1->isChecked());
        // Append needs no common column: greyed from the start.
        QVERIFY(!form2.Combo3->isEnabled() && !form2.Combo4->isEnabled());

        // Append: rows of file #1, then those of file #2.
        startJoining();
        Form3& form3 = wizard_->form3();
        const std::string appended = form3.text2();
        QCOMPARE(form3.text3(), appended);
        QVERIFY(appended.find("Ingrid Halvorsen") != std::string::npos);
        QVERIFY(appended.find("Αλεξάνδρα") != std::string::npos);
        QVERIFY(pageText(form3).contains(QStringLiteral("Ingrid Halvorsen")));
        QVERIFY(!Files::exists(form3.lastPreviewFile()));
        const std::string saved1 = temp_->file("append.htm");
        save(saved1);
        QCOMPARE(test::readFile(saved1), appended);
        QVERIFY(MessageBox::shown().back().text.startsWith(QStringLiteral("Done.")));

        // Back, side by side on the staff ID, and again.
        click("PushButton8", &form3);
        QVERIFY(form2.isVisible() && !form3.isVisible());
        QTest::mouseClick(form2.Option2, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form2.Option2->isChecked());
        QVERIFY(form2.Combo3->isEnabled() && form2.Combo4->isEnabled());
        form2.Combo3->setCurrentIndex(0);
        form2.Combo4->setCurrentIndex(0);
        startJoining();
        const std::string sideBySide = form3.text2();
        QVERIFY(sideBySide != appended);
        const QString shown = pageText(form3);
        QVERIFY(shown.contains(QStringLiteral("Ingrid Halvorsen")));
        const std::string saved2 = temp_->file("side.htm");
        save(saved2);
        QCOMPARE(test::readFile(saved2), sideBySide);
        QVERIFY(reports_.empty());
        // The join's temporary file is gone, and so are all preview files.
        QVERIFY(Files::find(temp_->path() + "/korvelin-*/ps*").empty());
    }

    void bothJoinsGiveTheExpectedDocuments() {
        Form1& form1 = wizard_->form1();
        form1.Text1->setText(QString::fromStdString(fileA_));
        form1.Text2->setText(QString::fromStdString(fileB_));
        next();
        Form2& form2 = wizard_->form2();
        QCOMPARE(form2.tableListForTest(2)->count(), 2);
        form2.tableListForTest(2)->setCurrentIndex(1);
        emit form2.tableListForTest(2)->activated(1);
        QCOMPARE(form2.ListView2->model()->rowCount(), 2);
        QCOMPARE(form2.Combo4->count(), 3);

        startJoining();
        QCOMPARE(wizard_->form3().text2(),
                 document(row({"id", "name"}) + row({"1", "Ann"}) + row({"2", "Bjørn"}) +
                          row({"id", "city", "zip"}) + row({"1", "Oslo", "0150"})));
        const std::string path = temp_->file("out.htm");
        save(path);
        QCOMPARE(test::readFile(path), wizard_->form3().text2());

        click("PushButton8", &wizard_->form3());
        form2.Option2->click();
        form2.Combo3->setCurrentIndex(1);  // changes nothing: rows pair by position
        form2.Combo4->setCurrentIndex(0);  // file #2's first column is left out
        startJoining();
        QCOMPARE(wizard_->form3().text2(),
                 document(row({"id", "name", "city", "zip"}) + row({"1", "Ann", "Oslo", "0150"}) +
                          row({"2", "Bjørn", "&nbsp;", "&nbsp;", "&nbsp;"})));

        // Matched by value, every row of file #1 kept, saved as a workbook
        // through the save filter, which adds the extension.
        click("PushButton8", &wizard_->form3());
        QVERIFY(!form2.Combo5->isEnabled());
        QTest::mouseClick(form2.Option3, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form2.Option3->isChecked() && form2.Combo5->isEnabled());
        QCOMPARE(form2.Combo5->currentText(), QStringLiteral("Matching rows only"));
        form2.Combo5->setCurrentIndex(
            form2.Combo5->findText(QStringLiteral("Every row of file #1")));
        form2.Combo3->setCurrentIndex(0);
        form2.Combo4->setCurrentIndex(0);
        startJoining();
        QCOMPARE(wizard_->form3().text2(),
                 document(row({"id", "name", "city", "zip"}) + row({"1", "Ann", "Oslo", "0150"}) +
                          row({"2", "Bjørn", "&nbsp;", "&nbsp;"})));
        CommonDialog::queueAnswer(QString::fromStdString(temp_->file("matched")), 2);
        click("PushButton6", &wizard_->form3());
        QCOMPARE(MessageBox::shown().back().text,
                 QStringLiteral("Done. The results were saved to\n") +
                     QString::fromStdString(temp_->file("matched.xlsx")));
        QVERIFY(!Files::exists(temp_->file("matched")));
        const std::string csv =
            temp_->write("matched.csv", "id,name,city,zip\r\n1,Ann,Oslo,0150\r\n2,Bjørn\r\n");
        if (!test::openpyxlMissing()) {
            const auto back = test::compareWorkbookWithCsv(temp_->file("matched.xlsx"), csv);
            QVERIFY2(back.exitCode == 0, back.output.c_str());
        } else {
            QVERIFY(test::readFile(temp_->file("matched.xlsx")).starts_with("PK"));
        }
        QVERIFY(reports_.empty());
    }

    // A customer list and an order list, each with a header row, the orders
    // in another order: every match mode gives one header row, in the
    // preview, the HTML, the CSV and the workbook.
    void headerRowsAreJoinedAsTables() {
        const std::string customers =
            folder_->write("customers.htm",
                           "<table><thead><tr><th>Customer No</th><th>Name</th></tr></thead>"
                           "<tr><td>C1</td><td>Ann</td></tr><tr><td>C2</td><td>Bo</td></tr>"
                           "<tr><td>C3</td><td>Cy</td></tr></table>");
        const std::string orders =
            folder_->write("orders.htm",
                           "<table><tr><th>Order</th><th>Customer No</th></tr>"
                           "<tr><td>O1</td><td>C3</td></tr><tr><td>O2</td><td>C9</td></tr>"
                           "<tr><td>O3</td><td>C1</td></tr></table>");
        next(customers, orders);
        Form2& form2 = wizard_->form2();
        QVERIFY(form2.Check1->isChecked() && form2.Check2->isChecked());
        QCOMPARE(form2.Combo4->itemText(1), QStringLiteral("Column 2 \u00B7 Customer No"));
        QCOMPARE(
            form2.ListView2->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
            QStringLiteral("Column 2 \u00B7 Customer No"));
        QVERIFY(form2.ListView2->columnWidth(1) > form2.ListView2->columnWidth(0));

        QTest::mouseClick(form2.Option3, Qt::LeftButton, {}, QPoint(5, 5));
        const auto head = [](std::initializer_list<std::string> names) {
            std::string cells;
            for (const std::string& name : names) cells += "<th>" + name + "</th>\r\n";
            return "<thead>\r\n<tr>\r\n" + cells + "</tr>\r\n</thead>\r\n";
        };
        const std::string joined = head({"Customer No", "Name", "Order"});
        // Each kind in the list's order: file #1 leads, except where file #2 does.
        const std::string results[6] = {joined + row({"C1", "Ann", "O3"}) + row({"C3", "Cy", "O1"}),
                                        joined + row({"C1", "Ann", "O3"}) +
                                            row({"C2", "Bo", "&nbsp;"}) + row({"C3", "Cy", "O1"}),
                                        joined + row({"C1", "Ann", "O3"}) +
                                            row({"C2", "Bo", "&nbsp;"}) + row({"C3", "Cy", "O1"}) +
                                            row({"C9", "&nbsp;", "O2"}),
                                        joined + row({"C3", "Cy", "O1"}) +
                                            row({"C9", "&nbsp;", "O2"}) + row({"C1", "Ann", "O3"}),
                                        head({"Customer No", "Name"}) + row({"C2", "Bo"}),
                                        head({"Order", "Customer No"}) + row({"O2", "C9"})};
        QCOMPARE(form2.Combo5->count(), 6);
        for (int keep = 0; keep < 6; ++keep) {
            if (keep > 0) click("PushButton8", &wizard_->form3());
            form2.Combo5->setCurrentIndex(keep);
            form2.Combo3->setCurrentIndex(0);
            form2.Combo4->setCurrentIndex(1);
            startJoining();
            QCOMPARE(wizard_->form3().text2(), document(results[keep]));
            QCOMPARE(wizard_->form3().Label1->text(),
                     QStringLiteral("2 rows of file #1 matched, 1 did not; 1 row of file #2 "
                                    "matched nothing."));
        }
        click("PushButton8", &wizard_->form3());
        form2.Combo5->setCurrentIndex(2);
        startJoining();
        const QString shown = pageText(wizard_->form3());
        QCOMPARE(shown.count(QStringLiteral("Customer No")), 1);
        QVERIFY(!shown.contains(QStringLiteral("Order\tCustomer No")));

        // Saved as CSV and as a workbook, through the save filter.
        CommonDialog::queueAnswer(QString::fromStdString(temp_->file("joined")), 3);
        click("PushButton6", &wizard_->form3());
        const std::string csv = test::readFile(temp_->file("joined.csv"));
        QCOMPARE(csv, std::string("Customer No,Name,Order\r\nC1,Ann,O3\r\nC2,Bo,\r\nC3,Cy,O1\r\n"
                                  "C9,,O2\r\n"));
        CommonDialog::queueAnswer(QString::fromStdString(temp_->file("joined")), 2);
        click("PushButton6", &wizard_->form3());
        if (!test::openpyxlMissing()) {
            const auto back = test::compareWorkbookWithCsv(temp_->file("joined.xlsx"),
                                                           temp_->file("joined.csv"), true);
            QVERIFY2(back.exitCode == 0, back.output.c_str());
        }

        // Unticked, file #2's first row is data again and its columns lose
        // their names; the chosen common column stays chosen.
        click("PushButton8", &wizard_->form3());
        QTest::mouseClick(form2.Check2, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!form2.Check2->isChecked());
        QCOMPARE(form2.Combo4->itemText(1), QStringLiteral("Column 2"));
        QCOMPARE(form2.Combo4->currentIndex(), 1);
        form2.Option2->click();
        startJoining();
        QVERIFY(wizard_->form3().text2().find("<td>Order</td>") != std::string::npos);
        QVERIFY(wizard_->form3().Label1->text().startsWith(QStringLiteral("In 3 of 3 row pairs")));
        QVERIFY(reports_.empty());
    }

    // A second key column on each side, chosen in the lists beside the
    // common columns, with and without case; lists that do not pair are
    // refused before anything is joined.
    void twoKeyColumnsAndIgnoringCase() {
        next(folder_->write("people.htm",
                            "<table><tr><th>First</th><th>Last</th><th>Age</th></tr>"
                            "<tr><td>Ann</td><td>Lee</td><td>30</td></tr>"
                            "<tr><td>Ann</td><td>Kim</td><td>41</td></tr>"
                            "<tr><td>BO</td><td>Lee</td><td>22</td></tr></table>"),
             folder_->write("cities.htm",
                            "<table><tr><th>Last</th><th>First</th><th>City</th></tr>"
                            "<tr><td>lee</td><td>ann</td><td>Oslo</td></tr>"
                            "<tr><td>Kim</td><td>Ann</td><td>Rome</td></tr>"
                            "<tr><td>Lee</td><td>Bo</td><td>Bergen</td></tr></table>"));
        Form2& form2 = wizard_->form2();
        QVERIFY(!form2.Combo6->isEnabled() && !form2.Check4->isEnabled());
        QTest::mouseClick(form2.Option3, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form2.Combo6->isEnabled() && form2.Combo9->isEnabled() &&
                form2.Check4->isEnabled());
        QCOMPARE(form2.Combo6->itemText(0), QStringLiteral("(none)"));
        form2.Combo3->setCurrentIndex(0);  // First
        form2.Combo4->setCurrentIndex(1);  // First
        form2.Combo6->setCurrentIndex(2);  // Last
        MessageBox::resetTestRecords();
        click("PushButton6", &form2);
        QCOMPARE(MessageBox::shown().back().text,
                 QStringLiteral("Choose as many common columns for file #2 as for file #1: 2 are "
                                "chosen for file #1 and 1 for file #2."));
        QVERIFY(form2.isVisible());
        form2.Combo8->setCurrentIndex(1);  // Last
        startJoining();
        const std::string head =
            "<thead>\r\n<tr>\r\n<th>First</th>\r\n<th>Last</th>\r\n"
            "<th>Age</th>\r\n<th>City</th>\r\n</tr>\r\n</thead>\r\n";
        QCOMPARE(wizard_->form3().text2(), document(head + row({"Ann", "Kim", "41", "Rome"})));
        click("PushButton8", &wizard_->form3());
        QTest::mouseClick(form2.Check4, Qt::LeftButton, {}, QPoint(5, 5));
        startJoining();
        // Compared without case, written as read.
        QCOMPARE(wizard_->form3().text2(),
                 document(head + row({"Ann", "Lee", "30", "Oslo"}) +
                          row({"Ann", "Kim", "41", "Rome"}) + row({"BO", "Lee", "22", "Bergen"})));
        CommonDialog::queueAnswer(QString::fromStdString(temp_->file("people")), 3);
        click("PushButton6", &wizard_->form3());
        QCOMPARE(test::readFile(temp_->file("people.csv")),
                 std::string("First,Last,Age,City\r\nAnn,Lee,30,Oslo\r\nAnn,Kim,41,Rome\r\n"
                             "BO,Lee,22,Bergen\r\n"));
        QVERIFY(reports_.empty());
    }

    void backAndForthKeepsEveryChoice() {
        Form1& form1 = wizard_->form1();
        form1.Text1->setText(QString::fromStdString(fileA_));
        form1.Text2->setText(QString::fromStdString(fileB_));
        next();
        Form2& form2 = wizard_->form2();
        form2.tableListForTest(2)->setCurrentIndex(1);
        form2.Combo2_Click();
        form2.Option2->click();
        form2.Combo3->setCurrentIndex(1);
        form2.Combo4->setCurrentIndex(2);
        startJoining();
        Form3& form3 = wizard_->form3();
        const std::string first = form3.text2();

        click("PushButton8", &form3);
        QCOMPARE(form2.tableListForTest(2)->currentIndex(), 1);
        QCOMPARE(form2.Combo3->currentIndex(), 1);
        QCOMPARE(form2.Combo4->currentIndex(), 2);
        QVERIFY(form2.Option2->isChecked());
        click("PushButton8", &form2);
        QVERIFY(form1.isVisible() && !form2.isVisible());
        QCOMPARE(form1.Text1->text().toStdString(), fileA_);
        QCOMPARE(form1.Text2->text().toStdString(), fileB_);

        // A new "Next >" relists both sides: first tables, no common columns.
        next();
        QCOMPARE(form2.tableListForTest(2)->currentIndex(), 0);
        QCOMPARE(form2.Combo3->currentIndex(), -1);
        QCOMPARE(form2.Combo4->currentIndex(), -1);
        QCOMPARE(form2.Combo4->count(), 1);
        // Back from the preview with unchanged choices gives the same document.
        form2.tableListForTest(2)->setCurrentIndex(1);
        form2.Combo2_Click();
        form2.Combo3->setCurrentIndex(1);
        form2.Combo4->setCurrentIndex(2);
        startJoining();
        QCOMPARE(form3.text2(), first);
    }

    void theOverwriteQuestion() {
        openPreviewOf(fileA_, fileA_);
        Form3& form3 = wizard_->form3();
        const std::string path = temp_->write("old.htm", "old content");

        // No: the old file stays, and the dialog comes back with the name
        // kept (here cancelled).
        MessageBox::resetTestRecords();
        CommonDialog::resetTestRecords();
        CommonDialog::queueAnswer(QString::fromStdString(path));
        MessageBox::queueAnswer(MessageBox::kNo);
        click("PushButton6", &form3);
        QCOMPARE(test::readFile(path), std::string("old content"));
        QCOMPARE(CommonDialog::shown().size(), std::size_t{2});
        QCOMPARE(CommonDialog::shown()[1].proposedName, QString::fromStdString(path));
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        QCOMPARE(MessageBox::shown()[0].text,
                 QStringLiteral("Are you sure you wish to overwrite ") +
                     QString::fromStdString(path) + QStringLiteral(" ?"));
        // Enter answers No: replacing a file loses it.
        QCOMPARE(MessageBox::shown()[0].style, MessageBox::kYesNo | MessageBox::kDefaultButton2);
        QCOMPARE(MessageBox::shown()[0].title, QStringLiteral("Korvelin"));

        // Yes: replaced, then "Done.".
        MessageBox::resetTestRecords();
        CommonDialog::queueAnswer(QString::fromStdString(path));
        MessageBox::queueAnswer(MessageBox::kYes);
        click("PushButton6", &form3);
        QCOMPARE(test::readFile(path), form3.text2());
        QCOMPARE(MessageBox::shown().size(), std::size_t{2});
        QCOMPARE(MessageBox::shown()[1].text, QStringLiteral("Done. The results were saved to\n") +
                                                  QString::fromStdString(path));
        QCOMPARE(MessageBox::shown()[1].style, 0);

        // A new path asks nothing; a name without an extension gets ".htm".
        MessageBox::resetTestRecords();
        CommonDialog::queueAnswer(QString::fromStdString(temp_->file("fresh")));
        click("PushButton6", &form3);
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        QCOMPARE(test::readFile(temp_->file("fresh.htm")), form3.text2());
        QVERIFY(MessageBox::shown()[0].text.endsWith(QStringLiteral("fresh.htm")));
        QVERIFY(reports_.empty());
    }

    // Mended: a cancel writes and shows nothing, at the first press and at
    // every later one, and is never reported as an error.
    void cancellingTheSaveDialogDoesNothing() {
        openPreviewOf(fileA_, fileB_);
        Form3& form3 = wizard_->form3();
        MessageBox::resetTestRecords();
        CommonDialog::resetTestRecords();
        for (int press = 0; press < 3; ++press) {
            CommonDialog::queueAnswer(QString());
            click("PushButton6", &form3);
        }
        QCOMPARE(CommonDialog::shown().size(), std::size_t{3});
        QCOMPARE(CommonDialog::shown()[0].title, QStringLiteral("Output File"));
        QCOMPARE(
            CommonDialog::shown()[0].filter,
            QStringLiteral(
                "HTML Files (*.htm)|*.htm|Excel Workbook (*.xlsx)|*.xlsx|CSV Files (*.csv)|*.csv|"
                "All Files (*)|*|"));
        QVERIFY(CommonDialog::shown()[0].save);
        // Beside file #1, under a name the user can keep.
        QCOMPARE(CommonDialog::shown()[0].proposedName,
                 QString::fromStdString(folder_->file("Join Results.htm")));
        QVERIFY(MessageBox::shown().empty());
        QVERIFY(reports_.empty());
    }

    // Mended: a failed write is a warning naming the path and the cause,
    // not an application error, and is not followed by "Done.".
    void aFailedSaveIsAWarningWithoutDone() {
        openPreviewOf(fileA_, fileB_);
        Form3& form3 = wizard_->form3();
        MessageBox::resetTestRecords();
        const std::string path = temp_->file("no/such/folder/out.htm");
        CommonDialog::queueAnswer(QString::fromStdString(path));
        click("PushButton6", &form3);
        QVERIFY(reports_.empty());
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        const QString text = MessageBox::shown()[0].text;
        QVERIFY2(text.contains(QString::fromStdString(path)) &&
                     text.contains(QStringLiteral("No such file or directory")),
                 qPrintable(text));
        QCOMPARE(MessageBox::shown()[0].style, int{MessageBox::kExclamation});
    }

    // A bad path stays on page 1 and says which box and why.
    void aBadOrEmptyPathOnTheFirstPageSaysWhy() {
        Form1& form1 = wizard_->form1();
        const auto tryNext = [&](const std::string& one, const std::string& two,
                                 const QString& said) {
            MessageBox::resetTestRecords();
            form1.Text1->setText(QString::fromStdString(one));
            form1.Text2->setText(QString::fromStdString(two));
            click("chkNext", &form1);
            QVERIFY(form1.isVisible());
            QCOMPARE(MessageBox::shown().size(), std::size_t{1});
            QVERIFY2(MessageBox::shown()[0].text.startsWith(said),
                     qPrintable(MessageBox::shown()[0].text));
        };
        const QString folder = QString::fromStdString(folder_->path());
        tryNext("", fileB_, QStringLiteral("HTML File #1: The box is empty."));
        tryNext(fileA_, "  ", QStringLiteral("HTML File #2: The box is empty."));
        tryNext(fileA_, folder_->path(),
                QStringLiteral("HTML File #2: %1 is a folder, not a file.").arg(folder));
        tryNext(fileA_, "ftp://ann:s3cret@example.org/t.htm",
                QStringLiteral("HTML File #2: ftp://example.org/t.htm: only http and https "
                               "addresses are read."));
        tryNext(folder_->file("missing.htm"), fileB_,
                QStringLiteral("HTML File #1: There is no file at %1/missing.htm.").arg(folder));
        QVERIFY(!wizard_->hasForm2());
        MessageBox::resetTestRecords();
        // A pasted file:// URL is taken as its path.
        form1.Text1->setText(QUrl::fromLocalFile(QString::fromStdString(fileA_)).toString());
        click("chkNext", &form1);
        QVERIFY(wizard_->hasForm2() && wizard_->form2().isVisible());
        QVERIFY(MessageBox::shown().empty());
        click("PushButton8", &wizard_->form2());

        // After a good read a bad path leaves page 2 as it was.
        next(fileA_, fileB_);
        Form2& form2 = wizard_->form2();
        click("PushButton8", &form2);
        tryNext(fileA_, folder_->file("gone.htm"),
                QStringLiteral("HTML File #2: There is no file"));
        QVERIFY(!form2.isVisible());
        QCOMPARE(form2.tableListForTest(2)->count(), 2);
        QCOMPARE(form2.ListView1->model()->rowCount(), 3);
        QVERIFY(reports_.empty());
    }

    // A side without tables says so where its list would be; with none on
    // either side "Start Joining" says there is nothing to join.
    void aFileWithoutTablesIsSaidSo() {
        const std::string bare =
            folder_->write("bare.htm", "<html><body><p>no table</p></body></html>");
        next(fileA_, bare);
        Form2& form2 = wizard_->form2();
        QCOMPARE(form2.tableListForTest(2)->count(), 0);
        QCOMPARE(form2.tableListForTest(2)->placeholderText(),
                 QStringLiteral("HTML File #2 has no tables"));
        click("PushButton8", &form2);
        next(bare, bare);
        QCOMPARE(form2.tableListForTest(1)->placeholderText(),
                 QStringLiteral("HTML File #1 has no tables"));
        MessageBox::resetTestRecords();
        click("PushButton6", &form2);
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        QVERIFY(MessageBox::shown()[0].text.startsWith(QStringLiteral("There is nothing to join")));
        QVERIFY(form2.isVisible() && !wizard_->hasForm3());
        QVERIFY(reports_.empty());
    }

    // Page 2 lists a table as a person reads it: header texts in the column
    // titles, a spanned cell at every position it covers, and no column cut
    // off by a short last row.
    void tablesAreListedAsTheyLook() {
        const std::string staff =
            folder_->write("staff.htm",
                           "<table><tr><th>Id</th><th>Name</th><th>Dept</th></tr>"
                           "<tr><td rowspan=2>E-1</td><td>Ann</td><td>Sales</td></tr>"
                           "<tr><td>Bo</td><td>Stock</td></tr>"
                           "<tr><td colspan=2>Total</td></tr></table>");
        next(staff, fileB_);
        Form2& form2 = wizard_->form2();
        const QAbstractItemModel* model = form2.ListView1->model();
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Column 1 \u00B7 Id"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Column 3 \u00B7 Dept"));
        const auto cell = [&](int r, int c) { return model->index(r, c).data().toString(); };
        QCOMPARE(cell(0, 1), QStringLiteral("Name"));
        QCOMPARE(cell(2, 0), QStringLiteral("E-1"));  // the rowspan reaches row 3
        QCOMPARE(cell(2, 1), QStringLiteral("Bo"));
        QCOMPARE(cell(3, 1), QStringLiteral("Total"));  // the colspan covers column 2
        QCOMPARE(cell(3, 2), QString());
        // The common-column choices name the columns as the view heads them.
        QCOMPARE(form2.Combo3->itemText(0), QStringLiteral("Column 1 \u00B7 Id"));
        if (const QByteArray shot = qgetenv("KORVELIN_SCREENSHOT"); !shot.isEmpty()) {
            form2.Option3->setChecked(true);
            form2.grab().save(QString::fromLocal8Bit(shot));
        }
    }

    void aMissingCommonColumnIsAsked() {
        next(fileA_, fileB_);
        Form2& form2 = wizard_->form2();
        form2.Option2->click();
        MessageBox::resetTestRecords();
        click("PushButton6", &form2);
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        QCOMPARE(MessageBox::shown()[0].text,
                 QStringLiteral("You must select first common columns for file #1."));
        QCOMPARE(MessageBox::shown()[0].style, 48);
        QVERIFY(form2.isVisible());
        QVERIFY(!wizard_->hasForm3());

        form2.Combo3->setCurrentIndex(0);
        click("PushButton6", &form2);
        QCOMPARE(MessageBox::shown().back().text,
                 QStringLiteral("You must select first common columns for file #2."));
        QVERIFY(form2.isVisible());

        // Append needs no common column, and the option disables the lists.
        form2.Option1->click();
        QVERIFY(!form2.Combo3->isEnabled() && !form2.Combo4->isEnabled());
        QCOMPARE(form2.Combo3->currentIndex(), 0);
        form2.Option2->click();
        QVERIFY(form2.Combo3->isEnabled() && form2.Combo4->isEnabled());
        form2.Option1->click();
        startJoining();
    }

    void thePreviewShowsTheHourglassThatHoveringKeeps() {
        next(fileA_, fileB_);
        Form2& form2 = wizard_->form2();
        Form3& form3 = wizard_->form3();
        std::vector<int> pointerWhileLoading;
        connect(form3.WebBrowser1, &QWebEngineView::loadStarted, this, [&] {
            pointerWhileLoading.push_back(form3.MousePointer());
            QTest::mouseMove(form3.PushButton6, QPoint(10, 10));
            QTest::mouseMove(form3.PushButton8, QPoint(10, 10));
            pointerWhileLoading.push_back(form3.MousePointer());
        });
        click("PushButton6", &form2);
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 1, kPreviewTimeoutMs);
        QVERIFY(pointerWhileLoading.size() >= 2);
        QCOMPARE(pointerWhileLoading[0], 11);
        QCOMPARE(pointerWhileLoading[1], 11);
        QCOMPARE(form3.MousePointer(), 0);
        QTest::mouseMove(form3.PushButton6, QPoint(12, 12));
        QTRY_COMPARE(form3.MousePointer(), 99);
    }

    void thePreviewFileHasItsNameAndIsRemoved() {
        openPreviewOf(fileA_, fileB_);
        Form3& form3 = wizard_->form3();
        const std::string name = std::filesystem::path(form3.lastPreviewFile()).filename();
        QCOMPARE(name.size(), std::size_t{14});
        QCOMPARE(name.substr(0, 2), std::string("ps"));
        QCOMPARE(name.substr(10), std::string(".htm"));
        for (std::size_t i = 2; i < 10; ++i) QVERIFY(name[i] >= '1' && name[i] <= '9');
        // In the program's private folder under TEMP, and gone after loading.
        QCOMPARE(
            std::filesystem::path(form3.lastPreviewFile()).parent_path().parent_path().string(),
            temp_->path());
        QVERIFY(!Files::exists(form3.lastPreviewFile()));
        QVERIFY(!form3.lastPreviewTimedOut());
    }

    // Mended: the preview's waits end; the view says it could not show.
    void aPreviewThatNeverLoadsGivesUp() {
        next(fileA_, fileB_);
        Form3& form3 = wizard_->form3();
        form3.setNavigator([](const QString&) {});  // a load that never ends
        form3.setWaitBounds(2.0, 0.5);
        click("PushButton6", &wizard_->form2());
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 1, kPreviewTimeoutMs);
        QVERIFY(form3.lastPreviewTimedOut());
        QCOMPARE(form3.MousePointer(), 0);
        QVERIFY(!Files::exists(form3.lastPreviewFile()));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(form3).contains(Form3::kPreviewFailed),
                                 kPreviewTimeoutMs);
        QVERIFY(reports_.empty());
    }

    // The extension typed decides the format, whatever filter is chosen; the
    // proposed name left as it is follows the filter. A save cancelled from
    // its progress window leaves the old file and nothing beside it.
    void savingFollowsTheNameAndCanBeCancelled() {
        openPreviewOf(fileA_, fileA_);
        Form3& form3 = wizard_->form3();
        const auto saveAs = [&](const std::string& name, int filter) {
            CommonDialog::queueAnswer(QString::fromStdString(name), filter);
            click("PushButton6", &form3);
        };
        saveAs(temp_->file("typed.htm"), 2);  // the workbook filter
        QCOMPARE(test::readFile(temp_->file("typed.htm")), form3.text2());
        QVERIFY(!QFileInfo::exists(QString::fromStdString(temp_->file("typed.xlsx"))));
        saveAs(temp_->file("\u7D50\u679C Kunden.xlsx"), 1);  // the HTML filter
        QCOMPARE(test::readFile(temp_->file("\u7D50\u679C Kunden.xlsx")).substr(0, 2),
                 std::string("PK"));
        saveAs(temp_->file("typed.CSV"), 1);
        const std::string csv = test::readFile(temp_->file("typed.CSV"));
        QVERIFY(!csv.empty() && !csv.starts_with("<"));
        CommonDialog::resetTestRecords();
        click("PushButton6", &form3);  // nothing queued: cancelled
        const QString proposed = CommonDialog::shown().at(0).proposedName;
        QVERIFY(proposed.endsWith(QStringLiteral(".htm")));
        saveAs(proposed.toStdString(), 3);
        QVERIFY(QFileInfo::exists(proposed.chopped(4) + QStringLiteral(".csv")));

        for (const auto& [name, filter] :
             {std::pair{"kept.csv", 3}, std::pair{"kept.htm", 1}, std::pair{"kept.xlsx", 2}}) {
            const std::string kept = temp_->write(name, "the old rows");
            MessageBox::resetTestRecords();
            MessageBox::queueAnswer(MessageBox::kYes);
            QTimer::singleShot(0, &form3, [&form3] {
                if (auto* progress =
                        form3.findChild<QProgressDialog*>(QStringLiteral("SaveProgress")))
                    progress->cancel();
            });
            saveAs(kept, filter);
            QCOMPARE(test::readFile(kept), std::string("the old rows"));
            QCOMPARE(MessageBox::shown().size(), std::size_t{1});  // the replace question alone
        }
        QCOMPARE(QDir(QString::fromStdString(temp_->path()))
                     .entryList(QDir::Hidden | QDir::Files)
                     .filter(QStringLiteral("kept")),
                 (QStringList{QStringLiteral("kept.csv"), QStringLiteral("kept.htm"),
                              QStringLiteral("kept.xlsx")}));
        QVERIFY(reports_.empty());
    }

    // A result too large to lay out is previewed by its first rows with a
    // line saying so, and saved whole; a render process that dies is told,
    // and the next preview works again.
    void aLargeResultIsPreviewedInPartAndADeadViewIsTold() {
        std::string rows[2];
        for (int i = 0; i < 1500; ++i) {
            rows[0] += "<tr><td>" + std::to_string(i) + "</td></tr>";
            rows[1] += "<tr><td>" + std::to_string(10000 + i) + "</td></tr>";
        }
        // Header rows head the excerpt and are no rows of the count.
        openPreviewOf(folder_->write("big1.htm", "<table><tr><th>n</th>" + rows[0] + "</table>"),
                      folder_->write("big2.htm", "<table><tr><th>n</th>" + rows[1] + "</table>"));
        Form3& form3 = wizard_->form3();
        QCOMPARE(form3.previewTotalRows(), std::size_t{3000});
        QCOMPARE(form3.previewShownRows(), std::size_t{1000});
        const QString text = pageText(form3);
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Showing the first 1,000 of 3,000 rows. Save Results writes all of them.")),
                 qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("999")) && !text.contains(QStringLiteral("1000")));
        const std::string saved = temp_->file("whole.htm");
        save(saved);
        QCOMPARE(test::readFile(saved), form3.text2());

        const qint64 pid = form3.WebBrowser1->page()->renderProcessPid();
        QVERIFY(pid > 0);
        const int loads = form3.WebBrowser1->completedLoads();
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(form3.WebBrowser1->completedLoads() > loads, kPreviewTimeoutMs);
        QVERIFY(pageText(form3).contains(Form3::kPreviewFailed));
        save(temp_->file("after.htm"));
        QCOMPARE(test::readFile(temp_->file("after.htm")), form3.text2());
        click("PushButton8", &form3);
        startJoining();
        QVERIFY(pageText(form3).contains(QStringLiteral("Showing the first 1,000")));
        QVERIFY(reports_.empty());
    }

    void aPreviewFileThatCannotBeWrittenIsReported() {
        next(fileA_, fileB_);
        Form3& form3 = wizard_->form3();
        form3.setWaitBounds(0.3, 0.3);
        click("PushButton6", &wizard_->form2());
        // The join is done; before the preview runs, TEMP comes to name a
        // file, so the private folder cannot be made.
        const std::string blocker = temp_->write("blocker", "");
        test::ScopedEnv badTemp("TEMP", blocker.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() >= 1, kPreviewTimeoutMs);
        std::vector<int> steps;
        for (const auto& r : reports_) {
            QCOMPARE(r.locationTag, std::string("in Tessaline11/7/2013.Form3.PreviewHTML "));
            steps.push_back(r.step);
        }
        QVERIFY(std::find(steps.begin(), steps.end(), 120) != steps.end());
        QCOMPARE(form3.MousePointer(), 0);
    }

    void theReaderRunsOnceAtATimeAndShowsItsProgress() {
        // A file large enough that reading it takes a while: some 20 MB,
        // a few tenths of a second at the reader's speed.
        const std::string longText(120, 'x');
        std::string big = "<html><body><table>";
        for (int i = 0; i < 120'000; ++i) {
            big += "<tr><td>" + std::to_string(i) + "</td><td>cell text</td><td>" + longText +
                   "</td></tr>";
        }
        big += "</table></body></html>";
        const std::string bigFile = folder_->write("big.htm", big);
        Form1& form1 = wizard_->form1();
        form1.Text1->setText(QString::fromStdString(bigFile));
        form1.Text2->setText(QString::fromStdString(bigFile));
        form1.setProgressDelay(0);

        int nestedPresses = 0;
        bool sawProgress = false;
        QString progressText;
        // The dialog is seen as it is shown, not by polling: a read may be
        // over in less time than a poll takes. Its label is read as it shows
        // and as each file's reading starts, whichever comes last.
        ShowWatch shows([&](QWidget* w) {
            if (w == form1.progressDialog()) {
                sawProgress = true;
                progressText = form1.progressDialog()->labelText();
            }
        });
        connect(&form1, &Form1::readingFile, this, [&](int, const QString&) {
            if (QProgressDialog* p = form1.progressDialog(); p && p->isVisible())
                progressText = p->labelText();
            if (nestedPresses++ == 0) {
                QVERIFY(form1.readerRunning());
                form1.chkNext_Click();  // ignored: a read is under way
            }
        });
        QTimer poll;
        QSignalSpy finished(&form1, &Form1::readerFinished);
        form1.chkNext_Click();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!form1.readerRunning());
        QVERIFY(wizard_->form2().isVisible());
        QCOMPARE(wizard_->form2().ListView1->model()->rowCount(), 120'000);
        QCOMPARE(wizard_->form2().ListView2->model()->rowCount(), 120'000);
        QVERIFY(nestedPresses >= 1);
        QVERIFY(sawProgress);
        QVERIFY2(progressText.contains(QStringLiteral("big.htm")), qPrintable(progressText));
        QVERIFY(!form1.progressDialog());

        // Esc on the progress window (as its Cancel button) stops the read:
        // page 1 stays, and nothing of the read is kept.
        click("PushButton8", &wizard_->form2());
        bool cancelled = false;
        connect(&poll, &QTimer::timeout, this, [&] {
            QProgressDialog* p = form1.progressDialog();
            if (cancelled || !p || !p->isVisible()) return;
            QVERIFY(p->findChild<QPushButton*>());
            QTest::keyClick(p, Qt::Key_Escape);
            cancelled = true;
        });
        // Looked for at every turn of the event loop: the read is soon over.
        poll.start(0);
        form1.chkNext_Click();
        poll.stop();
        QVERIFY(cancelled);
        QCOMPARE(finished.count(), 2);
        QVERIFY(form1.isVisible() && !wizard_->form2().isVisible());
        QCOMPARE(form1.Text1->text().toStdString(), bigFile);
        QCOMPARE(wizard_->form2().tableListForTest(1)->count(), 0);
        QCOMPARE(wizard_->form2().ListView1->model()->rowCount(), 0);
        QVERIFY(reports_.empty());

        // A page from the web that trickles in for ten seconds: the window
        // counts what has come, and Cancel stops the fetch there.
        const test::WebServer server;
        if (!server.ok()) QSKIP(server.why().c_str());
        form1.Text1->setText(QString::fromStdString(server.http("/slow", "ann:s3cret")));
        cancelled = false;
        disconnect(&poll, nullptr, this, nullptr);
        connect(&poll, &QTimer::timeout, this, [&] {
            QProgressDialog* p = form1.progressDialog();
            if (cancelled || !p || !p->labelText().contains(QStringLiteral("KB received"))) return;
            progressText = p->labelText();
            QTest::keyClick(p, Qt::Key_Escape);
            cancelled = true;
        });
        QElapsedTimer fetching;
        fetching.start();
        poll.start(50);
        form1.chkNext_Click();
        poll.stop();
        QVERIFY(cancelled);
        QVERIFY2(fetching.elapsed() < 8000, "the fetch ran on after Cancel");
        QVERIFY2(progressText.contains(QStringLiteral("/slow")), qPrintable(progressText));
        QVERIFY2(!progressText.contains(QStringLiteral("s3cret")), qPrintable(progressText));
        QVERIFY(form1.isVisible() && !wizard_->form2().isVisible());
        QVERIFY(reports_.empty());
    }

    // Keys and windows: the tab order follows the screen, Enter presses the
    // page's main button, the next page opens where the last one stood, and
    // a page grown by the user grows its lists.
    void keysAndWindowsFollowTheUser() {
        Form1& form1 = wizard_->form1();
        QCOMPARE(form1.focusWidget(), form1.Text1);
        const std::vector<QWidget*> order{form1.PushButton4, form1.Text2, form1.PushButton6,
                                          form1.PushButton1, form1.chkNext};
        for (QWidget* expected : order) {
            QTest::keyClick(form1.focusWidget(), Qt::Key_Tab);
            QCOMPARE(form1.focusWidget(), expected);
        }
        form1.Text1->setText(QString::fromStdString(fileA_));
        form1.Text2->setText(QString::fromStdString(fileB_));
        form1.move(form1.pos() + QPoint(37, 23));
        const QPoint at = form1.pos();
        const int frame = form1.frameGeometry().height() - form1.height();
        QTest::keyClick(form1.Text2, Qt::Key_Return);
        Form2& form2 = wizard_->form2();
        QVERIFY(form2.isVisible() && !form1.isVisible());
        // In place, but moved up as far as needed to stay on the screen with
        // its frame (a frame it does not have yet counts as page 1's).
        const QRect room = form2.screen()->availableGeometry();
        QCOMPARE(form2.pos().x(), at.x());
        QCOMPARE(
            form2.pos().y(),
            std::min(at.y(), std::max(room.top(), room.bottom() + 1 - form2.height() - frame)));

        // Each grid is one Tab stop; Tab goes round the page in screen order
        // (the common-column lists take part once a join by column is chosen).
        form2.Option2->setChecked(true);
        form2.tableListForTest(1)->setFocus();
        std::vector<QWidget*> stops{form2.tableListForTest(1)};
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(form2.focusWidget(), Qt::Key_Tab);
            if (form2.focusWidget() == form2.tableListForTest(1)) break;
            stops.push_back(form2.focusWidget());
        }
        QCOMPARE(std::count(stops.begin(), stops.end(), form2.ListView1), 1);
        const auto stop = [&](QWidget* w) { return std::find(stops.begin(), stops.end(), w); };
        QVERIFY(stop(form2.Combo3) < stop(form2.ListView1));
        QCOMPARE(*(stop(form2.ListView1) + 1), static_cast<QWidget*>(form2.tableListForTest(2)));
        QVERIFY(stop(form2.Combo4) < stop(form2.ListView2) &&
                stop(form2.ListView2) < stop(form2.Option1));
        QVERIFY(stop(form2.PushButton8) + 1 == stop(form2.PushButton6));
        QCOMPARE(stops.back(), static_cast<QWidget*>(form2.PushButton6));
        // Enter in an open list chooses the item and does not start the join.
        // Under a window manager the list takes the key while the shortcut is
        // looked for, and closes; the page's Enter shortcut then fires.
        MessageBox::resetTestRecords();
        form2.Combo3->setFocus();
        form2.Combo3->setCurrentIndex(0);
        form2.Combo3->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* items = popup->focusWidget() ? popup->focusWidget() : popup;
        QTest::keyClick(items, Qt::Key_Down);
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        override.ignore();
        QApplication::sendEvent(items, &override);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        for (QShortcut* enter : form2.findChildren<QShortcut*>()) {
            if (enter->key() == QKeySequence(Qt::Key_Return)) emit enter->activated();
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form2.Combo3, &release);
        QCOMPARE(form2.Combo3->currentIndex(), 1);
        QVERIFY(MessageBox::shown().empty());  // no join was asked for
        QVERIFY(form2.isVisible() && !(wizard_->hasForm3() && wizard_->form3().isVisible()));
        form2.Option1->setChecked(true);

        const QSize list = form2.ListView1->size();
        form2.resize(form2.size() + QSize(200, 100));
        QCOMPARE(form2.ListView1->size(), list + QSize(200, 50));
        QCOMPARE(form2.ListView2->size(), list + QSize(200, 50));
        QVERIFY(form2.ListView2->geometry().bottom() < form2.PushButton6->geometry().top());
        QCOMPARE(form2.PushButton6->geometry().right(), form2.width() - 9);
        // On a screen too short for it (1366x768 at 144 dpi leaves some 470
        // pixels), the page closes up and each grid still shows three rows.
        form2.setMinimumSize(0, 0);
        form2.resize(form2.width(), 472);
        for (const ListView* grid : {form2.ListView1, form2.ListView2}) {
            QVERIFY(grid->viewport()->height() >= 3 * grid->rowHeight(0));
        }
        const std::vector<QWidget*> column{form2.Frame2,    form2.ListView1, form2.Frame1,
                                           form2.ListView2, form2.Frame3,    form2.PushButton6};
        for (std::size_t i = 1; i < column.size(); ++i) {
            QVERIFY(column[i - 1]->geometry().bottom() < column[i]->geometry().top());
        }
        QVERIFY(form2.PushButton6->geometry().bottom() < form2.height());
        QVERIFY(form2.Combo3->geometry().bottom() < form2.Frame2->height());
        QVERIFY(form2.Combo5->geometry().bottom() < form2.Frame3->height());

        // Enter starts the join from a grid, and from a check box, which it
        // leaves as the user set it.
        for (QWidget* focus : std::initializer_list<QWidget*>{form2.Check3, form2.ListView1}) {
            if (wizard_->hasForm3() && wizard_->form3().isVisible())
                click("PushButton8", &wizard_->form3());
            const int before = wizard_->hasForm3() ? wizard_->form3().previewsFinished() : 0;
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QVERIFY(!form2.Check3->isChecked());
            QVERIFY(wizard_->hasForm3() && wizard_->form3().isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(wizard_->form3().previewsFinished() > before,
                                     kPreviewTimeoutMs);
        }
        CommonDialog::resetTestRecords();
        QTest::keyClick(&wizard_->form3(), Qt::Key_Return);
        QCOMPARE(CommonDialog::shown().size(), std::size_t{1});  // the Save dialog
    }

    void droppingAFileFillsThePathBox() {
        Form1& form1 = wizard_->form1();
        form1.Text2->setText(QStringLiteral("something typed"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(fileB_))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form1.Text2, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form1.Text2, &drop);
        QCOMPARE(form1.Text2->text().toStdString(), fileB_);
        QCOMPARE(form1.Text1->text(), QString());

        // A link from a browser is read from the web; other schemes are not.
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("ftp://example.com/a.htm")),
                        QUrl(QStringLiteral("https://example.com/a.htm"))});
        QCOMPARE(PathBox::droppedPath(remote), QStringLiteral("https://example.com/a.htm"));
        remote.setUrls({QUrl(QStringLiteral("ftp://example.com/a.htm"))});
        QCOMPARE(PathBox::droppedPath(remote), QString());
    }

    void browsingFillsOneBoxAndACancelKeepsIt() {
        Form1& form1 = wizard_->form1();
        form1.Text1->setText(QStringLiteral("kept"));
        CommonDialog::queueAnswer(QString());
        click("PushButton4", &form1);
        QCOMPARE(form1.Text1->text(), QStringLiteral("kept"));
        CommonDialog::queueAnswer(QString::fromStdString(fileB_));
        click("PushButton6", &form1);
        QCOMPARE(form1.Text2->text().toStdString(), fileB_);
        QCOMPARE(form1.Text1->text(), QStringLiteral("kept"));
        QCOMPARE(CommonDialog::shown().size(), std::size_t{2});
        QCOMPARE(CommonDialog::shown()[0].title, QStringLiteral("Select HTML File"));
        QCOMPARE(CommonDialog::shown()[0].flags, 2621441);
        QCOMPARE(CommonDialog::shown()[0].filter,
                 QStringLiteral("All HTML Files (*.htm)|*.htm*|All Files (*)|*|"));
        QCOMPARE(CommonDialog::shown()[1].filter,
                 QStringLiteral("All HTML Files (*.htm*)|*.htm*|All Files (*)|*|"));
        QVERIFY(!CommonDialog::shown()[0].save);
        // The next browse opens in the folder of the file chosen last.
        click("PushButton4", &form1);
        QCOMPARE(CommonDialog::shown().back().proposedName,
                 QFileInfo(QString::fromStdString(fileB_)).absolutePath());
        QCOMPARE(form1.Text1->text(), QStringLiteral("kept"));
    }

    void filesNamedOnTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("error");
        const QStringList none;
        QTest::newRow("none") << none << none << QString();
        QTest::newRow("relative and absolute")
            << QStringList{QStringLiteral("../b/x.htm"), QStringLiteral("/d/y.html")}
            << QStringList{QStringLiteral("/w/b/x.htm"), QStringLiteral("/d/y.html")} << QString();
        QTest::newRow("a file named like an option, after --")
            << QStringList{QStringLiteral("--"), QStringLiteral("-x.htm")}
            << QStringList{QStringLiteral("/w/a/-x.htm")} << QString();
        const QStringList addresses{QStringLiteral("file:///d/a%20b.htm"),
                                    QStringLiteral("https://u:p@example.org/t.htm")};
        QTest::newRow("addresses kept") << addresses << addresses << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("a.htm"), QStringLiteral("--joni")} << none
            << QStringLiteral("unknown option '--joni' (see korvelin --help)");
        QTest::newRow("three files")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << none
            << QStringLiteral("at most two files can be given, one for each box");
        QTest::newRow("empty name")
            << QStringList{QString()} << none << QStringLiteral("an empty file name was given");
    }
    void filesNamedOnTheCommandLine() {
        QFETCH(QStringList, arguments);
        const CommandLine line = CommandLine::parse(arguments, QStringLiteral("/w/a"));
        QFETCH(QString, error);
        QCOMPARE(line.error, error);
        if (error.isEmpty()) QTEST(line.files, "files");
    }

    // Two files on the command line are read at once; one fills the first box.
    void startingWithFiles() {
        wizard_ = std::make_unique<Wizard>();
        wizard_->start({QString::fromStdString(fileA_), QString::fromStdString(fileB_)});
        QVERIFY(QTest::qWaitFor([&] { return wizard_->hasForm2() && wizard_->form2().isVisible(); },
                                30'000));
        QVERIFY(!wizard_->form1().isVisible());
        QCOMPARE(wizard_->form2().tableListForTest(1)->count(), 1);
        QCOMPARE(wizard_->form2().tableListForTest(2)->count(), 2);

        wizard_ = std::make_unique<Wizard>();
        wizard_->start({QString::fromStdString(fileB_)});
        QTest::qWait(50);
        QCOMPARE(wizard_->form1().Text1->text().toStdString(), fileB_);
        QCOMPARE(wizard_->form1().Text2->text(), QString());
        QVERIFY(wizard_->form1().isVisible() && !wizard_->hasForm2());
        QVERIFY(reports_.empty());
    }

    // A later start of the program hands its file to the window on page 1,
    // and starts its own window while this one is on another page.
    void aFileOpenedLaterGoesToTheOpenWindow() {
        const test::ScopedEnv runtime("XDG_RUNTIME_DIR", temp_->path().c_str());
        const QString name = SingleInstance::defaultName();
        QVERIFY(name.startsWith(QString::fromStdString(temp_->path())));
        SingleInstance listening(name);
        listening.setReceiver([this](const QStringList& f) { return wizard_->takeFiles(f); });
        QVERIFY(listening.listen());
        QVERIFY(!SingleInstance(name).listen());  // one listens per user

        Form1& form1 = wizard_->form1();
        form1.Text1->setText(QString::fromStdString(fileA_));
        QProcess later;
        later.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        later.start(QStringLiteral(KORVELIN_PROGRAM), {QString::fromStdString(fileB_)});
        QVERIFY(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 30'000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(form1.Text1->text().toStdString(), fileA_);
        QCOMPARE(form1.Text2->text().toStdString(), fileB_);

        next();
        auto refused = std::async(std::launch::async, [&] {
            return SingleInstance::handOver(name, {QString::fromStdString(fileA_)});
        });
        QVERIFY(QTest::qWaitFor(
            [&] { return refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            10'000));
        QVERIFY(!refused.get());
        QVERIFY(wizard_->form2().isVisible());
        QCOMPARE(form1.Text1->text().toStdString(), fileA_);
    }

    void closingAnyPageEndsTheProgram() {
        next(fileA_, fileB_);
        QVERIFY(!wizard_->form1().isVisible());
        wizard_->form2().close();
        QCOMPARE(ends_, 1);
        QVERIFY(Desktop::ending());
        Desktop::resetEnding();
        wizard_->form1().close();
        QCOMPARE(ends_, 2);
    }

private:
    void next(const std::string& one, const std::string& two) {
        wizard_->form1().Text1->setText(QString::fromStdString(one));
        wizard_->form1().Text2->setText(QString::fromStdString(two));
        next();
    }
    void next() {
        click("chkNext", &wizard_->form1());
        QVERIFY(wizard_->hasForm2());
        QVERIFY(wizard_->form2().isVisible());
        QVERIFY(!wizard_->form1().isVisible());
    }
    // "Start Joining", then wait for the preview to be rendered.
    void startJoining() {
        const int before = wizard_->hasForm3() ? wizard_->form3().previewsFinished() : 0;
        click("PushButton6", &wizard_->form2());
        QVERIFY(wizard_->hasForm3());
        Form3& form3 = wizard_->form3();
        QVERIFY(form3.isVisible());
        QVERIFY(!wizard_->form2().isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(form3.previewsFinished() > before, kPreviewTimeoutMs);
        QVERIFY(!form3.lastPreviewTimedOut());
    }
    void openPreviewOf(const std::string& one, const std::string& two) {
        next(one, two);
        startJoining();
    }
    void save(const std::string& path) {
        CommonDialog::queueAnswer(QString::fromStdString(path));
        click("PushButton6", &wizard_->form3());
    }
    QString pageText(Form3& form3) {
        // Shared: an answer that comes after the wait gave up (a render
        // process that died meanwhile) must find it still there.
        struct Answer {
            QString text;
            bool done = false;
        };
        auto answer = std::make_shared<Answer>();
        form3.WebBrowser1->page()->toPlainText([answer](const QString& t) {
            answer->text = t;
            answer->done = true;
        });
        if (!QTest::qWaitFor([&] { return answer->done; }, kPreviewTimeoutMs)) return {};
        return answer->text;
    }

    std::string fileA_;
    std::string fileB_;
    int homePages_ = 0;
    int ends_ = 0;
};

KORVELIN_GUI_TEST_MAIN(WizardFlowTest)
#include "WizardFlowTest.moc"
