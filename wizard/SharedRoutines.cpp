/*
 * Holds the small helpers the pages share: window centring, thin wrappers over the file functions,
 * the random home-page opener, the development-build flag and the ShowAgain setting. CenterForm
 * works in twips. It converts the screen and frame sizes from pixels and turns the result back
 * through Twips::point. The opener here is a separate function-local static from HomePage's, so
 * setting one seam leaves the other unchanged.
 */
#include "wizard/SharedRoutines.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/SettingsStore.h"
#include "platform/gui/Twips.h"

namespace korvelin {

namespace {
std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> o;
    return o;
}
}  // namespace

QPointF centredPosition(QSizeF screen, QSizeF window) {
    // For a 15360 by 11520 twip screen and a 6000 by 4000 window: (4680, 3760). A larger window
    // gives negative values.
    return {(screen.width() - window.width()) / 2.0, (screen.height() - window.height()) / 2.0};
}

void CenterForm(QWidget& window) {
    // The desktop size is used only when the window has no screen of its own.
    QSizeF screen = Desktop::screenSizeTwips();
    const QRect frame = window.frameGeometry();
    QPoint origin;
    if (const QScreen* on = window.screen()) {
        screen =
            QSizeF(Twips::fromPixels(on->size().width()), Twips::fromPixels(on->size().height()));
        // The screen's top-left is added, so a window on a second monitor centres on that monitor
        // rather than on the first.
        origin = on->geometry().topLeft();
    }
    const QSizeF outer(Twips::fromPixels(frame.width()), Twips::fromPixels(frame.height()));
    const QPointF at = centredPosition(screen, outer);
    window.move(origin + Twips::point(at.x(), at.y()));
}

bool FileExists(const std::string& path) {
    return Files::exists(path);
}

Status WriteTextFile(const std::string& path, const std::string& text) {
    return Files::writeText(path, text);
}

void DeleteFile(const std::string& path) {
    Files::remove(path);
}

bool OpenHomePageAtRandom() {
    // Without a configured page nothing opens: a browser showing an address
    // that leads nowhere would only puzzle the user.
    const QString page =
        QString::fromStdString(SettingsStore::read(SettingsStore::kApplication,
                                                   SettingsStore::kSection, kHomePageKey, ""))
            .trimmed();
    if (!page.startsWith(QStringLiteral("https://")) && !page.startsWith(QStringLiteral("http://")))
        return false;
    Random::reseed(Clock::secondsSinceMidnight());
    // The same roll as HomePage: only a result of 7 opens the page.
    const int n = static_cast<int>(std::floor(Random::next() * 100.0)) + 1;
    if (n != 7) return false;
    if (opener()) {
        opener()(page);
    } else {
        Desktop::startDetached(QStringLiteral("xdg-open"), {page});
    }
    return true;
}

void setHomePageOpener(std::function<void(const QString&)> o) {
    opener() = std::move(o);
}

bool IsDevelopmentRun() {
#ifdef KORVELIN_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

std::string readShowAgain() {
    return SettingsStore::read(SettingsStore::kApplication, SettingsStore::kSection, kShowAgainKey,
                               "0");
}

Status writeShowAgain(int checkState) {
    // The check state is stored as its number; the splash check box passes 1 or 0.
    return SettingsStore::write(SettingsStore::kApplication, SettingsStore::kSection, kShowAgainKey,
                                std::to_string(checkState));
}

}  // namespace korvelin
