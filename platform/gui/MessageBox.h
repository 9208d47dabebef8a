#pragma once
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace korvelin {

// Modal message boxes. The style adds a button set (0 OK, 1 OK and Cancel,
// 3 Yes, No and Cancel, 4 Yes and No) to an icon (16 error, 32 question,
// 48 warning, 64 information); the result is the pressed button's code.
class MessageBox {
public:
    enum Style {
        kOkOnly = 0,
        kOkCancel = 1,
        kYesNoCancel = 3,
        kYesNo = 4,
        kCritical = 16,
        kQuestion = 32,
        kExclamation = 48,
        kInformation = 64,
        kDefaultButton2 = 256  // the second button answers Enter
    };
    enum Answer { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

    static inline const QString kApplicationTitle = QStringLiteral("Korvelin");

    // Shows `text` and waits for the answer. Without a title the box carries
    // the application title. The text is kept as given; only its line ends
    // (CR LF or a bare CR) are turned into line breaks for display.
    static int show(const QString& text, int style = kOkOnly, const QString& title = {},
                    QWidget* parent = nullptr);

    // The text as displayed: CR LF and bare CR become LF.
    static QString displayText(const QString& text);

    // Test seam. While it is on no box is shown: each call is recorded and
    // answered with the next queued answer, or with OK (for a box that has
    // OK) or No when none is queued.
    struct Shown {
        QString text;
        int style;
        QString title;
    };
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(int answer);
    static std::vector<Shown>& shown();
    static void resetTestRecords();
};

}  // namespace korvelin
