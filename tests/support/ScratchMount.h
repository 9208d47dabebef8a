#pragma once
// Real write faults for tests: a tiny tmpfs that fills up, and a read-only
// one that even root cannot write to. The mounts live in a mount namespace
// of the test process's own, so none outlives the test, not even a crashed
// one; programs the test starts see them too. Where the system does not allow
// it (no CAP_SYS_ADMIN, a container without mount rights) `ok()` is false and
// `why()` says why, for a skip.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvelin::test {

class ScratchMount {
public:
    // Mounts a tmpfs of `bytes` on `folder` (made if missing).
    ScratchMount(const std::string& folder, std::size_t bytes) : folder_(folder) {
        if (!ownNamespace(why_)) return;
        ::mkdir(folder.c_str(), 0700);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("korvelin-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return folder_; }

    // From now on nothing can be written here, whoever asks.
    bool makeReadOnly() {
        if (::mount(nullptr, folder_.c_str(), nullptr,
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            why_ = std::string("cannot remount read-only: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Once per process: a mount namespace of its own whose mounts do not
    // propagate back to the system. The first mount does it; a program with
    // threads (a GUI test) calls it before it starts any.
    static bool ownNamespace(std::string& why) {
        static int state = 0;  // 0 not tried, 1 done, -1 failed
        static std::string reason;
        if (state == 0) {
            if (::unshare(CLONE_NEWNS) != 0) {
                reason = std::string("no mount namespace of our own: ") + std::strerror(errno);
                state = -1;
            } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                reason = std::string("cannot make the mounts private: ") + std::strerror(errno);
                state = -1;
            } else {
                state = 1;
            }
        }
        why = reason;
        return state == 1;
    }

private:
    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace korvelin::test
