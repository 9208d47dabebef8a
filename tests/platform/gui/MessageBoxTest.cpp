/*
 * Covers the message box wrapper. In test mode it records every box and returns the queued answer,
 * or a default when nothing is queued. Line ends in the text are turned into line breaks. The real
 * QMessageBox is checked for how styles map to icons and buttons. BoxPresser timers press the
 * buttons while show waits in its modal loop, and init restores test mode and clears the records
 * before every slot.
 */
#include "wizard/GuiTest.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "platform/gui/MessageBox.h"

using namespace korvelin;

namespace {
// Presses `button` on the modal box that will be open shortly, and keeps
// what it showed.
struct BoxPresser {
    // Filled by the timer from the box that was open, so the slot can check it after show returns.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;

    void pressSoon(QMessageBox::StandardButton button) {
        // The timer fires inside show's modal loop. It captures this, so the presser must live
        // until it fires.
        QTimer::singleShot(100, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // A box without the requested button is left open.
            if (QAbstractButton* b = box->button(button)) b->click();
        });
    }
};
}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        MessageBox::setTestMode(true);
        MessageBox::resetTestRecords();
    }

    void theSeamRecordsAndAnswers() {
        MessageBox::queueAnswer(MessageBox::kYes);
        // The queued answer comes back as the result, and the yes/no style is recorded as 4.
        QCOMPARE(MessageBox::show(QStringLiteral("Overwrite?"), MessageBox::kYesNo), 6);
        // Nothing queued: OK for an OK box, No for a question.
        QCOMPARE(MessageBox::show(QStringLiteral("Done.")), 1);
        QCOMPARE(MessageBox::show(QStringLiteral("Again?"), MessageBox::kYesNo), 7);
        QCOMPARE(MessageBox::shown().size(), std::size_t{3});
        QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Overwrite?"));
        QCOMPARE(MessageBox::shown()[0].style, 4);
        QCOMPARE(MessageBox::shown()[1].title, QStringLiteral("Korvelin"));
    }

    void lineEndsAreShownAsLineBreaks() {
        // A CR LF pair is one break and a lone CR is one break each, so "\r\r" gives two.
        QCOMPARE(MessageBox::displayText(QStringLiteral("a\r\nb\r\rc")),
                 QStringLiteral("a\nb\n\nc"));
        QCOMPARE(MessageBox::displayText(QStringLiteral("plain")), QStringLiteral("plain"));
    }

    void theRealBoxMapsStylesAndAnswers() {
        MessageBox::setTestMode(false);
        BoxPresser yesNo;
        yesNo.pressSoon(QMessageBox::No);
        const int no = MessageBox::show(QStringLiteral("Are you sure?"), MessageBox::kYesNo);
        BoxPresser warning;
        // This timer is set only after the first show has returned, so it finds the second box and
        // not the first.
        warning.pressSoon(QMessageBox::Ok);
        // Style 48 comes out as a warning icon with a single OK button.
        const int ok = MessageBox::show(QStringLiteral("line 1\r\nline 2"), 48,
                                        QStringLiteral("Application Error"));
        MessageBox::setTestMode(true);

        QCOMPARE(no, 7);
        QCOMPARE(yesNo.title, QStringLiteral("Korvelin"));
        QCOMPARE(yesNo.icon, QMessageBox::NoIcon);
        QCOMPARE(yesNo.buttons, 2);
        QCOMPARE(ok, 1);
        QCOMPARE(warning.title, QStringLiteral("Application Error"));
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.buttons, 1);
        // The real box shows the converted text, not the CR LF original.
        QCOMPARE(warning.text, QStringLiteral("line 1\nline 2"));
    }
};

KORVELIN_GUI_TEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
