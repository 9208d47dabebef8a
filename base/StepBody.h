#pragma once
#include <string>
#include <type_traits>
#include <utility>

#include "base/Result.h"

namespace korvelin {

// What a numbered step's body answered: whether it succeeded, and its value
// as a test (true for a body that tests nothing).
struct StepOutcome {
    bool ok;
    bool value;
};

// Runs a step's body, whatever it returns: nothing, a test's bool, a Status,
// or a Result<bool> (a test that can fail). A failed Status or Result is
// handed to `fail`, whose outcome is the step's. GuardedProcedure and
// PlainSteps read their bodies alike through this.
template <typename F, typename Fail>
StepOutcome runStepBody(F&& body, Fail&& fail) {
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
        const auto result = std::forward<F>(body)();
        if (!result) return fail(result.error());
        return {true, static_cast<bool>(result.value())};
    }
}

}  // namespace korvelin
