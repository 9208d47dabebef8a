#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "base/Failure.h"
#include "base/Result.h"
#include "base/StepBody.h"

namespace korvelin {

// Runs a user action as numbered steps. When a step fails (it throws, or
// returns a failed Status or Result), the failure is handed to the sink
// together with the procedure's location tag and the step's number, and the
// procedure goes on at the step after the failed one:
//
//   step()      an ordinary step, or the last step of a loop body: the next
//               step (or the loop's test) follows;
//   when()      the test of a conditional: a failed test counts as true, so
//               the branch it guards runs;
//   jumpIf()    a conditional whose only action is a jump: a failed test
//               counts as false, so the jump is not taken;
//   loopTest()  the test at the top of a loop: a failed test enters the body;
//   advance()   the step that moves a counted loop on: a failure leaves the loop.
//
// A failure inside a routine that a step calls ends that routine and counts
// as the step's failure. A step that keeps failing is reported at most
// `repeatBound` times; after that every loop test and advance of the run
// answers false, so a loop that fails on every pass ends.
class GuardedProcedure {
public:
    using Sink = std::function<void(const std::string& description, const std::string& locationTag,
                                    int step)>;

    GuardedProcedure(std::string locationTag, Sink sink, int repeatBound = 3)
        : tag_(std::move(locationTag)), sink_(std::move(sink)), bound_(repeatBound) {}

    template <typename F>
    bool step(int number, F&& body) {
        return run(number, std::forward<F>(body)).ok;
    }

    template <typename F>
    bool when(int number, F&& test) {
        const auto outcome = run(number, std::forward<F>(test));
        return outcome.ok ? outcome.value : true;
    }

    template <typename F>
    bool jumpIf(int number, F&& test) {
        const auto outcome = run(number, std::forward<F>(test));
        return outcome.ok && outcome.value;
    }

    template <typename F>
    bool loopTest(int number, F&& test) {
        if (exhausted_) return false;
        const auto outcome = run(number, std::forward<F>(test));
        if (exhausted_) return false;
        return outcome.ok ? outcome.value : true;
    }

    template <typename F>
    bool advance(int number, F&& body) {
        if (exhausted_) return false;
        return run(number, std::forward<F>(body)).ok && !exhausted_;
    }

    int lastStep() const { return lastStep_; }
    int failures() const { return failures_; }
    bool exhausted() const { return exhausted_; }
    const std::string& locationTag() const { return tag_; }

private:
    using Outcome = StepOutcome;

    template <typename F>
    Outcome run(int number, F&& body) {
        lastStep_ = number;
        try {
            return runStepBody(std::forward<F>(body), [&](const std::string& description) {
                return fail(number, description);
            });
        } catch (...) {
            return fail(number, describeCurrentException());
        }
    }

    Outcome fail(int number, const std::string& description) {
        ++failures_;
        const int times = ++reports_[number];
        if (times <= bound_ && sink_) sink_(description, tag_, number);
        if (times >= bound_) exhausted_ = true;
        return {false, false};
    }

    std::string tag_;
    Sink sink_;
    int bound_;
    int lastStep_ = 0;
    int failures_ = 0;
    bool exhausted_ = false;
    std::map<int, int> reports_;
};

}  // namespace korvelin
