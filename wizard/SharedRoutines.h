#pragma once
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>

#include "base/Result.h"

class QWidget;

namespace korvelin {

// The small routines every page, the splash window and the start-up share.

// Moves the window so that its outer frame is centred on its screen; a
// window larger than the screen gets a negative edge. It is not shown.
void CenterForm(QWidget& window);
// The top-left corner, in twips, that centres `window` on `screen`.
QPointF centredPosition(QSizeF screen, QSizeF window);

// True for an ordinary file; never fails.
bool FileExists(const std::string& path);
// Replaces the file's whole content with the text; failures come back.
Status WriteTextFile(const std::string& path, const std::string& text);
// Deletes the file and ignores every failure.
void DeleteFile(const std::string& path);

// The home page, opened in one start out of a hundred when the settings
// name one under this key (nothing is named by default): an "http://" or
// "https://" address. Returns whether it was opened.
inline const std::string kHomePageKey = "HomePage";
bool OpenHomePageAtRandom();
// Test seam: how the page is opened (the desktop's URL opener by default).
void setHomePageOpener(std::function<void(const QString&)> opener);

// True only in a development build; every build meant for users says false.
bool IsDevelopmentRun();

// The "ShowAgain" setting: "0" shows the splash window, "1" hides it.
inline const std::string kShowAgainKey = "ShowAgain";
std::string readShowAgain();
Status writeShowAgain(int checkState);

}  // namespace korvelin
