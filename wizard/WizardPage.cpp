#include "wizard/WizardPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Files.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Twips.h"
#include "wizard/LookAndFeel.h"
#include "wizard/WindowPlacement.h"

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

bool WizardPage::loadPointerImage() {
    const std::string path = LookAndFeel::pointerPath();
    if (!Files::exists(path)) return false;
    auto cursor = Picture::loadCursor(path);
    // An unreadable pointer file is skipped like a missing one.
    if (!cursor) return false;
    setMouseIcon(cursor.value());
    return true;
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

void WizardPage::designWindow(const QString& caption, double width, double height) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Resizable from its designed size up; on a screen too small for that
    // (a laptop at 144 dpi) from what the screen holds, the lists giving way.
    designed_ = Twips::size(width, height);
    QSize fitting = designed_;
    if (const QScreen* on = screen()) {
        constexpr int kTitleBar = 40;  // the window manager's frame above the page
        fitting = fitting.boundedTo(on->availableSize() - QSize(0, kTitleBar));
    }
    setMinimumSize(fitting);
    resize(fitting);
}

WizardPage::Anchor& WizardPage::anchorOf(QWidget* child) {
    const auto found = std::find_if(anchors_.begin(), anchors_.end(),
                                    [child](const Anchor& a) { return a.child == child; });
    if (found != anchors_.end()) return *found;
    // Not yet moved by any resize: where it stands is where it was designed.
    return anchors_.emplace_back(Anchor{child, child->geometry(), child->geometry()});
}

void WizardPage::anchor(QWidget* child, double left, double right, double top, double bottom) {
    Anchor& a = anchorOf(child);
    a.left = left;
    a.right = right;
    a.top = top;
    a.bottom = bottom;
}

void WizardPage::designShort(double height) {
    shortHeight_ = Twips::toPixels(height);
}

void WizardPage::placeWhenShort(QWidget* child, double top, double height) {
    Anchor& a = anchorOf(child);
    a.whenShort.setTop(Twips::toPixels(top));
    a.whenShort.setHeight(Twips::toPixels(height));
}

void WizardPage::loadAsLaterPage() {
    SetFaceColours(*this);
    setWindowIcon(LookAndFeel::applicationIcon());
    WindowPlacement::centre(*this);
    setWindowTitle(QStringLiteral("Korvelin"));
    loadPointerImage();
}

void WizardPage::openPage(WizardPage& next) {
    // Where this page stands, but wholly on its screen: a taller page opened
    // from a short one would otherwise run off the bottom.
    // A page that was maximised opens maximised.
    if (isMaximized()) {
        next.showMaximized();
        return;
    }
    QPoint at = pos();
    if (const QScreen* on = screen()) {
        const QRect room = on->availableGeometry();
        // A page never shown has no frame yet: this page's frame stands in
        // for the one the window manager will give it.
        const QSize frame = frameGeometry().size() - size();
        const QSize outer = next.frameGeometry().size() == next.size()
                                ? next.size() + frame
                                : next.frameGeometry().size();
        at.setX(std::clamp(at.x(), room.left(),
                           std::max(room.left(), room.right() + 1 - outer.width())));
        at.setY(std::clamp(at.y(), room.top(),
                           std::max(room.top(), room.bottom() + 1 - outer.height())));
    }
    next.move(at);
    next.show();
}

void WizardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (designed_.isEmpty()) return;
    const bool isShort = shortHeight_ > 0 && height() < designed_.height();
    const double dx = width() - designed_.width();
    const double dy = height() - (isShort ? shortHeight_ : designed_.height());
    const auto by = [](double share, double change) {
        return static_cast<int>(std::lround(share * change));
    };
    for (const Anchor& a : anchors_) {
        const QRect& base = isShort ? a.whenShort : a.designed;
        a.child->setGeometry(
            base.adjusted(by(a.left, dx), by(a.top, dy), by(a.right, dx), by(a.bottom, dy)));
    }
}

void WizardPage::pointHandOver(std::initializer_list<PushButton*> buttons) {
    for (PushButton* button : buttons) {
        connect(button, &PushButton::mouseMove, this, [this] { hover(kCustomPointer); });
    }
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

void WizardPage::setMainButton(QAbstractButton* button) {
    mainButton_ = button;
    // A shortcut rather than a key handler: the browser view and the lists
    // would take Enter for themselves before the page saw it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WindowShortcut);
        connect(enter, &QShortcut::activated, this, [this] { pressForEnter(); });
    }
    // An open list takes Enter while the shortcut is looked for, and closes;
    // the page hears of the key first, to tell that from an Enter of its own.
    QApplication::instance()->installEventFilter(this);
}

// Enter that reached the page itself: a window that is not the active one
// (no window manager gave it the focus) sees no shortcuts.
void WizardPage::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && mainButton_ && event->modifiers() == Qt::NoModifier) {
        pressForEnter();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WizardPage::pressForEnter() {
    // Enter in an open drop-down list chooses its item and nothing more.
    if (std::exchange(enterClosedPopup_, false)) return;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(popup->focusWidget() ? popup->focusWidget() : popup, &press);
        return;
    }
    // Only a push button takes Enter for itself: Enter on a check box or an
    // option button starts the page's work, as in other programs, rather
    // than toggling the box the user just set.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QAbstractButton* target = focused ? focused : mainButton_;
    if (target && target->isEnabled() && target->isVisible()) target->click();
}

void WizardPage::mouseMoveEvent(QMouseEvent* event) {
    if (!childAt(event->position().toPoint())) hover(kDefaultPointer);
    QWidget::mouseMoveEvent(event);
}

bool WizardPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only set while a list is open: the same key reaches the
            // filter again once the list has closed.
            if (event->type() == QEvent::KeyRelease) {
                enterClosedPopup_ = false;
            } else if (QApplication::activePopupWidget()) {
                enterClosedPopup_ = true;
            }
        }
        return false;
    }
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
