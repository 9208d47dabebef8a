#pragma once
#include <QGroupBox>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "platform/gui/PushButton.h"
#include "platform/gui/Twips.h"

class QFrame;

namespace korvelin {

// Builds the controls of the wizard's windows, the same way for every one:
// each control is created in its parent, takes its designed name (by which
// the tests find it) and its designed place in twips, and gets the look its
// kind has on every page.
class ControlBuilder {
public:
    // A designed place: left, top, width and height in twips, relative to the
    // parent's client area.
    struct Place {
        double left;
        double top;
        double width;
        double height;
    };

    explicit ControlBuilder(QWidget* parent) : parent_(parent) {}

    // Any control: W(args..., parent), named and placed.
    template <typename W, typename... Args>
    W* control(const char* name, const Place& at, Args&&... args) const {
        auto* widget = new W(std::forward<Args>(args)..., parent_);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(Twips::rect(at.left, at.top, at.width, at.height));
        return widget;
    }

    // A frame with a caption, on the designed white.
    QGroupBox* frame(const char* name, const QString& caption, const Place& at) const;
    // A push button in the pages' button look.
    PushButton* button(const char* name, const QString& caption, const Place& at) const;
    // A solid black line (a thin frame of the splash picture).
    QFrame* line(const char* name, const Place& at) const;

    // Tab order: each widget follows the one before it.
    static void tabOrder(std::initializer_list<QWidget*> widgets);

private:
    QWidget* parent_;
};

}  // namespace korvelin
