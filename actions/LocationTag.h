#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// Where a guarded routine of the wizard runs, as its error report names it:
// "in Tessaline11/7/2013.<window>.<procedure> ". Users quote the tag from
// their screenshots, so every routine's tag is made here, alike.
struct LocationTag {
    static std::string of(std::string_view window, std::string_view procedure) {
        std::string tag = "in Tessaline11/7/2013.";
        tag.append(window).append(".").append(procedure).append(" ");
        return tag;
    }
};

}  // namespace korvelin
