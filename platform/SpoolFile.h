#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "platform/MappedFile.h"

namespace korvelin {

// Text made while a file is read, such as its conversion to UTF-8, written
// out as it is made to a temporary file no folder names, then mapped: the
// reader goes through it as through the file itself, handing back the pages
// it has passed, rather than holding all of it in memory. The file is gone
// once the last of it is closed, whatever ends the program.
class SpoolFile {
public:
    static Result<SpoolFile> create();
    // The same, with `name` for what failure messages call the file.
    static Result<SpoolFile> create(std::string name);

    SpoolFile(SpoolFile&& other) noexcept;
    SpoolFile& operator=(SpoolFile&& other) noexcept;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    ~SpoolFile();

    // Fails when the disk is full, for one.
    Status append(std::string_view text);
    std::size_t size() const { return size_; }
    // What was written, mapped read-only; the spool is spent.
    Result<MappedFile> map() &&;

private:
    SpoolFile() = default;

    int fd_ = -1;
    std::size_t size_ = 0;
    std::string name_;
};

}  // namespace korvelin
