#pragma once
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <optional>
#include <string>

#include "base/Result.h"

namespace korvelin {

// The start-up picture: the first file of the "Splash" folder beside the
// program, with "Hide this at next startup" under it, shown for a pause
// unless the user switched it off.
class Splash : public QWidget {
    Q_OBJECT
public:
    Splash();

    // Shows the window, pauses and hides it again; or returns at once when
    // it is switched off or there is no readable picture. Returns whether it
    // was shown.
    bool SplashShow();
    // Lets events run for `seconds`, measured on a clock that never restarts.
    void Pause(double seconds);
    void Check1_Click();

    // The "ShowAgain" setting: "0" shows the splash window, "1" hides it.
    static inline const std::string kShowAgainKey = "ShowAgain";
    static std::string readShowAgain();
    static Status writeShowAgain(int checkState);

    // The pause SplashShow makes: 4 s in a program built for users.
    static double pauseSeconds();
    // Test seam: a shorter pause.
    static void setPauseOverride(std::optional<double> seconds);

    QCheckBox* Check1;
    QFrame* Line1;
    QFrame* Line2;
    QFrame* Line3;
    QFrame* Line4;
    QLabel* Image1;

signals:
    // While the picture is up, before the pause.
    void shownForPause();

protected:
    // Esc, Enter or a click on the picture ends the pause at once.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool dismissed_ = false;
};

}  // namespace korvelin
