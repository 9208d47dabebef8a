#pragma once
#include <QCursor>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace korvelin {

class PushButton;
class Wizard;

// What the three pages share: the pointer setting with its custom pointer
// image and the hover rule, the window font, and the end of the program
// when any page is closed.
class WizardPage : public QWidget {
    Q_OBJECT
public:
    // Pointer settings.
    static constexpr int kDefaultPointer = 0;
    static constexpr int kHourglass = 11;
    static constexpr int kCustomPointer = 99;

    WizardPage(Wizard& wizard, const QString& objectName);

    Wizard& wizard() { return wizard_; }

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int setting);
    void setMouseIcon(const QCursor& cursor);
    bool hasMouseIcon() const { return mouseIcon_.has_value(); }
    // Loads the hand pointer file beside the program as the custom pointer
    // image when it is there and readable; otherwise the page keeps none.
    // Returns whether it loaded.
    bool loadPointerImage();
    // The pointer the page shows for its current setting.
    Qt::CursorShape pointerShape() const;

    // The hover rule: the hourglass stays; otherwise the pointer becomes
    // `setting` (99 over a push button, 0 over background, frames, list views).
    void hover(int setting);

    // The window's own name, as the error report's location tags use it.
    std::string windowName() const { return objectName().toStdString(); }

protected:
    // The window as designed: its caption, its fixed size in twips, and a
    // title bar with the system menu and the minimise and close boxes only.
    void designWindow(const QString& caption, double width, double height);
    // The hover rule with the custom pointer over these buttons.
    void pointHandOver(std::initializer_list<PushButton*> buttons);

    // Moves over `surface`'s own area (not over a child of it) apply the hover
    // rule with `setting`.
    void hoverSurface(QWidget* surface, int setting);

    // Grows (or, on a small screen, shrinks) `child` with the page: its
    // left, right, top and bottom edges move by these shares of the page's
    // change in width and height from its designed size.
    void anchor(QWidget* child, double left, double right, double top, double bottom);
    // A second, shorter design for a screen that can't hold the first (a
    // laptop at 144 dpi): while the page is shorter than designed, each child
    // given a place here stands at that top and height (in twips) on a page
    // `height` twips tall, and its anchor moves it from there.
    void designShort(double height);
    void placeWhenShort(QWidget* child, double top, double height);
    // The first use of a page after the first: the face colours, the
    // application icon and title, centred on the screen, the custom pointer
    // image loaded. (The first page applies the skin instead of the colours.)
    void loadAsLaterPage();
    // Shows `next` where this page stands, so the wizard stays in one place.
    void openPage(WizardPage& next);

    // The button that Enter presses wherever the focus is, unless the focus
    // is on another push button, which Enter then presses instead.
    void setMainButton(QAbstractButton* button);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Wizard& wizard_;
    int mousePointer_ = kDefaultPointer;
    std::optional<QCursor> mouseIcon_;
    QAbstractButton* mainButton_ = nullptr;
    // The Enter being handled closed an open drop-down list, which chose its
    // item; the page's main button is not pressed for it.
    bool enterClosedPopup_ = false;
    void pressForEnter();
    struct Anchor {
        QWidget* child;
        QRect designed;
        QRect whenShort;
        double left = 0, right = 0, top = 0, bottom = 0;
    };
    Anchor& anchorOf(QWidget* child);
    std::vector<Anchor> anchors_;
    QSize designed_;
    int shortHeight_ = 0;
};

}  // namespace korvelin
