#pragma once
#include <exception>
#include <new>
#include <string>

namespace korvelin {

// What a caught exception says, as the user reads it. Called inside a catch
// block; the one wording every routine that turns exceptions into failures
// uses, so a failure reads alike whether a numbered step or a plain caller
// met it.
inline std::string describeCurrentException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // The runtime's own words would be "std::bad_alloc".
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

}  // namespace korvelin
