/*
 * Holds a descriptor from TempFolder::unnamedFile, which append writes to while size_ counts the
 * bytes written. map() then passes the descriptor on to MappedFile::open, which owns it from then
 * on and closes it even when mapping fails.
 */
#include "platform/SpoolFile.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Files.h"
#include "platform/TempFolder.h"

namespace korvelin {
namespace {

const std::string kName = "the temporary file of a converted text";

}  // namespace

Result<SpoolFile> SpoolFile::create() {
    return create(kName);
}

Result<SpoolFile> SpoolFile::create(std::string name) {
    SpoolFile spool;
    spool.name_ = std::move(name);
    spool.fd_ = TempFolder::unnamedFile();
    if (spool.fd_ < 0) return Error{Files::describe(errno, spool.name_)};
    return spool;
}

SpoolFile::SpoolFile(SpoolFile&& other) noexcept {
    *this = std::move(other);
}

SpoolFile& SpoolFile::operator=(SpoolFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        name_ = std::move(other.name_);
    }
    return *this;
}

SpoolFile::~SpoolFile() {
    if (fd_ >= 0) ::close(fd_);
}

Status SpoolFile::append(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        // A write cut off by a signal before any byte went out is tried again.
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 for a nonempty buffer is reported as ENOSPC.
        if (n <= 0) return Error{Files::describe(n < 0 ? errno : ENOSPC, name_)};
        // Short writes loop until all of `text` is written.
        text.remove_prefix(static_cast<std::size_t>(n));
        size_ += static_cast<std::size_t>(n);
    }
    return {};
}

Result<MappedFile> SpoolFile::map() && {
    // Setting fd_ to -1 keeps this spool's destructor from closing the descriptor that the mapped
    // file now owns.
    return MappedFile::open(std::exchange(fd_, -1), name_);
}

}  // namespace korvelin
