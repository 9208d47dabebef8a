/*
 * Covers the common dialog wrapper. It checks how its bar-separated "description|pattern|" filters
 * turn into Qt name filters, and that a real QFileDialog filters by the converted pattern. It also
 * checks how the wrapper behaves in test mode, where shown dialogs are recorded and queued answers
 * stand in for the user. One slot turns test mode off and closes the real dialog with a timer.
 * init runs before every slot, so each starts in test mode with no records.
 */
#include "wizard/GuiTest.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include "platform/gui/CommonDialog.h"

using namespace korvelin;

class CommonDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Clearing the records makes the counts and indexes of shown() start at zero in each slot.
    void init() {
        CommonDialog::setTestMode(true);
        CommonDialog::resetTestRecords();
    }

    void filtersBecomeQtFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // The description's own bracket gives way to the pattern in use.
        QTest::newRow("open") << "All HTML Files (*.htm)|*.htm*|"
                              << "All HTML Files (*.htm*)";
        QTest::newRow("save") << "HTML Files (*.htm)|*.htm|"
                              << "HTML Files (*.htm)";
        // A bracket without a wildcard in it is kept, and the pattern is added after it.
        QTest::newRow("a bracket without a pattern stays") << "Pages (old)|*.htm|"
                                                           << "Pages (old) (*.htm)";
        // Patterns of one pair are joined by spaces, and pairs are joined by ";;".
        QTest::newRow("two pairs, several patterns") << "Pages|*.htm;*.html|All|*.*|"
                                                     << "Pages (*.htm *.html);;All (*.*)";
        QTest::newRow("no closing bar") << "Text|*.txt"
                                        << "Text (*.txt)";
        QTest::newRow("empty") << ""
                               << "";
        // An empty description is replaced by the pattern itself.
        QTest::newRow("pattern without description") << "|*.csv|"
                                                     << "*.csv (*.csv)";
    }
    void filtersBecomeQtFilters() {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(CommonDialog::qtFilter(filter), expected);
    }

    // The dialog must filter by the pattern of the pair, "*.htm*", not by
    // what the description's bracket says.
    void qtsDialogTakesTheConvertedPattern() {
        QFileDialog dialog;
        // The Qt widget dialog is forced because its file system model can be found and inspected.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(
            CommonDialog::qtFilter(QStringLiteral("All HTML Files (*.htm)|*.htm*|")));
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QCOMPARE(model->nameFilters(), QStringList{QStringLiteral("*.htm*")});
    }

    void aChosenNameIsTheFullPath() {
        CommonDialog dialog;
        // The flags value is not interpreted here; it must reach the record unchanged.
        dialog.Flags = 2621441;
        dialog.DialogTitle = QStringLiteral("Select Excel File");
        dialog.Filter = QStringLiteral("All HTML Files (*.htm)|*.htm*|");
        // The queued answer is taken by the next Show call, without any window.
        CommonDialog::queueAnswer(QStringLiteral("/data/a.htm"));
        QVERIFY(dialog.ShowOpen().ok());
        QCOMPARE(dialog.FileName, QStringLiteral("/data/a.htm"));
        QCOMPARE(CommonDialog::shown().size(), std::size_t{1});
        QCOMPARE(CommonDialog::shown()[0].save, false);
        QCOMPARE(CommonDialog::shown()[0].title, QStringLiteral("Select Excel File"));
        QCOMPARE(CommonDialog::shown()[0].flags, 2621441);
    }

    void aCancelLeavesTheNameOrFailsWhenAskedTo() {
        CommonDialog dialog;
        dialog.FileName = QStringLiteral("kept");
        // An empty queued answer is a cancel. Without CancelError the call still succeeds and
        // leaves FileName alone.
        CommonDialog::queueAnswer(QString());
        QVERIFY(dialog.ShowSave().ok());
        QCOMPARE(dialog.FileName, QStringLiteral("kept"));

        dialog.CancelError = true;
        const Status cancelled = dialog.ShowSave();  // nothing queued: a cancel
        QVERIFY(!cancelled.ok());
        // With CancelError a cancel fails with the wrapper's own description, and the name stays.
        QCOMPARE(QString::fromStdString(cancelled.error()), CommonDialog::kCancelDescription);
        QCOMPARE(dialog.FileName, QStringLiteral("kept"));
        QCOMPARE(CommonDialog::shown().size(), std::size_t{2});
        QVERIFY(CommonDialog::shown()[1].save);
    }

    // Outside the seam the real dialog runs; closing it is a cancel.
    void theRealDialogCancels() {
        CommonDialog::setTestMode(false);
        CommonDialog dialog;
        dialog.Filter = QStringLiteral("HTML Files (*.htm)|*.htm|");
        dialog.CancelError = true;
        // After 200 ms the timer rejects whichever file dialog is modal by then, ending ShowSave's
        // wait.
        QTimer::singleShot(200, [] {
            if (auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                open->reject();
            }
        });
        const Status result = dialog.ShowSave();
        // Test mode is restored before the checks, so a failing check returning early cannot leave
        // it off.
        CommonDialog::setTestMode(true);
        QVERIFY(!result.ok());
        QCOMPARE(dialog.FileName, QString());
    }
};

KORVELIN_GUI_TEST_MAIN(CommonDialogTest)
#include "CommonDialogTest.moc"
