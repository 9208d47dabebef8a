#pragma once
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvelin {

// The memory of one parse tree. The parser's blocks come from 64 KiB pages
// carved into fixed size classes, with a free list per class, so the many
// small nodes cost no per-block header and freed scratch blocks are reused.
// Dropping the arena frees the whole tree at once instead of node by node.
//
// The arena also guards the parse: past `budget` bytes, or when cancel() is
// called from another thread, the next allocation abandons the parse by
// jumping back to the point armed with arm(); the tree is then simply dropped
// with the arena.
class GumboArena {
public:
    explicit GumboArena(std::size_t budget);
    ~GumboArena();
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;

    static void* allocate(void* arena, std::size_t size);
    static void deallocate(void* arena, void* block);

    // Where an abandoned parse lands; the caller runs setjmp on it.
    std::jmp_buf& landing() { return landing_; }
    void arm() { armed_ = true; }
    void disarm() { armed_ = false; }

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    bool overBudget() const { return overBudget_; }

    // Frees every block at once; the arena starts over empty.
    void releaseAll();

    // Bytes taken from the system (pages and large blocks).
    std::size_t reserved() const { return reserved_; }
    // Bytes in blocks the parser holds now.
    std::size_t live() const { return live_; }

private:
    static constexpr std::size_t kPage = 64 * 1024;
    static constexpr std::size_t kHeader = 32;
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kMaxSmall = 1024;
    static constexpr std::size_t kClasses = kMaxSmall / kGrain;

    struct Large {
        Large* prev;
        Large* next;
    };

    void* allocateSmall(std::size_t sizeClass);
    void* allocateLarge(std::size_t size);
    void* takeFromSystem(std::size_t bytes);
    [[noreturn]] void abandon();

    std::vector<void*> pages_;
    void* freeLists_[kClasses] = {};
    char* cursor_[kClasses] = {};
    char* limit_[kClasses] = {};
    Large* large_ = nullptr;
    std::size_t budget_;
    std::size_t reserved_ = 0;
    std::size_t live_ = 0;
    std::uint32_t calls_ = 0;
    bool armed_ = false;
    bool overBudget_ = false;
    std::atomic<bool> cancelled_{false};
    std::jmp_buf landing_{};
};

}  // namespace korvelin
