/*
 * Creates the wizard's controls through control<W>, which builds each one in the builder's parent,
 * names it and places it. frame, button and line each take such a control and add their kind's
 * look. tabOrder links widgets into the focus chain.
 */
#include "wizard/ControlBuilder.h"

#include <QFrame>
#include <QPalette>

#include "wizard/LookAndFeel.h"

namespace korvelin {

QGroupBox* ControlBuilder::frame(const char* name, const QString& caption, const Place& at) const {
    auto* f = control<QGroupBox>(name, at, caption);
    LookAndFeel::paintBackground(*f, LookAndFeel::kDesignedWhite);
    return f;
}

PushButton* ControlBuilder::button(const char* name, const QString& caption,
                                   const Place& at) const {
    auto* b = control<PushButton>(name, at, caption);
    LookAndFeel::stylePushButton(*b);
    return b;
}

QFrame* ControlBuilder::line(const char* name, const Place& at) const {
    auto* l = control<QFrame>(name, at);
    // Without a frame shape, the widget shows only its black background, so its designed place is
    // drawn as a solid bar of that size.
    l->setFrameShape(QFrame::NoFrame);
    LookAndFeel::paintBackground(*l, Qt::black);
    return l;
}

// Each widget is linked to the one before it. A list of zero or one widget sets no order at all.
void ControlBuilder::tabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* before = nullptr;
    for (QWidget* widget : widgets) {
        if (before) QWidget::setTabOrder(before, widget);
        before = widget;
    }
}

}  // namespace korvelin
