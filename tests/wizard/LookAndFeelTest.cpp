#include "wizard/GuiTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Random.h"
#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/Form3.h"
#include "wizard/HomePage.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Splash.h"
#include "wizard/Wizard.h"

using namespace korvelin;

namespace {
QColor background(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}
const QColor kWhite(255, 255, 255);
}  // namespace

class LookAndFeelTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folder_ = std::make_unique<test::TempDir>();
        Application::setFolder(folder_->path());
        Random::setSource([] { return 0.5; });
        HomePage::setOpener([](const QString&) {});
        qApp->setStyleSheet(QString());
    }
    void cleanup() {
        qApp->setStyleSheet(QString());
        Application::resetFolder();
        Random::setSource(nullptr);
        folder_.reset();
    }

    void withoutSkinTheFirstPageStaysWhiteAndTheOthersTakeTheFaceColour() {
        Wizard wizard;
        Form1& form1 = wizard.form1();
        form1.Form_Load();
        QCOMPARE(qApp->styleSheet(), QString());
        QCOMPARE(background(&form1), kWhite);
        QCOMPARE(background(form1.Frame1), kWhite);
        QCOMPARE(background(form1.Frame2), kWhite);
        QCOMPARE(form1.windowTitle(), QStringLiteral("Korvelin"));
        QVERIFY(!form1.windowIcon().isNull());
        QVERIFY(!form1.hasMouseIcon());

        const QColor face = LookAndFeel::faceColour();
        QVERIFY(face != kWhite);
        Form2& form2 = wizard.form2();
        for (QWidget* w : std::initializer_list<QWidget*>{
                 &form2, form2.Frame1, form2.Frame2, form2.Frame3, form2.Option1, form2.Option2,
                 form2.Label1, form2.Label2, form2.Label3, form2.Label4}) {
            QVERIFY2(background(w) == face, qPrintable(w->objectName()));
        }
        QCOMPARE(form2.PushButton6->palette().color(QPalette::Button), kWhite);
        QCOMPARE(background(&wizard.form3()), face);
    }

    void theSkinFileIsAppliedAsAStyleSheetAndRecoloursTheFirstPage() {
        std::filesystem::create_directories(folder_->file("x"));
        const QString sheet = QStringLiteral("QGroupBox { color: rgb(10, 20, 30); }");
        folder_->write("x/o.cjs", sheet.toStdString());
        Wizard wizard;
        Form1& form1 = wizard.form1();
        const QColor textBase = form1.Text1->palette().color(QPalette::Base);
        const QColor buttonFace = form1.chkNext->palette().color(QPalette::Button);
        form1.Form_Load();
        QCOMPARE(qApp->styleSheet(), sheet);
        const QColor face = LookAndFeel::faceColour();
        QCOMPARE(background(&form1), face);
        QCOMPARE(background(form1.Frame1), face);
        QCOMPARE(background(form1.Frame2), face);
        // Text boxes and push buttons keep their own colours.
        QCOMPARE(form1.Text1->palette().color(QPalette::Base), textBase);
        QCOMPARE(form1.chkNext->palette().color(QPalette::Button), buttonFace);
    }

    void fontsAreArialBold() {
        Wizard wizard;
        Form1& form1 = wizard.form1();
        QCOMPARE(form1.font().family(), QStringLiteral("Arial"));
        QVERIFY(form1.font().bold());
        QCOMPARE(form1.font().pointSizeF(), 9.0);
        QCOMPARE(form1.Text1->font().pointSizeF(), 9.0);
        QCOMPARE(form1.chkNext->font().pointSizeF(), 11.25);
        QVERIFY(form1.chkNext->font().bold());
        // The face resolves to an installed metric-compatible one.
        QVERIFY(QFontInfo(form1.font()).family().contains(QStringLiteral("Liberation Sans")) ||
                QFontInfo(form1.font()).family() == QStringLiteral("Arial"));
    }

    void theHoverRule() {
        QFile::copy(QStringLiteral(KORVELIN_ASSETS "/beside/HAND-M.CUR"),
                    QString::fromStdString(folder_->file("HAND-M.CUR")));
        Wizard wizard;
        Form1& form1 = wizard.form1();
        form1.Form_Load();
        QVERIFY(form1.hasMouseIcon());
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));

        QTest::mouseMove(form1.chkNext, QPoint(10, 10));
        QTRY_COMPARE(form1.MousePointer(), 99);
        QCOMPARE(form1.pointerShape(), Qt::BitmapCursor);  // the hand
        // Onto a text box: the setting stays.
        QTest::mouseMove(form1.Text1, QPoint(10, 5));
        QTest::qWait(20);
        QCOMPARE(form1.MousePointer(), 99);
        // Onto a frame's own area: back to the ordinary pointer.
        QTest::mouseMove(form1.Frame1, QPoint(3, form1.Frame1->height() - 3));
        QTRY_COMPARE(form1.MousePointer(), 0);
        QTest::mouseMove(form1.PushButton1, QPoint(10, 10));
        QTRY_COMPARE(form1.MousePointer(), 99);
        QTest::mouseMove(&form1, QPoint(form1.width() / 2, form1.height() - 2));
        QTRY_COMPARE(form1.MousePointer(), 0);

        // The hourglass wins over every hover.
        form1.setMousePointer(11);
        QTest::mouseMove(form1.chkNext, QPoint(12, 12));
        QTest::mouseMove(form1.Frame2, QPoint(3, form1.Frame2->height() - 3));
        QTest::mouseMove(form1.PushButton4, QPoint(5, 5));
        QTest::qWait(20);
        QCOMPARE(form1.MousePointer(), 11);
        QCOMPARE(form1.pointerShape(), Qt::WaitCursor);
    }

    void withoutThePointerFileTheButtonsShowTheArrow() {
        Wizard wizard;
        Form2& form2 = wizard.form2();
        QVERIFY(!form2.hasMouseIcon());
        form2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form2));
        QTest::mouseMove(form2.PushButton8, QPoint(10, 10));
        QTRY_COMPARE(form2.MousePointer(), 99);
        QCOMPARE(form2.pointerShape(), Qt::ArrowCursor);
        QTest::mouseMove(form2.ListView1->viewport(), QPoint(10, 10));
        QTRY_COMPARE(form2.MousePointer(), 0);
    }

    void anUnreadablePointerFileIsSkipped() {
        folder_->write("HAND-M.CUR", "not a cursor");
        Wizard wizard;
        Form3& form3 = wizard.form3();
        QVERIFY(!form3.hasMouseIcon());
    }

private:
    std::unique_ptr<test::TempDir> folder_;
};

KORVELIN_GUI_TEST_MAIN(LookAndFeelTest)
#include "LookAndFeelTest.moc"
