#pragma once
#include <cstdint>
#include <string>

namespace korvelin {

// Numbers as people read them in a message.
struct Numbers {
    // 20000000 as "20,000,000".
    static std::string grouped(std::uint64_t n) {
        const std::string digits = std::to_string(n);
        std::string text;
        text.reserve(digits.size() + digits.size() / 3);
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
            text += digits[i];
        }
        return text;
    }
    // A size in whole megabytes, rounded up so that a size is never
    // understated: 1 as "1 MB", 104857601 as "101 MB".
    static std::string megabytes(std::uint64_t bytes) {
        return grouped((bytes + (1u << 20) - 1) >> 20) + " MB";
    }
};

}  // namespace korvelin
