#include "wizard/HomePage.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/SettingsStore.h"

namespace korvelin {

namespace {
// A function-local static, built on first use. It stays empty until setOpener fills it, and while
// empty openAtRandom falls back to xdg-open.
std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> o;
    return o;
}
}  // namespace

bool HomePage::openAtRandom() {
    // Without a configured page nothing opens: a browser showing an address
    // that leads nowhere would only puzzle the user.
    const QString page =
        QString::fromStdString(SettingsStore::read(SettingsStore::kApplication,
                                                   SettingsStore::kSection, kSettingKey, ""))
            .trimmed();
    if (!page.startsWith(QStringLiteral("https://")) && !page.startsWith(QStringLiteral("http://")))
        return false;
    Random::reseed(Clock::secondsSinceMidnight());
    // For a draw of 0.064: floor(6.4) + 1 gives 7, and the page opens.
    const int n = static_cast<int>(std::floor(Random::next() * 100.0)) + 1;
    if (n != 7) return false;
    if (opener()) {
        opener()(page);
    } else {
        Desktop::startDetached(QStringLiteral("xdg-open"), {page});
    }
    return true;
}

void HomePage::setOpener(std::function<void(const QString&)> o) {
    opener() = std::move(o);
}

}  // namespace korvelin
