#pragma once
#include <cstddef>

namespace korvelin {

// The pages of memory about to be written whole.
class MemoryPages {
public:
    // Makes the pages that lie wholly in [at, at + bytes) in one call, rather
    // than at a fault each as they are first written, where the system
    // offers it; does nothing elsewhere.
    static void populate(void* at, std::size_t bytes);
};

}  // namespace korvelin
