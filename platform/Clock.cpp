/*
 * Reads the system clock for the local time of day, and the steady clock for intervals.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace korvelin {

double Clock::secondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Restores the sub-second part that the whole seconds of t leave out; for example, now at
    // 100.25 and t at 100 give 0.25.
    const auto fraction =
        std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

double Clock::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace korvelin
