#pragma once
#include <QString>
#include <functional>
#include <string>

namespace korvelin {

// The home page, opened in one start out of a hundred when the settings
// name one (nothing is named by default).
class HomePage {
public:
    // The setting that names the page: an "http://" or "https://" address.
    static inline const std::string kSettingKey = "HomePage";

    // Opens the page on a roll of 7 out of 1 to 100; returns whether it opened.
    static bool openAtRandom();
    // Test seam: how the page is opened (the desktop's URL opener by default).
    static void setOpener(std::function<void(const QString&)> opener);
};

}  // namespace korvelin
