#pragma once
#include <QString>
#include <deque>
#include <vector>

#include "base/MessageBoxStyle.h"

class QWidget;

namespace korvelin {

// Modal message boxes, in the styles MessageBoxStyle names; the result is
// the pressed button's code.
class MessageBox {
public:
    using Style = MessageBoxStyle::Style;
    using Answer = MessageBoxStyle::Answer;
    using enum MessageBoxStyle::Style;
    using enum MessageBoxStyle::Answer;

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
