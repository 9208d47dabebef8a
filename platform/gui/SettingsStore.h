#pragma once
#include <string>

#include "base/Result.h"

namespace korvelin {

// The per-user settings store: text values addressed by application, section
// and key. Each application is one file in the user's configuration folder
// ("<application>.conf" under XDG_CONFIG_HOME, else ~/.config), with one
// [section] per section.
class SettingsStore {
public:
    static inline const std::string kApplication = "Vantorix";
    static inline const std::string kSection = "Korvelin";

    // The stored text, or `fallback` when the key is absent.
    static std::string read(const std::string& application, const std::string& section,
                            const std::string& key, const std::string& fallback);
    // Stores the text now, creating what is needed; fails when the store
    // cannot be written.
    static Status write(const std::string& application, const std::string& section,
                        const std::string& key, const std::string& value);
};

}  // namespace korvelin
