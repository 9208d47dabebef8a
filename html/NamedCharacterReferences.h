#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace korvelin {

// The named character references of HTML: "amp;" → "&", and the legacy
// forms a browser also reads without their semicolon ("amp" → "&").
class NamedCharacterReferences {
public:
    // The text `name` (without the "&") stands for; `name` ends in ";" unless
    // it is a legacy form.
    static std::optional<std::string_view> find(std::string_view name);
    static std::size_t count();
};

}  // namespace korvelin
