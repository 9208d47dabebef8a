/*
 * Centres a window's outer frame on its screen in twips: centre converts the screen and frame
 * pixel sizes, centredPosition halves each difference, and the corner goes back to pixels, offset
 * by the screen's top-left.
 */
#include "wizard/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include "platform/gui/Desktop.h"
#include "platform/gui/Twips.h"

namespace korvelin {

QPointF WindowPlacement::centredPosition(QSizeF screen, QSizeF window) {
    // A 12000-twip screen and an 8000-twip window give 2000.
    return {(screen.width() - window.width()) / 2.0, (screen.height() - window.height()) / 2.0};
}

void WindowPlacement::centre(QWidget& window) {
    QSizeF screen = Desktop::screenSizeTwips();
    const QRect frame = window.frameGeometry();
    QPoint origin;
    // Without a screen, the desktop size is used and the origin stays at 0,0.
    if (const QScreen* on = window.screen()) {
        screen =
            QSizeF(Twips::fromPixels(on->size().width()), Twips::fromPixels(on->size().height()));
        origin = on->geometry().topLeft();
    }
    const QSizeF outer(Twips::fromPixels(frame.width()), Twips::fromPixels(frame.height()));
    const QPointF at = centredPosition(screen, outer);
    window.move(origin + Twips::point(at.x(), at.y()));
}

}  // namespace korvelin
