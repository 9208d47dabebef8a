#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace korvelin {

// File services. Paths are plain POSIX paths. Texts are UTF-8 byte strings,
// which is the system code page here, so nothing is converted on the way.
class Files {
public:
    // True for an ordinary file only. Hidden files (a name starting with "."),
    // folders, FIFOs, devices, an empty path and a path ending in "/" all count
    // as missing. Never opens the file, so it never blocks, and never fails.
    static bool exists(const std::string& path) noexcept;
    // The size in bytes of the file at `path`; 0 when it cannot be told.
    static std::uint64_t size(const std::string& path) noexcept;

    // The name (without folder) of the first ordinary, non-hidden file in the
    // folder part of `pattern` whose name matches the wildcard last part, in
    // byte order of the names; "" when none does or the folder is missing.
    static std::string find(const std::string& pattern) noexcept;

    // Deletes the file; every failure is ignored.
    static void remove(const std::string& path) noexcept;

    // Replaces the file's content with `text` exactly: no BOM, no line end
    // added. The file is closed on every path. Failures read like
    // "Permission denied: /path".
    static Status writeText(const std::string& path, std::string_view text);

    // Writes `text` to a new file in the target's folder, flushes it to disk
    // and renames it over `path`, so a failure never leaves the old file
    // damaged or a half-written new one behind. An existing file keeps its
    // permission bits; a symlink is followed and stays. Written in place
    // instead, with the whole text at once: a device or FIFO (/dev/null, a
    // pipe), a file reached through an open descriptor (/dev/stdout,
    // /dev/fd/N: at that descriptor's offset, so "-o /dev/stdout >> log"
    // appends), and a file with other hard links (which keep seeing it).
    static Status replaceAtomically(const std::string& path, std::string_view text);
    // The same for content that a library writes to a file it opens by name:
    // `fill` writes it to the temporary path it is given (in the target's
    // folder, so the rename stays on one file system). A failed fill leaves
    // the old file as it was, and its error is returned as is.
    static Status replaceAtomically(
        const std::string& path, const std::function<Status(const std::string& temporary)>& fill);

    // The same for content made in pieces: `produce` hands each piece to the
    // writer it is given, which returns false once a piece could not be
    // written. The file is written as the content is made, and replaced only
    // once all of it is; a failed write, or a failure `produce` returns,
    // leaves the old file as it was.
    using PieceWriter = std::function<bool(std::string_view piece)>;
    static Status replaceStreamed(const std::string& path,
                                  const std::function<Status(const PieceWriter& write)>& produce);

    // The whole content of an ordinary file. FIFOs, devices and folders are
    // refused rather than read, so a stray FIFO cannot block the caller.
    // At most `maxBytes` are read: some files (/proc/self/pagemap, a log that
    // keeps growing) say nothing of their size and never end, so a caller with
    // a limit passes one more than it and compares the size it gets.
    static Result<std::string> readAll(const std::string& path,
                                       std::size_t maxBytes = static_cast<std::size_t>(-1));

    // "strerror(errno): path", the form every failure message here takes.
    static std::string describe(int error, const std::string& path);
};

}  // namespace korvelin
