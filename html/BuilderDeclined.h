#pragma once

#include <string>

namespace korvelin::builder {

// Thrown by the parts of the compact tree builder, and caught where the
// build starts, when the markup needs the full parser.
// `refused` is set when the full parser would refuse the markup as well, so
// that it need not be asked.
struct BuilderDeclined {
    std::string why;
    bool refused = false;
};

[[noreturn]] inline void decline(std::string why) {
    throw BuilderDeclined{std::move(why)};
}

[[noreturn]] inline void refuse(std::string why) {
    throw BuilderDeclined{std::move(why), true};
}

}  // namespace korvelin::builder
