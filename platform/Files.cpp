#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/TempFolder.h"

namespace korvelin {
namespace {

std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isOrdinary(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all of `text`, retrying on interruption and short writes.
bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

Status writeInto(const std::string& path, std::string_view text) {
    // Non-blocking only while opening: a FIFO without a reader is refused
    // (ENXIO) instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Error{Files::describe(errno, path)};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const bool written = writeAll(fd, text);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return Error{Files::describe(writeError, path)};
    if (!closed) return Error{Files::describe(errno, path)};
    return {};
}

// Fills a new file beside `real` through `fill`, flushes it to disk and
// renames it over `real`; on any failure the temporary file is removed and
// the old file stays as it was.
Status replaceFile(const std::string& real, const std::string& path,
                   const std::function<Status(int fd, const std::string& temporary)>& fill,
                   bool targetExists, const struct stat& target) {
    std::string temp = folderOf(real) + "/." + std::string(baseName(real)) + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Error{Files::describe(errno, path)};
    temp.assign(name.data());

    auto fail = [&](int error) -> Status {
        ::close(fd);
        ::unlink(temp.c_str());
        return Error{Files::describe(error, path)};
    };
    if (Status filled = fill(fd, temp); !filled) {
        ::close(fd);
        ::unlink(temp.c_str());
        return filled;
    }
    // The flush covers the file, whichever descriptor its content came through.
    if (::fsync(fd) != 0) return fail(errno);
    mode_t mode = 0;
    if (targetExists) {
        mode = target.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Error{Files::describe(error, path)};
    }
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Error{Files::describe(error, path)};
    }
    return {};
}

// What both forms of replaceAtomically share: the checks of the target and
// the symlink it may be. `intoDevice` writes a device or FIFO target.
Status replaceTarget(const std::string& path,
                     const std::function<Status(int fd, const std::string& temporary)>& fill,
                     const std::function<Status()>& intoDevice) {
    struct stat target {};
    const bool targetExists = ::stat(path.c_str(), &target) == 0;
    if (targetExists && S_ISDIR(target.st_mode)) return Error{Files::describe(EISDIR, path)};
    if (path.empty() || path.back() == '/') return Error{Files::describe(EISDIR, path)};
    // A device or FIFO ("/dev/null", a pipe to another program) is written
    // into; renaming a file over it would put a plain file in its place.
    if (targetExists && !S_ISREG(target.st_mode)) return intoDevice();

    // A symlink to a file is followed, so the file is replaced and the link
    // stays a link.
    std::string real = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && targetExists) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
    }
    return replaceFile(real, path, fill, targetExists, target);
}

}  // namespace

std::string Files::describe(int error, const std::string& path) {
    return std::string(std::strerror(error)) + ": " + path;
}

bool Files::exists(const std::string& path) noexcept {
    if (path.empty() || path.back() == '/') return false;
    const auto name = baseName(path);
    if (name.empty() || name.front() == '.') return false;
    return isOrdinary(path);
}

std::string Files::find(const std::string& pattern) noexcept {
    try {
        const auto slash = pattern.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
        const std::string wildcard =
            slash == std::string::npos ? pattern : pattern.substr(slash + 1);
        if (wildcard.empty()) return {};
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return {};
        std::string best;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue;
            if (::fnmatch(wildcard.c_str(), name, FNM_PERIOD) != 0) continue;
            if (!best.empty() && std::strcmp(name, best.c_str()) >= 0) continue;
            if (isOrdinary(folder + name)) best = name;
        }
        ::closedir(dir);
        return best;
    } catch (...) {
        return {};
    }
}

void Files::remove(const std::string& path) noexcept {
    if (!path.empty()) (void)::unlink(path.c_str());
}

Status Files::writeText(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Error{describe(errno, path)};
    const bool written = writeAll(fd, text);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return Error{describe(writeError, path)};
    if (!closed) return Error{describe(errno, path)};
    return {};
}

Status Files::replaceAtomically(const std::string& path, std::string_view text) {
    return replaceTarget(
        path,
        [&](int fd, const std::string&) -> Status {
            if (!writeAll(fd, text)) return Error{describe(errno, path)};
            return {};
        },
        [&] { return writeInto(path, text); });
}

Status Files::replaceAtomically(const std::string& path,
                                const std::function<Status(const std::string&)>& fill) {
    return replaceTarget(
        path, [&](int, const std::string& temporary) { return fill(temporary); },
        [&]() -> Status {
            // A pipe or device cannot be filled by name (the writer may seek),
            // so the content is made in the private folder and copied in.
            auto folder = TempFolder::path();
            if (!folder) return Error{folder.error()};
            std::string temporary = folder.value() + "/replace.XXXXXX";
            const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
            if (fd < 0) return Error{describe(errno, temporary)};
            ::close(fd);
            Status status = fill(temporary);
            if (status) {
                auto content = readAll(temporary);
                status =
                    content ? writeInto(path, content.value()) : Status(Error{content.error()});
            }
            ::unlink(temporary.c_str());
            return status;
        });
}

Result<std::string> Files::readAll(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error{describe(errno, path)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Error{describe(error, path)};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{
            (S_ISDIR(st.st_mode) ? describe(EISDIR, path) : "Not an ordinary file: " + path)};
    }
    std::string content;
    content.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
    char buffer[1 << 16];
    while (content.size() < maxBytes) {
        // Whole buffers only: some system files refuse reads of odd sizes.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return Error{describe(error, path)};
        }
        if (n == 0) break;
        content.append(buffer, std::min(static_cast<std::size_t>(n), maxBytes - content.size()));
    }
    ::close(fd);
    return content;
}

}  // namespace korvelin
