#pragma once
#include <QCursor>
#include <QPixmap>
#include <string>

#include "base/Result.h"

namespace korvelin {

// Pictures from files: cursors (.cur, with their hot spot), icons, BMP, JPEG,
// GIF and PNG. A missing or unreadable file fails with a description.
class Picture {
public:
    static Result<QPixmap> load(const std::string& path);
    static Result<QCursor> loadCursor(const std::string& path);
};

}  // namespace korvelin
