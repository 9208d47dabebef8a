#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

#include "platform/Environment.h"
#include "platform/Memory.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/SingleInstance.h"
#include "wizard/CommandLine.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Wizard.h"

int main(int argc, char** argv) {
    using namespace korvelin;
    Memory::handBackLargeBlocks();
    // Asked before any display is needed, so it answers on a server too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("korvelin " KORVELIN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(CommandLine::kUsage, stdout);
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

    // Qt has taken its own options (-platform, -style…) out by now.
    const CommandLine line =
        CommandLine::parse(QApplication::arguments().mid(1), QDir::currentPath());
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "korvelin: %s\n", line.error.toUtf8().constData());
        return 2;
    }
    // Files opened while a Korvelin window waits on its first page go there.
    const QString instanceName = SingleInstance::defaultName();
    if (SingleInstance::handOver(instanceName, line.files)) return 0;

    Wizard wizard;
    SingleInstance instance(instanceName);
    instance.setReceiver([&wizard](const QStringList& files) { return wizard.takeFiles(files); });
    instance.listen();
    wizard.start(line.files);
    // A page closed during the start (the splash pause lets events run) has
    // already ended the program.
    if (Desktop::ending()) return 0;
    return QApplication::exec();
}
