#pragma once
#include <QPushButton>

namespace korvelin {

// The pages' push button: clicked when pressed, mouseMove whenever the mouse
// moves over it (buttons held or not), for the page's pointer rule.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString& caption, QWidget* parent = nullptr);

signals:
    void mouseMove(int button, int shift, int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace korvelin
