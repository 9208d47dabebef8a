#pragma once
#include <string>
#include <type_traits>
#include <utility>

#include "base/Result.h"

namespace korvelin {

// The statements of a numbered procedure run as plain code, for callers that
// show no error report: the same calls as GuardedProcedure's, with the step
// numbers dropped, so a routine written over either compiles to its bare
// statements here. An exception goes on to the caller. A step whose body
// returns a failed Status or Result answers as a failed step of the guard
// does (a failed test of a conditional counts as true, of a jump as false),
// and the first such failure is kept for the caller to return.
// Nothing bounds a repeated failure: a loop test that keeps failing keeps
// entering its loop, so a loop under these steps must not test by a call that
// can fail.
class PlainSteps {
public:
    template <typename F>
    bool step(int /*number*/, F&& body) {
        return run(std::forward<F>(body)).ok;
    }

    template <typename F>
    bool when(int /*number*/, F&& test) {
        const auto outcome = run(std::forward<F>(test));
        return outcome.ok ? outcome.value : true;
    }

    template <typename F>
    bool jumpIf(int /*number*/, F&& test) {
        const auto outcome = run(std::forward<F>(test));
        return outcome.ok && outcome.value;
    }

    template <typename F>
    bool loopTest(int /*number*/, F&& test) {
        const auto outcome = run(std::forward<F>(test));
        return outcome.ok ? outcome.value : true;
    }

    template <typename F>
    bool advance(int /*number*/, F&& body) {
        return run(std::forward<F>(body)).ok;
    }

    // The first failure a step's body returned, or success.
    const Status& failure() const { return failure_; }

private:
    struct Outcome {
        bool ok;
        bool value;
    };

    template <typename F>
    Outcome run(F&& body) {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            std::forward<F>(body)();
            return {true, true};
        } else if constexpr (std::is_same_v<R, bool>) {
            return {true, std::forward<F>(body)()};
        } else if constexpr (std::is_same_v<R, Status>) {
            const Status status = std::forward<F>(body)();
            if (!status) return fail(status.error());
            return {true, true};
        } else {
            // Result<bool>: a test that can fail.
            const auto result = std::forward<F>(body)();
            if (!result) return fail(result.error());
            return {true, static_cast<bool>(result.value())};
        }
    }

    Outcome fail(const std::string& description) {
        if (failure_) failure_ = Error{description};
        return {false, false};
    }

    Status failure_;
};

}  // namespace korvelin
