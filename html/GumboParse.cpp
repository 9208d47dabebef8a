#include "html/GumboParse.h"

#include <gumbo.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <mutex>
#include <thread>

namespace korvelin {
namespace {

// Runs the parser; a parse that the arena abandons (budget, cancel) lands
// here with a null result. Only trivially destructible locals live in this
// frame, and the parser's memory all belongs to the arena.
GumboOutput* parseGuarded(GumboArena& arena, const GumboOptions& options, const char* data,
                          std::size_t size) {
    if (setjmp(arena.landing()) != 0) return nullptr;
    arena.arm();
    GumboOutput* output = gumbo_parse_with_options(&options, data, size);
    arena.disarm();
    return output;
}

// Processor time used by the calling thread from now on, readable from any
// thread; the clock time instead where the system cannot tell.
class ParseClock {
public:
    ParseClock() {
        if (::pthread_getcpuclockid(::pthread_self(), &clock_) != 0) clock_ = CLOCK_MONOTONIC;
        start_ = now();
    }
    double seconds() const { return now() - start_; }

private:
    double now() const {
        timespec t{};
        if (::clock_gettime(clock_, &t) != 0) ::clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    clockid_t clock_ = CLOCK_MONOTONIC;
    double start_ = 0;
};

// Abandons the parse on the constructing thread through the arena, as a
// cancel does, once that thread has used `seconds` of processor time; stops
// when it goes. It counts processor time, not the time on the clock: on a
// busy machine, or while the parse waits for the other file's tree to go
// (TreePacer), the clock runs on without the parser, and a legitimate file
// must not be refused for that.
class ParseWatchdog {
public:
    ParseWatchdog(GumboArena& arena, double seconds)
        : arena_(arena), seconds_(seconds), thread_([this] { watch(); }) {}
    ~ParseWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ParseWatchdog(const ParseWatchdog&) = delete;
    ParseWatchdog& operator=(const ParseWatchdog&) = delete;

    // Whether the parse was abandoned for its time; read after the parse.
    bool fired() const {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The parser cannot use more processor time than clock time,
            // so no look before the rest of the allowance has passed.
            const double left = seconds_ - clock_.seconds();
            if (left <= 0) {
                fired_ = true;
                arena_.cancel();
                return;
            }
            if (wake_.wait_for(lock, std::chrono::duration<double>(left), [&] { return done_; })) {
                return;
            }
        }
    }

    GumboArena& arena_;
    const double seconds_;
    const ParseClock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace

GumboParse::Outcome GumboParse::run(std::string_view text, double seconds) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::allocate;
    options.deallocator = &GumboArena::deallocate;
    options.userdata = &arena_;
    // The parser's error list copies the stack of open elements for every
    // error; on junk input that alone runs to gigabytes.
    options.max_errors = 0;
    bool overTime = false;
    {
        const ParseWatchdog watchdog(arena_, seconds);
        output_ = parseGuarded(arena_, options, text.data(), text.size());
        // Read before the watchdog goes; it may still fire after the parse
        // ended, which then does not count.
        overTime = output_ == nullptr && watchdog.fired();
    }
    if (output_ != nullptr) return Outcome::Parsed;
    if (overTime) return Outcome::OverTime;
    return arena_.cancelled() ? Outcome::Cancelled : Outcome::OverBudget;
}

void GumboParse::drop() {
    arena_.releaseAll();
    output_ = nullptr;
}

}  // namespace korvelin
