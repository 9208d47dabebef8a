#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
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

// Writes all of `text`, retrying on interruption and short writes. A
// descriptor we did not open may be non-blocking (a pipe set so by the
// program at its other end): then it waits until the pipe takes more.
bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class InPlace {
    Stream,     // a device or FIFO: written as it comes
    Append,     // a file another program holds open: what it wrote stays
    Overwrite,  // an ordinary file: its bytes overwritten, then cut to length
};

Status writeInto(const std::string& path, std::string_view text, InPlace how = InPlace::Stream) {
    // Non-blocking only while opening: a FIFO without a reader is refused
    // (ENXIO) instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                            (how == InPlace::Append ? O_APPEND : 0));
    if (fd < 0) return Error{Files::describe(errno, path)};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool written = writeAll(fd, text);
    // Cut only after writing: the old blocks are reused first, so a disk
    // that is nearly full still takes a text no longer than the old one.
    if (written && how == InPlace::Overwrite) {
        written = ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
    }
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return Error{Files::describe(writeError, path)};
    if (!closed) return Error{Files::describe(errno, path)};
    return {};
}

// Where a path's chain of symlinks leads when one of its links is an open
// descriptor (/dev/stdout, /dev/fd/3, /proc/<pid>/fd/N): such a link names
// an open file, not a name. The file behind it may be a log the shell opened
// for appending ("-o /dev/stdout >> log"), so renaming a new file over the
// name it shows would lose what was there.
struct DescriptorLink {
    std::string link;     // the link inside /proc
    int ownFd = -1;       // the descriptor number when it is one of ours
    bool closed = false;  // the chain ends at a descriptor that is not open
};

std::optional<DescriptorLink> descriptorLink(const std::string& path) {
    struct stat proc {};
    if (::stat("/proc/self", &proc) != 0) return std::nullopt;
    std::string hop = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(hop.c_str(), &st) != 0) {
            // "/dev/stdout" with standard output closed: a replace would put
            // a file in place of the system's link.
            struct stat folder {};
            if (::stat(folderOf(hop).c_str(), &folder) == 0 && folder.st_dev == proc.st_dev) {
                return DescriptorLink{hop, -1, true};
            }
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return std::nullopt;
        if (st.st_dev == proc.st_dev) {
            DescriptorLink found{hop, -1, false};
            char* folder = ::realpath(folderOf(hop).c_str(), nullptr);
            if (folder != nullptr) {
                const std::string own = "/proc/" + std::to_string(::getpid());
                const std::string_view real(folder);
                const bool ours = real == own + "/fd" ||
                                  (real.starts_with(own + "/task/") && real.ends_with("/fd"));
                const std::string_view number = baseName(hop);
                int fd = -1;
                const auto [end, error] =
                    std::from_chars(number.data(), number.data() + number.size(), fd);
                if (ours && error == std::errc{} && end == number.data() + number.size()) {
                    found.ownFd = fd;
                }
                std::free(folder);
            }
            return found;
        }
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = ::readlink(hop.c_str(), target.data(), target.size() - 1);
        if (n <= 0) return std::nullopt;
        std::string next(target.data(), static_cast<std::size_t>(n));
        hop = next.front() == '/' ? next : folderOf(hop) + "/" + next;
    }
    return std::nullopt;
}

Status writeToDescriptor(int fd, std::string_view text, const std::string& path) {
    if (!writeAll(fd, text)) return Error{Files::describe(errno, path)};
    return {};
}

// A short hidden name that is not yet in the folder: it fits wherever the
// final name fits, however long that is.
std::string temporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    static const std::uint64_t seed =
        std::random_device{}() ^ static_cast<std::uint64_t>(::getpid());
    std::uint64_t bits =
        seed * 0x9E3779B97F4A7C15ULL + counter.fetch_add(1) * 0xBF58476D1CE4E5B9ULL;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".k";
    for (int i = 0; i < 10; ++i, bits /= 36) name += kLetters[bits % 36];
    return name;
}

