/*
 * Implements the file and environment helpers for tests. TempDir makes a private folder with
 * mkdtemp and, on destruction, makes every folder inside it writable before removing the whole
 * tree. write and readFile pass bytes through unchanged in binary mode. ScopedEnv remembers
 * whether a variable existed and what it held, so its destructor can put back either state.
 */
#include "support/TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace korvelin::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR is treated as unset. mkdtemp replaces the six X's with a unique name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvelin-test-XXXXXX";
    // mkdtemp rewrites its argument in place, so it needs a writable buffer that ends in a null
    // byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // Errors are swallowed so that the destructor never throws; entries that cannot be read are
    // skipped.
    std::error_code ignored;
    // Folders a test made read-only must be writable again before removal.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symbolic links are not followed, so a link to a folder outside the tree never has its
        // target's mode changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view content) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The state is checked after writing, so a failed open or a short write throws instead of
    // leaving a partial file.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string readFile(const std::string& path) {
    // The stream is never checked, so a missing or unreadable file yields an empty string without
    // any error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Sorting makes the result independent of the order in which the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    const char* old = std::getenv(name_.c_str());
    // This records whether the variable existed, so that "unset" and "set to empty" are restored
    // differently.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    // A null value unsets the variable for the object's lifetime.
    if (value) {
        ::setenv(name_.c_str(), value, 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    // A variable that was absent before is unset again, not left set to an empty string.
    if (hadOld_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace korvelin::test
