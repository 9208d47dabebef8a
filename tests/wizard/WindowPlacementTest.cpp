#include "wizard/GuiTest.h"

#include <QScreen>
#include <QWidget>

#include "wizard/WindowPlacement.h"

using namespace korvelin;

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void centringKeepsHalfTwipsAndGoesNegativeForBigWindows() {
        const QPointF at =
            WindowPlacement::centredPosition(QSizeF(19200, 14400), QSizeF(8041, 2400));
        QCOMPARE(at.x(), 5579.5);
        QCOMPARE(at.y(), 6000.0);
        const QPointF big =
            WindowPlacement::centredPosition(QSizeF(19200, 14400), QSizeF(30000, 20000));
        QVERIFY(big.x() < 0);
        QCOMPARE(big.y(), -2800.0);
    }

    void centerFormMovesTheWindowToTheMiddle() {
        QWidget window;
        window.resize(200, 100);
        WindowPlacement::centre(window);
        const QRect screen = window.screen()->geometry();
        QVERIFY(!window.isVisible());
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
    }
};

KORVELIN_GUI_TEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
