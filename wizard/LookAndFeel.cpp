/*
 * Builds the pages' shared fonts, colours and icon, and paints widget backgrounds through their
 * palettes. It also applies the optional style-sheet skin that sits beside the program. ApplySkin
 * calls SetFaceColours before it reads the skin file. So a skin file that exists but cannot be
 * read still leaves the window and its frames, labels, option buttons and check boxes in the face
 * colour, even though false comes back.
 */
#include "wizard/LookAndFeel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/Application.h"
#include "platform/Files.h"

// Resources of a static library are only linked in when something names them.
static void initialiseIconResources() {
    Q_INIT_RESOURCE(korvelin);
}

namespace korvelin {

QFont LookAndFeel::windowFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.0);
    font.setBold(true);
    return font;
}

QFont LookAndFeel::buttonFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

QColor LookAndFeel::faceColour() {
    return QApplication::palette().color(QPalette::Button);
}

void LookAndFeel::paintBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    // Without auto-fill, a child widget does not paint its Window colour, and the parent's
    // background would show through.
    widget.setAutoFillBackground(true);
}

void LookAndFeel::stylePushButton(QWidget& button) {
    button.setFont(buttonFont());
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, kDesignedWhite);
    // Takes the text colour from the application palette, so only the face turns white and the
    // text keeps the standard colour.
    palette.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::ButtonText));
    button.setPalette(palette);
}

QIcon LookAndFeel::applicationIcon() {
    // The static initialiser registers the icon resources once, on the first call, however often
    // the icon is asked for.
    static const bool initialised = (initialiseIconResources(), true);
    (void)initialised;
    QIcon icon;
    for (const int size : {32, 48, 128, 256}) {
        const QString name = QStringLiteral(":/icons/korvelin-%1.png").arg(size);
        const QPixmap pixmap(name);
        // A size missing from the resources is skipped; if none loads, the returned icon is empty.
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

std::string LookAndFeel::skinPath() {
    return Application::folder() + "/x/o.cjs";
}
std::string LookAndFeel::pointerPath() {
    return Application::folder() + "/HAND-M.CUR";
}

void SetFaceColours(QWidget& window) {
    const QColor face = LookAndFeel::faceColour();
    LookAndFeel::paintBackground(window, face);
    // findChildren searches recursively, so widgets nested inside frames get the face colour too.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child) ||
            qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child)) {
            LookAndFeel::paintBackground(*child, face);
        }
    }
}

bool ApplySkin(QWidget& form1) {
    const std::string path = LookAndFeel::skinPath();
    if (!Files::exists(path)) return false;
    SetFaceColours(form1);
    auto sheet = Files::readAll(path);
    if (!sheet) return false;  // a skin that cannot be loaded: carry on unskinned
    // Replaces any style sheet set before, for every widget of the application.
    qApp->setStyleSheet(
        QString::fromUtf8(sheet.value().data(), static_cast<qsizetype>(sheet.value().size())));
    return true;
}

}  // namespace korvelin
