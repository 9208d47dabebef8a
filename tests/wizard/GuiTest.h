#pragma once
// Shared set-up of the GUI test binaries: the browser view wants shared GL
// contexts before the application exists, settings go to a private folder,
// and every modal window is replaced by its test seam so no test can block.
// Include it first: mouse events then travel through the window system as a
// user's would, reaching the widget under the pointer.

#define QTEST_QPA_MOUSE_HANDLING

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <memory>

#include "platform/gui/CommonDialog.h"
#include "platform/gui/MessageBox.h"
#include "support/TestFiles.h"

namespace korvelin::test {

inline std::unique_ptr<TempDir>& settingsHome() {
    static std::unique_ptr<TempDir> home;
    return home;
}

inline void isolateGui() {
    settingsHome() = std::make_unique<TempDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settingsHome()->path()));
    MessageBox::setTestMode(true);
    CommonDialog::setTestMode(true);
}

}  // namespace korvelin::test

#define KORVELIN_GUI_TEST_MAIN(TestClass)                           \
    int main(int argc, char** argv) {                               \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                               \
        korvelin::test::isolateGui();                               \
        TestClass test;                                             \
        const int failed = QTest::qExec(&test, argc, argv);         \
        korvelin::test::settingsHome().reset();                     \
        return failed;                                              \
    }
