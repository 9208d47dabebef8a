/*
 * Answers the executable's folder, read once from the /proc/self/exe link and cached, unless
 * setFolder stored an override. A mutex guards the override, so tests can switch it while other
 * threads ask.
 */
#include "platform/Application.h"

#include <unistd.h>

#include <climits>
#include <mutex>
#include <optional>

namespace korvelin {
namespace {
std::mutex mutex;
std::optional<std::string> override;

std::string executableFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // A failed or empty read falls back to ".", the current folder.
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "";  // the root folder: "" + "/name" still addresses it
    return path.substr(0, slash);
}
}  // namespace

std::string Application::folder() {
    std::lock_guard lock(mutex);
    if (override) return *override;
    static const std::string folder = executableFolder();
    return folder;
}

void Application::setFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::lock_guard lock(mutex);
    override = std::move(folder);
}

void Application::resetFolder() {
    std::lock_guard lock(mutex);
    override.reset();
}

}  // namespace korvelin
