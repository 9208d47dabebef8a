#pragma once
#include <cstdio>
#include <cstdlib>

namespace korvelin::fuzz {

// A broken invariant ends the run the way a crash does, so that libFuzzer
// keeps the input that broke it as a crash artifact.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

}  // namespace korvelin::fuzz
