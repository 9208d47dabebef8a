/*
 * Looks a variable up by its exact name first, then scans environ for a name that is equal apart
 * from letter case.
 */
#include "platform/Environment.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace korvelin {

std::string Environment::get(std::string_view name) {
    const std::string key(name);
    if (const char* exact = std::getenv(key.c_str())) return exact;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        if (!eq) continue;
        const auto length = static_cast<std::size_t>(eq - *entry);
        // The length check keeps "TEMP" from matching "TEMPDIR"; the first folded match in environ
        // wins.
        if (length == key.size() && strncasecmp(*entry, key.c_str(), length) == 0) return eq + 1;
    }
    return {};
}

}  // namespace korvelin
