#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/Environment.h"
#include "platform/Memory.h"
#include "platform/gui/Desktop.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Wizard.h"

int main(int argc, char** argv) {
    using namespace korvelin;
    Memory::handBackLargeBlocks();
    // Asked before any display is needed, so it answers on a server too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("korvelin " KORVELIN_VERSION);
            return 0;
        }
    }
    if (Environment::get("DISPLAY").empty() && Environment::get("WAYLAND_DISPLAY").empty() &&
        Environment::get("QT_QPA_PLATFORM").empty()) {
        std::fputs("korvelin: no display found; run it under a virtual one: xvfb-run -a korvelin\n",
                   stderr);
        return 1;
    }
    // The browser view's sandbox refuses to run as root; only then is it
    // switched off, and never for an ordinary user.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelin"));
    QApplication::setDesktopFileName(QStringLiteral("korvelin"));
    QApplication::setWindowIcon(LookAndFeel::applicationIcon());

    Wizard wizard;
    wizard.start();
    // A page closed during the start (the splash pause lets events run) has
    // already ended the program.
    if (Desktop::ending()) return 0;
    return QApplication::exec();
}
