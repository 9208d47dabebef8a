#pragma once

namespace korvelin {

class Clock {
public:
    // Local time of day in seconds since midnight; only used to seed Random.
    static double secondsSinceMidnight();
    // Seconds on a clock that never jumps or restarts; for measuring pauses.
    static double monotonicSeconds();
};

}  // namespace korvelin
