#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>

class QWidget;

namespace korvelin {

// The pages' shared look: fonts, colours, the application icon, the hand
// pointer, and the optional skin.
class LookAndFeel {
public:
    static inline const QColor kDesignedWhite = QColor(255, 255, 255);

    // Arial 9 pt bold: windows, frames, labels, text and list boxes, list views.
    static QFont windowFont();
    // Arial 11.25 pt bold: every push button of the pages.
    static QFont buttonFont();
    // The standard face colour: the palette's button colour.
    static QColor faceColour();

    // Fills the widget's own background with `colour`.
    static void paintBackground(QWidget& widget, const QColor& colour);
    // The designed look of a push button: white face, standard button text.
    static void stylePushButton(QWidget& button);

    // The application icon, in every size it ships in.
    static QIcon applicationIcon();
    // The skin file, the hand pointer file: beside the program.
    static std::string skinPath();
    static std::string pointerPath();
};

// When the skin file exists beside the program: gives the window and its
// frames, labels, option buttons and check boxes the face colour, then loads
// the file as a style sheet and applies it (to the whole application, so the
// later pages share it). Without the file nothing changes. A skin that
// cannot be read leaves the program unskinned. Returns whether a skin was
// applied.
bool ApplySkin(QWidget& form1);

// Gives the window and its frames, labels, option buttons and check boxes
// the face colour.
void SetFaceColours(QWidget& window);

}  // namespace korvelin
