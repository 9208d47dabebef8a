#pragma once
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvelin {

// Services of the running desktop session: the event loop, the screen, other
// programs, and the end of this one.
class Desktop {
public:
    // One pass over the pending events; returns at once when there are none.
    static void doEvents();
    // Lets events run for up to `milliseconds`, sleeping while none arrive.
    // Waiting loops use it so that they do not spin the processor.
    static void waitForEvents(int milliseconds);

    // The primary screen's width and height in twips.
    static QSizeF screenSizeTwips();

    // Starts a program without waiting for it; false when it could not start.
    static bool startDetached(const QString& program, const QStringList& arguments);

    // Ends the program at once: every window goes, without questions and
    // without running other windows' close handlers. Waiting loops check
    // ending() and stop.
    static void endProgram();
    static bool ending();
    // Test seam: what endProgram does instead (it still sets ending()).
    static void setEndHandler(std::function<void()> handler);
    static void resetEnding();
};

}  // namespace korvelin
