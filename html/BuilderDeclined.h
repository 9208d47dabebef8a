#pragma once

#include <string>

namespace korvelin::builder {

// Thrown by the parts of the compact tree builder, and caught where the
// build starts, when the markup needs the full parser.
struct BuilderDeclined {
    std::string why;
};

[[noreturn]] inline void decline(std::string why) {
    throw BuilderDeclined{std::move(why)};
}

}  // namespace korvelin::builder
