/*
 * Gives the rest of the program the Qt event loop, the primary screen and a way to start other
 * programs, and lets it end itself. endProgram sets a process-wide flag first, so waiting loops
 * that check ending() stop. It then runs the installed end handler, if there is one. Otherwise it
 * hides every top-level window and asks the application loop to exit with code 0. resetEnding
 * clears the flag again.
 */
#include "platform/gui/Desktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/gui/Twips.h"

namespace korvelin {

namespace {
bool endingNow = false;
std::function<void()>& endHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void Desktop::doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Desktop::waitForEvents(int milliseconds) {
    QEventLoop loop;
    // The loop is the timer's context, so the timer quits the loop when it fires and goes away
    // with it; exec processes events until then.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QSizeF Desktop::screenSizeTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSize pixels = screen->size();
    return {Twips::fromPixels(pixels.width()), Twips::fromPixels(pixels.height())};
}

bool Desktop::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

void Desktop::endProgram() {
    // The flag is set before the handler runs, so ending() is already true inside it.
    endingNow = true;
    if (endHandler()) {
        endHandler()();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    QCoreApplication::exit(0);
}

bool Desktop::ending() {
    return endingNow;
}
void Desktop::setEndHandler(std::function<void()> handler) {
    endHandler() = std::move(handler);
}
void Desktop::resetEnding() {
    endingNow = false;
}

}  // namespace korvelin
