/*
 * Redirects standard error to an anonymous memory file until finish restores it. finish then
 * splits the captured text into lines carrying the caller's prefix, which it returns, and the
 * rest, which it writes back. A process-wide flag lets only one capture redirect at a time. The
 * destructor finishes with an empty prefix, so nothing captured is lost.
 */
#include "platform/ErrorOutputCapture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace korvelin {
namespace {

std::atomic<bool> active{false};

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ErrorOutputCapture::ErrorOutputCapture() {
    // A capture started while another is active keeps both descriptors at -1, so its finish
    // returns "" at once.
    if (active.exchange(true)) return;
    // Flushing first keeps text already buffered from landing in the capture.
    std::fflush(stderr);
    captured_ = ::memfd_create("korvelin-stderr", MFD_CLOEXEC);
    if (captured_ >= 0) saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // On any failed step, standard error stays as it was and the flag is cleared.
    if (captured_ < 0 || saved_ < 0 || ::dup2(captured_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        if (captured_ >= 0) ::close(captured_);
        saved_ = captured_ = -1;
        active = false;
    }
}

ErrorOutputCapture::~ErrorOutputCapture() {
    finish({});
}

std::string ErrorOutputCapture::finish(const std::string& prefix) {
    if (captured_ < 0) return {};
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // Reads from offset 0, because the offset shared with standard error stands at the end
        // after the writes.
        const ssize_t n = ::pread(captured_, buffer, sizeof buffer, at);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    ::close(captured_);
    saved_ = captured_ = -1;
    active = false;

    std::string matching;
    std::string others;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        // An empty prefix matches nothing, so every line goes back to standard error.
        if (!prefix.empty() && line.compare(0, prefix.size(), prefix) == 0) {
            if (!matching.empty()) matching += '\n';
            matching += line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
        } else {
            others += line;
        }
        start = end;
    }
    writeAll(STDERR_FILENO, others);
    return matching;
}

}  // namespace korvelin
