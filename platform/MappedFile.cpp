/*
 * Maps an ordinary file read-only and records its address range in one of sixteen shared slots, so
 * that a SIGBUS handler, installed once, can recognise faults inside it. On such a fault the
 * handler puts a zero page over the faulting page, marks the slot cut, and returns so the read
 * goes on. changed() reports that mark and also compares fstat's size and modification time with
 * those recorded at open. close() unmaps before it frees the slot, and release() drops passed
 * pages, which later reads fetch from the file again.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/Files.h"

namespace korvelin {
namespace {

// The mappings in use, for the SIGBUS handler: a read past the end of a file
// cut short since it was mapped raises SIGBUS. Only atomics: the handler may
// run on any thread at any moment.
struct Mapping {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr int kMappings = 16;
Mapping mappings[kMappings];
struct sigaction previousAction {};

// Runs on whichever thread touched the page, so it reads the slots only through their atomics.
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Mapping& m : mappings) {
        if (address >= m.begin.load() && address < m.end.load()) {
            // Zeros where the file's bytes are gone, and the reader goes on
            // to a failure of its own.
            const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            // Rounds down to the page start: with 4096-byte pages, 0x7f001234 becomes 0x7f001000.
            void* at = reinterpret_cast<void*>(address & ~(page - 1));
            m.cut.store(true);
            // MAP_FIXED swaps the page in place. If this fails, the loop goes on and the signal
            // falls through to the previous action.
            if (::mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED)
                return;
        }
    }
    // Not ours: as it would have gone without this handler.
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void watchBusErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // SA_NODEFER lets a second SIGBUS from another page be delivered while the handler is
        // still running.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

// Only a slot whose begin is still 0 can be claimed, and compare_exchange makes that check and the
// claim one step, so two opens never share a slot. It returns -1 when all sixteen slots are taken.
int claimSlot(const char* data, std::size_t size) {
    for (int i = 0; i < kMappings; ++i) {
        std::uintptr_t free = 0;
        if (mappings[i].begin.compare_exchange_strong(free,
                                                      reinterpret_cast<std::uintptr_t>(data))) {
            // Clears the mark a previous holder of this slot may have left.
            mappings[i].cut.store(false);
            mappings[i].end.store(reinterpret_cast<std::uintptr_t>(data) + size);
            return i;
        }
    }
    return -1;
}

}  // namespace

Result<MappedFile> MappedFile::open(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG check then turns away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error{Files::describe(errno, path)};
    return open(fd, path);
}

Result<MappedFile> MappedFile::open(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Error{Files::describe(error, name)};
    }
    // Turns away directories, devices, pipes and empty files; an empty file could not be mapped
    // with a length of zero.
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return Error{S_ISDIR(st.st_mode) ? Files::describe(EISDIR, name)
                                         : "Not an ordinary file: " + name};
    }
    // Installed before mapping, so a cut is caught from the first read on.
    watchBusErrors();
    const auto size = static_cast<std::size_t>(st.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
        const int error = errno;
        ::close(fd);
        return Error{Files::describe(error, name)};
    }
    ::madvise(data, size, MADV_SEQUENTIAL);
    MappedFile file;
    file.data_ = static_cast<const char*>(data);
    file.size_ = size;
    file.fd_ = fd;
    file.mtimeSeconds_ = st.st_mtim.tv_sec;
    file.mtimeNanoseconds_ = st.st_mtim.tv_nsec;
    file.slot_ = claimSlot(file.data_, size);
    // When no slot is free, the destructor of `file` unmaps it and closes `fd`.
    if (file.slot_ < 0) return Error{"Too many files open at once to read " + name};
    return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept {
    *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fd_ = std::exchange(other.fd_, -1);
        slot_ = std::exchange(other.slot_, -1);
        mtimeSeconds_ = other.mtimeSeconds_;
        mtimeNanoseconds_ = other.mtimeNanoseconds_;
    }
    return *this;
}

MappedFile::~MappedFile() {
    close();
}

void MappedFile::close() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    if (slot_ >= 0) {
        // Zeroing end first stops the handler from matching this slot; zeroing begin last is what
        // lets claimSlot hand the slot out again.
        mappings[slot_].end.store(0);
        mappings[slot_].begin.store(0);
    }
    if (fd_ >= 0) ::close(fd_);
    data_ = nullptr;
    slot_ = fd_ = -1;
}

// Both bounds are rounded down to page boundaries. With 4096-byte pages, begin 5000 and end 13000
// release bytes 4096 to 12288.
void MappedFile::release(std::size_t begin, std::size_t end) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    begin &= ~(page - 1);
    end = std::min(end, size_) & ~(page - 1);
    if (end > begin) ::madvise(const_cast<char*>(data_) + begin, end - begin, MADV_DONTNEED);
}

bool MappedFile::changed() const {
    if (slot_ >= 0 && mappings[slot_].cut.load()) return true;
    struct stat st {};
    return ::fstat(fd_, &st) != 0 || static_cast<std::size_t>(st.st_size) != size_ ||
           st.st_mtim.tv_sec != mtimeSeconds_ || st.st_mtim.tv_nsec != mtimeNanoseconds_;
}

}  // namespace korvelin
