#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// Process environment. Names match without regard to case, so "TEMP" and
// "temp" name the same variable; an exact match wins over a folded one.
class Environment {
public:
    // The variable's value, or "" when it is not set.
    static std::string get(std::string_view name);
};

}  // namespace korvelin
