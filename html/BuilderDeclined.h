#pragma once

namespace korvelin::builder {

// Thrown by the parts of the compact tree builder, and caught where the
// build starts, when the markup needs the full parser.
struct BuilderDeclined {
    const char* why;
};

[[noreturn]] inline void decline(const char* why) {
    throw BuilderDeclined{why};
}

}  // namespace korvelin::builder
