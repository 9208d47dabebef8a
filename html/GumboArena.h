#pragma once
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "html/TreePacer.h"

namespace korvelin {

// The memory of one parse tree. The parser's blocks come from 64 KiB pages
// carved into fixed size classes, with a free list per class, so the many
// small nodes cost no per-block header and freed scratch blocks are reused.
// The pages are cut from 2 MiB slabs mapped straight from the system, so a
// tree of a few hundred megabytes takes a few hundred system calls and no
// alignment waste (a 64 KiB-aligned page from the C allocator costs a
// mapping of its own and touches more than it holds). Huge pages were tried
// and cost more time zeroing than they saved. Dropping the arena frees the
// whole tree at once instead of node by node.
//
// The arena also guards the parse: past `budget` bytes, or when cancel() is
// called from another thread, the next allocation abandons the parse by
// jumping back to the point armed with arm(); the tree is then simply dropped
// with the arena.
//
// Two arenas that share a TreePacer are paced against each other: the
// second one's parse waits, when it has grown far enough, for the first
// tree to be dropped (see TreePacer).
class GumboArena {
public:
    explicit GumboArena(std::size_t budget);
    // Changes the budget before a parse starts.
    void setBudget(std::size_t budget) { budget_ = budget; }
    std::size_t budget() const { return budget_; }
    ~GumboArena();
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;

    static void* allocate(void* arena, std::size_t size);
    static void deallocate(void* arena, void* block);

    // Where an abandoned parse lands; the caller runs setjmp on it.
    std::jmp_buf& landing() { return landing_; }
    void arm() { armed_ = true; }
    void disarm() { armed_ = false; }

    // Joins `pacer` as its leader (the first arena to join) or follower.
    void pace(std::shared_ptr<TreePacer> pacer);

    // Abandons the parse at its next allocation, or wakes it where it waits.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // The flag cancel() sets, for work on the same document outside the parser.
    const std::atomic<bool>& cancelFlag() const { return cancelled_; }
    bool overBudget() const { return overBudget_; }

    // Frees every block at once; the arena starts over empty.
    void releaseAll();

    // Bytes taken from the system (slabs and large blocks).
    std::size_t reserved() const { return reserved_; }
    // Bytes in blocks the parser holds now.
    std::size_t live() const { return live_; }

private:
    static constexpr std::size_t kPage = 64 * 1024;
    static constexpr std::size_t kSlab = 2 * 1024 * 1024;
    static constexpr std::size_t kHeader = 32;
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kMaxSmall = 1024;
    // Class 0 holds blocks of 8 bytes (the parser's many one-pointer vectors
    // and short texts), class c ≥ 1 blocks of c × 16 bytes.
    static constexpr std::size_t kClasses = kMaxSmall / kGrain + 1;
    static std::size_t classOf(std::size_t size) {
        return size <= 8 ? 0 : (size + kGrain - 1) / kGrain;
    }
    static std::size_t blockSize(std::size_t sizeClass) {
        return sizeClass == 0 ? 8 : sizeClass * kGrain;
    }

    struct Large {
        Large* prev;
        Large* next;
    };

    void* allocateSmall(std::size_t sizeClass);
    void* allocateLarge(std::size_t size);
    void* takeFromSystem(std::size_t bytes);
    void* takePage();
    // Before and after taking `bytes` more from the system.
    void beforeGrowing(std::size_t bytes);
    void afterGrowing();
    [[noreturn]] void abandon();

    void* slabs_ = nullptr;  // the newest slab; each links to the one before
    char* slabCursor_ = nullptr;
    char* slabLimit_ = nullptr;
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
    std::shared_ptr<TreePacer> pacer_;
    TreePacer::Role role_ = TreePacer::Role::None;
    std::jmp_buf landing_{};
};

}  // namespace korvelin