// A new file in `dir`: unnamed where the file system allows it, so that an
// interrupted write (Ctrl-C, SIGTERM, a crash) leaves nothing behind;
// otherwise under a fresh hidden name, returned in `name`.
int createTemporary(int dir, std::string& name) {
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
    }
    for (int tries = 0; tries < 100; ++tries) {
        name = temporaryName();
        const int fd = ::openat(dir, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the unnamed file `fd` the hidden name `name` in `dir`.
bool nameTemporary(int fd, int dir, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 100; ++tries) {
        name = temporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    // The name is someone else's file, or none: nothing of ours to remove.
    const int error = errno;
    name.clear();
    errno = error;
    return false;
}

// Fills a new file beside `real` through `fill`, flushes it to disk and
// renames it over `real`; on any failure the temporary file is removed and
// the old file stays as it was. The file has a name only from just before
// the rename, where the system allows, and names are taken relative to the
// folder, so a target name or path at the system's limits still works.
Status replaceFile(const std::string& real, const std::string& path,
                   const std::function<Status(int fd, const std::string& temporary)>& fill,
                   bool targetExists, const struct stat& target) {
    const std::string folder = folderOf(real);
    const std::string base(baseName(real));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Error{Files::describe(errno, path)};
    std::string temp;
    const int fd = createTemporary(dir, temp);
    if (fd < 0) {
        const int error = errno;
        ::close(dir);
        return Error{Files::describe(error, path)};
    }
    const bool unnamed = temp.empty();

    auto fail = [&](int error, bool open) -> Status {
        if (open) ::close(fd);
        if (!temp.empty()) ::unlinkat(dir, temp.c_str(), 0);
        ::close(dir);
        return Error{Files::describe(error, path)};
    };
    const std::string fillPath =
        unnamed ? "/proc/self/fd/" + std::to_string(fd) : folder + "/" + temp;
    if (Status filled = fill(fd, fillPath); !filled) {
        ::close(fd);
        if (!temp.empty()) ::unlinkat(dir, temp.c_str(), 0);
        ::close(dir);
        return filled;
    }
    // The flush covers the file, whichever descriptor its content came through.
    if (::fsync(fd) != 0) return fail(errno, true);
    mode_t mode = 0;
    if (targetExists) {
        mode = target.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno, true);
    if (unnamed && !nameTemporary(fd, dir, temp)) return fail(errno, true);
    if (::close(fd) != 0) return fail(errno, false);
    if (::renameat(dir, temp.c_str(), dir, base.c_str()) != 0) return fail(errno, false);
    ::close(dir);
    return {};
}

// Writes `text` into a target that must not be renamed over (see
// replaceTarget).
Status writeInPlace(const std::string& path, std::string_view text) {
    struct stat target {};
    const bool targetExists = ::stat(path.c_str(), &target) == 0;
    if (const auto link = descriptorLink(path)) {
        // Our own descriptor is written as it stands, at its offset and in
        // its append mode; opening the link anew would start at offset 0.
        if (link->closed) return Error{Files::describe(EBADF, path)};
        if (link->ownFd >= 0) return writeToDescriptor(link->ownFd, text, path);
        return writeInto(
            link->link, text,
            targetExists && S_ISREG(target.st_mode) ? InPlace::Append : InPlace::Stream);
    }
    if (targetExists && !S_ISREG(target.st_mode)) return writeInto(path, text);
    return writeInto(path, text, InPlace::Overwrite);
}

// What both forms of replaceAtomically share: the checks of the target and
// the symlink it may be. `inPlace` writes a target that must not be renamed
// over.
Status replaceTarget(const std::string& path,
                     const std::function<Status(int fd, const std::string& temporary)>& fill,
                     const std::function<Status()>& inPlace) {
    struct stat target {};
    const bool targetExists = ::stat(path.c_str(), &target) == 0;
    if (targetExists && S_ISDIR(target.st_mode)) return Error{Files::describe(EISDIR, path)};
    if (path.empty() || path.back() == '/') return Error{Files::describe(EISDIR, path)};
    // A file nobody may write is kept, as editors keep it, even for root,
    // who could rename a new one over it.
    if (targetExists && S_ISREG(target.st_mode)) {
        if ((target.st_mode & 0222) == 0) return Error{"The file is read-only: " + path};
        if (::access(path.c_str(), W_OK) != 0) return Error{Files::describe(errno, path)};
    }
    // An open descriptor's link, a device or FIFO ("/dev/null", a pipe to
    // another program) and a file with other hard links are written into:
    // renaming a new file over the name would lose what the other names see.
    if (descriptorLink(path) ||
        (targetExists && (!S_ISREG(target.st_mode) || target.st_nlink > 1))) {
        return inPlace();
    }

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

std::uint64_t Files::size(const std::string& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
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
        [&] { return writeInPlace(path, text); });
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
                    content ? writeInPlace(path, content.value()) : Status(Error{content.error()});
            }
            ::unlink(temporary.c_str());
            return status;
        });
}

Status Files::replaceStreamed(const std::string& path,
                              const std::function<Status(const PieceWriter& write)>& produce) {
    return replaceAtomically(path, [&](const std::string& temporary) -> Status {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return Error{describe(errno, path)};
        int error = 0;
        const Status made = produce([&](std::string_view piece) {
            if (error == 0 && writeAll(fd, piece)) return true;
            if (error == 0) error = errno;
            return false;
        });
        if (::close(fd) != 0 && error == 0) error = errno;
        if (!made) return made;
        if (error != 0) return Error{describe(error, path)};
        return {};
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
    // A file written to while it was read gives a mix of old and new bytes:
    // part of a table that looks whole. It is refused rather than read.
    struct stat after {};
    const bool changed = ::fstat(fd, &after) != 0 || after.st_size != st.st_size ||
                         after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
                         after.st_mtim.tv_nsec != st.st_mtim.tv_nsec;
    ::close(fd);
    if (changed) return Error{"The file changed while it was read: " + path};
    return content;
}

}  // namespace korvelin
