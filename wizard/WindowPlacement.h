#pragma once
#include <QPointF>
#include <QSizeF>

class QWidget;

namespace korvelin {

// Where the wizard's windows stand when they open: centred on their screen.
struct WindowPlacement {
    // Moves the window so that its outer frame is centred on its screen; a
    // window larger than the screen gets a negative edge. It is not shown.
    static void centre(QWidget& window);
    // The top-left corner, in twips, that centres `window` on `screen`.
    static QPointF centredPosition(QSizeF screen, QSizeF window);
};

}  // namespace korvelin
