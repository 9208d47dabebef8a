#include "wizard/WizardPage.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "platform/gui/Desktop.h"
#include "wizard/LookAndFeel.h"

namespace korvelin {

namespace {
const char* const kHoverSetting = "korvelinHoverSetting";
}

WizardPage::WizardPage(Wizard& wizard, const QString& name) : QWidget(nullptr), wizard_(wizard) {
    setObjectName(name);
    setFont(LookAndFeel::windowFont());
    setMouseTracking(true);
    LookAndFeel::paintBackground(*this, LookAndFeel::kDesignedWhite);
}

void WizardPage::setMousePointer(int setting) {
    mousePointer_ = setting;
    switch (setting) {
        case kHourglass:
            setCursor(Qt::WaitCursor);
            break;
        case kCustomPointer:
            if (mouseIcon_) {
                setCursor(*mouseIcon_);
            } else {
                setCursor(Qt::ArrowCursor);
            }
            break;
        default:
            unsetCursor();
            break;
    }
}

void WizardPage::setMouseIcon(const QCursor& cursor) {
    mouseIcon_ = cursor;
    if (mousePointer_ == kCustomPointer) setMousePointer(kCustomPointer);
}

Qt::CursorShape WizardPage::pointerShape() const {
    return testAttribute(Qt::WA_SetCursor) ? cursor().shape() : Qt::ArrowCursor;
}

void WizardPage::hover(int setting) {
    if (mousePointer_ == kHourglass) return;
    if (mousePointer_ != setting) setMousePointer(setting);
}

void WizardPage::hoverSurface(QWidget* surface, int setting) {
    surface->setMouseTracking(true);
    surface->setProperty(kHoverSetting, setting);
    surface->installEventFilter(this);
}

void WizardPage::closeEvent(QCloseEvent* event) {
    // Closing any page ends the whole program, asking nothing.
    event->accept();
    Desktop::endProgram();
}

void WizardPage::mouseMoveEvent(QMouseEvent* event) {
    if (!childAt(event->position().toPoint())) hover(kDefaultPointer);
    QWidget::mouseMoveEvent(event);
}

bool WizardPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* surface = qobject_cast<QWidget*>(watched);
        const QVariant setting = watched->property(kHoverSetting);
        const auto* move = static_cast<QMouseEvent*>(event);
        // A move that reached the surface from one of its children (a label,
        // a button that passed it on) is not a move over the surface itself.
        if (surface && setting.isValid() && !surface->childAt(move->position().toPoint())) {
            hover(setting.toInt());
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvelin
