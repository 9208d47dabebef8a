#pragma once
#include <functional>
#include <string>

#include "base/GuardedProcedure.h"

namespace korvelin {

// The one box a guarded procedure shows when one of its steps fails: the
// failure's description, where it happened and the step's number, and a plea
// for a screenshot. It has a single OK button; the procedure goes on after it.
class ErrorReport {
public:
    static inline const std::string kTitle = "Application Error";
    static inline const std::string kSupportAddress = "support@korvelin.example";

    // The tag of a procedure of `window`, as every guarded routine has it
    // (LocationTag).
    static std::string locationTag(const std::string& window, const std::string& procedure);

    // description, CR LF, the tag, "at line ", the step, CR, CR, the plea.
    static std::string text(const std::string& description, const std::string& locationTag,
                            int step);

    // Shows the box and returns when the user has closed it.
    static void show(const std::string& description, const std::string& locationTag, int step);

    // The sink a GuardedProcedure reports through.
    static GuardedProcedure::Sink sink();

    // A guard for one run of a procedure of `window`.
    static GuardedProcedure guard(const std::string& window, const std::string& procedure);

    // Test seam: reports go to the recorder instead of a modal box.
    struct Report {
        std::string description;
        std::string locationTag;
        int step;
    };
    static void setRecorder(std::function<void(const Report&)> recorder);
};

}  // namespace korvelin
