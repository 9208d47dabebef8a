/*
 * Shows a modal message and returns the code of the button pressed. The low three bits of the
 * style choose the buttons and bits 0x70 choose the icon. In test mode nothing is shown: each call
 * is recorded with its caption, and it returns the next queued answer, or the default for its
 * buttons when none is queued. Otherwise a QMessageBox is built with plain text and normalised
 * line endings, and its result is mapped back to these codes.
 */
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace korvelin {

namespace {
struct Seam {
    bool on = false;
    std::deque<int> answers;
    std::vector<MessageBox::Shown> shown;
};
Seam& seam() {
    static Seam s;
    return s;
}

// The answer a test gets when it queued none: No for either yes/no set, and Ok for every other
// set, Ok/Cancel included.
int defaultAnswer(int buttons) {
    switch (buttons) {
        case MessageBox::kYesNo:
        case MessageBox::kYesNoCancel:
            return MessageBox::kNo;
        case MessageBox::kOkCancel:
        default:
            return MessageBox::kOk;
    }
}
}  // namespace

void MessageBox::setTestMode(bool on) {
    seam().on = on;
}
bool MessageBox::testMode() {
    return seam().on;
}
void MessageBox::queueAnswer(int answer) {
    seam().answers.push_back(answer);
}
std::vector<MessageBox::Shown>& MessageBox::shown() {
    return seam().shown;
}
void MessageBox::resetTestRecords() {
    seam().answers.clear();
    seam().shown.clear();
}

// Both CRLF pairs and lone carriage returns become "\n", so "a\r\nb" shows as two lines, not
// three.
QString MessageBox::displayText(const QString& text) {
    QString shownText = text;
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shownText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shownText;
}

int MessageBox::show(const QString& text, int style, const QString& title, QWidget* parent) {
    const QString caption = title.isEmpty() ? kApplicationTitle : title;
    // A style of 0x13, for example, splits into buttons 3 and icon 0x10; bits above these, such as
    // kDefaultButton2, are tested apart.
    const int buttons = style & 0x7;
    const int icon = style & 0x70;
    if (seam().on) {
        seam().shown.push_back({text, style, caption});
        if (seam().answers.empty()) return defaultAnswer(buttons);
        const int answer = seam().answers.front();
        seam().answers.pop_front();
        return answer;
    }

    // Without a given parent, the active window, if there is one, becomes the box's parent.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(displayText(text));
    // Plain text, so that characters that look like markup in the message are shown as typed.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
        case kCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case kQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case kExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case kInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    switch (buttons) {
        case kOkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case kYesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case kYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    // Enter takes the second button when the question is one whose "yes"
    // loses something, such as replacing a file.
    if ((style & kDefaultButton2) && buttons == kYesNo) box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return kYes;
        case QMessageBox::No:
            return kNo;
        case QMessageBox::Cancel:
            return kCancel;
        case QMessageBox::Ok:
            return kOk;
        default:
            // Closed by the window's close box: the answer of the box's escape button.
            return buttons == kYesNo ? kNo : buttons == kOkOnly ? kOk : kCancel;
    }
}

}  // namespace korvelin
