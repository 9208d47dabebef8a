/*
 * Finds or creates a private per-user temporary folder and checks it before any path in it is
 * handed out. path() picks a base folder, makes "korvelin-<uid>" inside it and refuses it unless
 * it is a real folder owned by this user. file() and unnamedFile() both call path() again, so
 * every call repeats the checks.
 */
#include "platform/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Environment.h"
#include "platform/Files.h"

namespace korvelin {

Result<std::string> TempFolder::path() {
    std::string base = Environment::get("TEMP");
    if (base.empty()) base = Environment::get("TMPDIR");
    if (base.empty()) base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();

    struct stat st {};
    if (::stat(base.c_str(), &st) != 0) {
        return Error{"Temporary folder is not available (" + Files::describe(errno, base) + ")"};
    }
    if (!S_ISDIR(st.st_mode)) {
        return Error{"Temporary folder is not a folder: " + base};
    }

    const std::string folder = base + "/korvelin-" + std::to_string(::getuid());
    // An existing folder is allowed here because the checks below still judge it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Error{Files::describe(errno, folder)};
    }
    // lstat rather than stat, so a planted symlink is seen as itself and not followed.
    if (::lstat(folder.c_str(), &st) != 0) return Error{Files::describe(errno, folder)};
    if (S_ISLNK(st.st_mode))
        return Error{"Refusing a temporary folder that is a symlink: " + folder};
    if (!S_ISDIR(st.st_mode))
        return Error{"Refusing a temporary folder that is not a folder: " + folder};
    if (st.st_uid != ::getuid()) {
        return Error{"Refusing a temporary folder owned by another user: " + folder};
    }
    // Only group or other bits trigger the chmod: 0755 & 0077 is 055, so it becomes 0700, while
    // 0700 is left alone.
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return Error{Files::describe(errno, folder)};
    }
    return folder;
}

Result<std::string> TempFolder::file(const std::string& name) {
    auto folder = path();
    if (!folder) return Error{folder.error()};
    return folder.value() + "/" + name;
}

int TempFolder::unnamedFile() {
    const auto folder = path();
    if (!folder) {
        // An int return cannot carry path()'s message, so the caller sees only ENOENT.
        errno = ENOENT;
        return -1;
    }
    // O_TMPFILE takes the folder's path and makes a file with no name in it.
    return ::open(folder.value().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

}  // namespace korvelin
