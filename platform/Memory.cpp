#include "platform/Memory.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace korvelin {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number at the start of `text` (after blanks); false when there is none.
bool leadingNumber(std::string_view text, std::uint64_t& value) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    return std::from_chars(first, last, value).ec == std::errc{};
}

// The control group of this process in the hierarchy whose line in
// /proc/self/cgroup starts with `prefix` ("0::" unified, or the "memory:"
// controller of the older one); "" when there is none.
std::string ownGroup(std::string_view prefix) {
    std::istringstream lines(slurp("/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
        if (const std::size_t at = line.find(prefix);
            at != std::string::npos && (at == 0 || line[at - 1] == ':')) {
            std::string group = line.substr(at + prefix.size());
            if (group.empty() || group.back() != '/') group += '/';
            return group;
        }
    }
    return {};
}

// The limit and the use of the first of `folders` that has both files.
std::pair<std::string, std::string> groupFigures(const std::string (&folders)[2],
                                                 const char* limitFile, const char* useFile) {
    for (const std::string& folder : folders) {
        std::string limit = slurp(folder + limitFile);
        if (!limit.empty()) return {std::move(limit), slurp(folder + useFile)};
    }
    return {};
}

}  // namespace

std::uint64_t Memory::availableFrom(std::string_view meminfo, std::string_view groupMax,
                                    std::string_view groupCurrent) noexcept {
    std::uint64_t available = 0;
    constexpr std::string_view kField = "MemAvailable:";
    if (const std::size_t at = meminfo.find(kField); at != std::string_view::npos) {
        std::uint64_t kib = 0;
        if (leadingNumber(meminfo.substr(at + kField.size()), kib)) available = kib * 1024;
    }
    // "max" means no limit of the group's own.
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
    if (leadingNumber(groupMax, limit) && leadingNumber(groupCurrent, used)) {
        const std::uint64_t left = limit > used ? limit - used : 0;
        available = available == 0 ? left : std::min(available, left);
    }
    return available;
}

std::uint64_t Memory::available() noexcept {
    try {
        const std::string meminfo = slurp("/proc/meminfo");
        // A container may see its group as the root of the hierarchy, so the
        // root's files are asked when the named group's are not there.
        if (const std::string unified = ownGroup("0::"); !unified.empty()) {
            const std::string folders[2] = {"/sys/fs/cgroup" + unified, "/sys/fs/cgroup/"};
            const auto [limit, use] = groupFigures(folders, "memory.max", "memory.current");
            if (!limit.empty()) return availableFrom(meminfo, limit, use);
        }
        if (const std::string older = ownGroup("memory:"); !older.empty()) {
            const std::string folders[2] = {"/sys/fs/cgroup/memory" + older,
                                            "/sys/fs/cgroup/memory/"};
            const auto [limit, use] =
                groupFigures(folders, "memory.limit_in_bytes", "memory.usage_in_bytes");
            return availableFrom(meminfo, limit, use);
        }
        return availableFrom(meminfo, {}, {});
    } catch (...) {
        return 0;
    }
}

void Memory::handBackLargeBlocks() noexcept {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace korvelin
