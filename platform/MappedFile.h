#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace korvelin {

// An ordinary file mapped read-only into memory, for a reader that goes
// through it front to back without holding it: the pages it has passed are
// handed back (release()), and come back from the file if read again.
//
// A file cut short while mapped would end the process at the first read past
// its new end. Such a read finds zeros instead, and changed() tells.
class MappedFile {
public:
    // Maps the ordinary file at `path` (not empty). Failures read as
    // Files::readAll's do.
    static Result<MappedFile> open(const std::string& path);
    // Maps the ordinary file open for reading as `fd`, which it takes over
    // (closed on failure too); `name` is what messages call it.
    static Result<MappedFile> open(int fd, const std::string& name);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {data_, size_}; }
    // Hands back the whole pages from `begin` to `end`.
    void release(std::size_t begin, std::size_t end);
    // Whether the file was written to, or cut short, since it was mapped:
    // what was read of it may then mix old and new bytes.
    bool changed() const;

private:
    MappedFile() = default;
    void close();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int fd_ = -1;
    int slot_ = -1;  // in the list of mappings a cut-short file is looked up in
    std::int64_t mtimeSeconds_ = 0;
    std::int64_t mtimeNanoseconds_ = 0;
};

}  // namespace korvelin
