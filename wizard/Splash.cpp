/*
 * Shows an optional start-up picture in a frameless window for a fixed pause, unless the ShowAgain
 * setting turns it off. The constructor places the controls at their designed twip positions.
 * SplashShow then reads the setting and loads the file found in the Splash folder beside the
 * program. It fits the window around the picture, with a strip for the check box, and frames it
 * with four lines. It then blocks in Pause until the time runs out, the desktop ends, or a key or
 * click dismisses it. The check box stores the setting on each click, so a change made during the
 * pause is already saved when the window hides.
 */
#include "wizard/Splash.h"

#include <charconv>
#include <cmath>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Picture.h"
#include "platform/gui/SettingsStore.h"
#include "platform/gui/Twips.h"
#include "wizard/ControlBuilder.h"
#include "wizard/LookAndFeel.h"
#include "wizard/WindowPlacement.h"

namespace korvelin {

namespace {
// True only in a development build; every build meant for users says false.
bool isDevelopmentRun() {
#ifdef KORVELIN_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

// Empty unless a test sets it; while empty, the build decides: 0.4 seconds in development, 4
// seconds otherwise.
std::optional<double>& pauseOverride() {
    static std::optional<double> seconds;
    return seconds;
}

// The setting as a number; nothing for a text that is not one.
std::optional<double> numberOf(const std::string& text) {
    // Only spaces and tabs are trimmed; an empty or blank text gives nothing.
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // A leading '+' is skipped because from_chars refuses it, so "+0" reads as 0.
    if (*begin == '+') ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Any trailing character fails: "0x" gives nothing, and "inf" or "nan" parse but are refused
    // as not finite.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
}  // namespace

Splash::Splash() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Form2"));
    resize(Twips::size(4560, 3030));
    LookAndFeel::paintBackground(*this, LookAndFeel::kDesignedWhite);

    const ControlBuilder window(this);
    Image1 = window.control<QLabel>("Image1", {120, 240, 1215, 855});
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);

    Check1 = window.control<QCheckBox>("Check1", {120, 1200, 4215, 375},
                                       QStringLiteral("Hide this at next startup"));
    Check1->setFont(LookAndFeel::windowFont());
    LookAndFeel::paintBackground(*Check1, LookAndFeel::kDesignedWhite);

    // Placed as designed here; SplashShow lays them along the picture's edges.
    Line1 = window.line("Line1", {240, 1800, 3240, 15});
    Line2 = window.line("Line2", {240, 2040, 3240, 15});
    Line3 = window.line("Line3", {240, 2280, 3240, 15});
    Line4 = window.line("Line4", {240, 2520, 3240, 15});

    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
}

double Splash::pauseSeconds() {
    if (pauseOverride()) return *pauseOverride();
    return isDevelopmentRun() ? 0.4 : 4.0;
}

std::string Splash::readShowAgain() {
    return SettingsStore::read(SettingsStore::kApplication, SettingsStore::kSection, kShowAgainKey,
                               "0");
}

Status Splash::writeShowAgain(int checkState) {
    return SettingsStore::write(SettingsStore::kApplication, SettingsStore::kSection, kShowAgainKey,
                                std::to_string(checkState));
}

void Splash::setPauseOverride(std::optional<double> seconds) {
    pauseOverride() = seconds;
}

bool Splash::SplashShow() {
    // A setting that is not a number is taken as "switched off".
    const auto showAgain = numberOf(readShowAgain());
    // Only a value of exactly zero shows the window. "0", " 0.0 " and "-0" show it; "1", "yes" and
    // "" do not.
    if (!showAgain || *showAgain != 0.0) return false;

    const std::string folder = Application::folder() + "/Splash/";
    const std::string picturePath = folder + Files::find(folder + "*");
    if (!Files::exists(picturePath)) return false;

    // An unreadable picture shows nothing, as if there were none.
    auto picture = Picture::load(picturePath);
    if (!picture) return false;

    setWindowTitle(QStringLiteral("Korvelin"));
    const QPixmap& pixmap = picture.value();
    Image1->move(0, 0);
    Image1->setPixmap(pixmap);
    // A strip of 300 twips below the picture holds the check box: 20 pixels at 15 twips a pixel.
    const int strip = Twips::toPixels(300);
    Image1->resize(pixmap.width(), pixmap.height() + strip);

    const int w = Image1->width();
    const int h = Image1->height();
    setFixedSize(w, h);
    // The check box keeps its x; its bottom edge sits 20 twips above the window's bottom.
    Check1->move(Check1->x(), h - Check1->height() - Twips::toPixels(20));

    // The frame: one pixel lines along the four edges.
    Line1->setGeometry(0, 0, 1, h);
    Line2->setGeometry(0, 0, w, 1);
    Line3->setGeometry(w - 1, 0, 1, h);
    Line4->setGeometry(0, h - 1, w, 1);
    // Raised so the lines draw above the picture label, which now covers the whole window.
    for (QFrame* l : {Line1, Line2, Line3, Line4}) l->raise();

    show();
    WindowPlacement::centre(*this);
    raise();
    // Reset before the pause, so a dismissal from an earlier showing does not end this one at
    // once.
    dismissed_ = false;
    emit shownForPause();
    Pause(pauseSeconds());
    hide();
    return true;
}

void Splash::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Escape, Return and Enter dismiss the window; other keys go to QWidget.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        dismissed_ = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void Splash::mousePressEvent(QMouseEvent* event) {
    // The box keeps its own clicks; anywhere else on the window dismisses it.
    dismissed_ = true;
    QWidget::mousePressEvent(event);
}

void Splash::Pause(double seconds) {
    const double start = Clock::monotonicSeconds();
    // Each pass checks all three ends: time run out, the desktop ending, or a dismissal.
    while (Clock::monotonicSeconds() - start < seconds && !Desktop::ending() && !dismissed_) {
        const double left = seconds - (Clock::monotonicSeconds() - start);
        // Each wait lasts 1 to 50 ms: a dismissal is seen within 50 ms, and the last wait does not
        // overshoot (0.03 s left waits 30 ms).
        Desktop::waitForEvents(std::clamp(static_cast<int>(left * 1000.0), 1, 50));
    }
}

void Splash::Check1_Click() {
    // Stored at once, so a click during the pause already counts.
    (void)writeShowAgain(Check1->isChecked() ? 1 : 0);
}

}  // namespace korvelin
