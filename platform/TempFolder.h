#pragma once
#include <string>

#include "base/Result.h"

namespace korvelin {

// The program's private temporary folder: "korvelin-<uid>" with mode 0700,
// created under TEMP (or any case of it) when set, otherwise TMPDIR,
// otherwise /tmp. A fixed file name in a shared folder would let another user
// block our files or redirect our writes through a planted symlink, so a
// folder that is a symlink, is not a folder, or belongs to someone else is
// refused, and one of ours with looser permissions is tightened.
class TempFolder {
public:
    // The folder's path, created when missing.
    static Result<std::string> path();
    // A path for `name` inside the folder.
    static Result<std::string> file(const std::string& name);
    // A file without a name in the folder, open for reading and writing and
    // gone once closed, whatever ends the program; -1 (errno set) when
    // there is none to be had.
    static int unnamedFile();
};

}  // namespace korvelin
