#pragma once
#include <cstdint>
#include <string_view>

namespace korvelin {

// How much memory the machine can still give this process.
class Memory {
public:
    // Bytes that can be taken without pushing other programs into swap: the
    // kernel's own estimate (MemAvailable), or less when the process runs in
    // a control group whose limit leaves it less. 0 when it cannot be told.
    static std::uint64_t available() noexcept;

    // The same figure from the texts of /proc/meminfo and of the control
    // group's memory.max and memory.current ("" where a file is missing).
    static std::uint64_t availableFrom(std::string_view meminfo, std::string_view groupMax,
                                       std::string_view groupCurrent) noexcept;

    // Has blocks of a megabyte or more taken from the system one by one and
    // handed back to it as they are freed. Left to itself, glibc raises that
    // bound as large blocks come and go and then keeps the freed ones for
    // later, so the buffers a large file is read through stay taken while
    // its cells are laid out, and the peak holds both. Called once, first
    // thing in a program.
    static void handBackLargeBlocks() noexcept;
};

}  // namespace korvelin
