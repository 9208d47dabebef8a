/*
 * Collects a result in an unnamed temporary file, switching to memory once a write to the file
 * falls short. copyToStandardOutput() rewinds the file and copies it out.
 */
#include "cli/HeldOutput.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Files.h"
#include "platform/TempFolder.h"

namespace korvelin::cli {

// If fdopen fails the descriptor is closed here, and file_ stays null whenever either step fails.
HeldOutput::HeldOutput() {
    const int fd = TempFolder::unnamedFile();
    file_ = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (!file_ && fd >= 0) ::close(fd);
}

HeldOutput::~HeldOutput() {
    if (file_) std::fclose(file_);
}

// While memory_ is empty, each piece goes to the file and written_ counts what it took. After the
// first short write, memory_ is no longer empty, so every later piece is appended to memory.
bool HeldOutput::add(std::string_view piece) {
    if (memory_.empty() && std::fwrite(piece.data(), 1, piece.size(), file_) == piece.size()) {
        written_ += piece.size();
        return true;
    }
    if (memory_.empty()) {
        // What the file took so far comes back into memory first.
        memory_.resize(written_);
        if (::pread(::fileno(file_), memory_.data(), written_, 0) !=
            static_cast<ssize_t>(written_)) {
            return false;
        }
    }
    memory_ += piece;
    return true;
}

Status HeldOutput::copyToStandardOutput() {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
        return Error{Files::describe(errno, "the result's temporary file")};
    // The copy goes in 64 KiB chunks until fread returns zero, and ferror tells a read error from
    // the end of the file.
    std::vector<char> buffer(1 << 16);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0;) {
        if (std::fwrite(buffer.data(), 1, n, stdout) != n)
            return Error{Files::describe(errno, "standard output")};
    }
    if (std::ferror(file_)) return Error{Files::describe(errno, "the result's temporary file")};
    if (std::fflush(stdout) != 0) return Error{Files::describe(errno, "standard output")};
    return {};
}

}  // namespace korvelin::cli
