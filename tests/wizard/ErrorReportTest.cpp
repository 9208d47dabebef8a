/*
 * Checks the exact wording of the error report, the message box that shows it, and the guard that
 * runs numbered steps of a procedure, all against recorded boxes rather than real ones. Before
 * each case, init clears the box record and the recorder, so boxes raised in one case are never
 * counted in another. Boxes are read back through MessageBox::shown in the order they were raised.
 */
#include "wizard/GuiTest.h"

#include "base/GuardedProcedure.h"
#include "platform/Files.h"
#include "wizard/ErrorReport.h"

using namespace korvelin;

class ErrorReportTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test slot, so each slot starts with no recorded boxes.
    void init() {
        MessageBox::resetTestRecords();
        ErrorReport::setRecorder(nullptr);
    }

    void theTextIsExact() {
        const std::string tag = ErrorReport::locationTag("Form3", "PreviewHTML");
        // The tag ends in a space, so text() can append "at line N" straight after it.
        QCOMPARE(tag, std::string("in Tessaline11/7/2013.Form3.PreviewHTML "));
        // The layout is the description, CR LF, the tag with "at line" and the number, then two
        // bare CRs before the closing request.
        QCOMPARE(
            ErrorReport::text("Permission denied: /x/a.htm", tag, 120),
            std::string("Permission denied: /x/a.htm\r\n"
                        "in Tessaline11/7/2013.Form3.PreviewHTML at line 120\r\r"
                        "Please email screenshot of this message to support@korvelin.example"));
    }

    void anEmptyDescriptionStartsWithTheLineEnd() {
        const std::string text =
            ErrorReport::text("", ErrorReport::locationTag("Form1", "chkNext_Click"), 100);
        // An empty description is not dropped: the text still opens with the CR LF, and the tag
        // follows at offset 2.
        QCOMPARE(text.substr(0, 2), std::string("\r\n"));
        const std::string tag = "in Tessaline11/7/2013.Form1.chkNext_Click ";
        QCOMPARE(text.substr(2, tag.size()), tag);
        QVERIFY(text.find("at line 100\r\rPlease") != std::string::npos);
    }

    void theBoxIsAWarningWithItsOwnTitle() {
        ErrorReport::show("Disk full", ErrorReport::locationTag("Form2", "PushButton8_Click"), 102);
        QCOMPARE(MessageBox::shown().size(), std::size_t{1});
        const auto& box = MessageBox::shown()[0];
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.style, 48);  // one OK button, the warning icon
        // The box text is exactly what text() builds from the same parts, so show adds nothing to
        // the wording.
        QCOMPARE(
            box.text.toStdString(),
            ErrorReport::text("Disk full", "in Tessaline11/7/2013.Form2.PushButton8_Click ", 102));
    }

    // A failure inside a shared routine shows the calling procedure and the
    // calling step, and the procedure still reaches its end.
    void aGuardReportsEachFailedStepAndGoesOn() {
        test::TempDir dir;
        auto guard = ErrorReport::guard("Form3", "PushButton6_Click");
        bool reachedEnd = false;
        // A step that neither throws nor returns a failure raises no box.
        guard.step(130, [] {});
        // Writing into a folder that does not exist fails, and the failed result returned by the
        // step is reported like a thrown error.
        guard.step(132, [&] { return Files::writeText(dir.file("missing/out.htm"), "x"); });
        guard.step(134, [&] { throw std::runtime_error("second"); });
        // This still runs after the two failed steps before it.
        guard.step(136, [&] { reachedEnd = true; });
        QVERIFY(reachedEnd);
        // Only steps 132 and 134 raise boxes, one each, in step order.
        QCOMPARE(MessageBox::shown().size(), std::size_t{2});
        const QString first = MessageBox::shown()[0].text;
        QVERIFY(first.startsWith(QStringLiteral("No such file or directory")));
        QVERIFY(
            first.contains(QStringLiteral("missing/out.htm\r\n"
                                          "in Tessaline11/7/2013.Form3.PushButton6_Click "
                                          "at line 132\r\r")));
        QVERIFY(MessageBox::shown()[1].text.startsWith(QStringLiteral("second\r\n")));
        QVERIFY(MessageBox::shown()[1].text.contains(QStringLiteral("at line 134")));
    }
};

KORVELIN_GUI_TEST_MAIN(ErrorReportTest)
#include "ErrorReportTest.moc"
