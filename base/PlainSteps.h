#pragma once
#include <string>
#include <utility>

#include "base/Result.h"
#include "base/StepBody.h"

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

    // Without the guard's bound on repeated failures, a loop's test and its
    // advance answer as a conditional's test and an ordinary step do.
    template <typename F>
    bool loopTest(int number, F&& test) {
        return when(number, std::forward<F>(test));
    }

    template <typename F>
    bool advance(int number, F&& body) {
        return step(number, std::forward<F>(body));
    }

    // The first failure a step's body returned, or success.
    const Status& failure() const { return failure_; }

private:
    using Outcome = StepOutcome;

    template <typename F>
    Outcome run(F&& body) {
        return runStepBody(std::forward<F>(body),
                           [this](const std::string& description) { return fail(description); });
    }

    Outcome fail(const std::string& description) {
        if (failure_) failure_ = Error{description};
        return {false, false};
    }

    Status failure_;
};

}  // namespace korvelin
