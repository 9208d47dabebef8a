/*
 * Emits mouseMove for each move over the button, then passes the event on to QPushButton.
 */
#include "platform/gui/PushButton.h"

#include <QMouseEvent>

namespace korvelin {

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setMouseTracking(true);
    setAutoDefault(false);
}

void PushButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Shifting Qt's modifier bits down by 25 makes Shift 1, Control 2 and Alt 4, so Shift with
    // Control gives 3.
    emit mouseMove(static_cast<int>(event->buttons().toInt()),
                   static_cast<int>(event->modifiers().toInt() >> 25), at.x(), at.y());
    QPushButton::mouseMoveEvent(event);
}

}  // namespace korvelin
