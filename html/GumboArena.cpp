#include "html/GumboArena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace korvelin {
namespace {

// First bytes of every page and of every large block: which kind it is.
struct PageHeader {
    std::uint32_t sizeClass;  // index of the size class; kClasses for a large block
};
// A large block's header: PageHeader, then its size, then the links of the
// list that frees the blocks still alive when the arena goes.
constexpr std::size_t kSizeOffset = 8;
constexpr std::size_t kLinksOffset = 16;
// The first page of a slab: PageHeader, then the link to the slab before it.
constexpr std::size_t kSlabLinkOffset = 8;

// `bytes` of zeroed memory aligned to `bytes` (a power of two), straight
// from the system; null when there is none.
void* mapAligned(std::size_t bytes) {
    void* raw =
        ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(std::uintptr_t{bytes} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    if (start + 2 * bytes > tail) ::munmap(reinterpret_cast<void*>(tail), start + 2 * bytes - tail);
#ifdef MADV_POPULATE_WRITE
    // The slab fills within milliseconds anyway: one call that maps all of
    // it costs a fraction of a fault for every 4 KiB page. Only a hint; an
    // older system faults the pages in as they are touched.
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_POPULATE_WRITE);
#endif
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

GumboArena::GumboArena(std::size_t budget) : budget_(budget) {}

GumboArena::~GumboArena() {
    releaseAll();
}

void GumboArena::pace(std::shared_ptr<TreePacer> pacer) {
    pacer_ = std::move(pacer);
    role_ = pacer_ ? pacer_->join() : TreePacer::Role::None;
}

void GumboArena::cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    if (pacer_) pacer_->wake();
}

void GumboArena::beforeGrowing(std::size_t bytes) {
    if (reserved_ + bytes > budget_) {
        overBudget_ = true;
        abandon();
    }
    if (role_ == TreePacer::Role::Follower) {
        pacer_->waitForRoom(reserved_ + bytes, cancelled_);
        if (cancelled()) abandon();
    }
}

void GumboArena::afterGrowing() {
    if (role_ == TreePacer::Role::Leader) pacer_->leaderGrew(reserved_);
}

void GumboArena::releaseAll() {
    // A leader's tree is gone for good: its follower need not wait any more.
    if (role_ == TreePacer::Role::Leader) {
        pacer_->leaderGone();
        role_ = TreePacer::Role::None;
    }
    while (slabs_ != nullptr) {
        void* next = nullptr;
        std::memcpy(&next, static_cast<char*>(slabs_) + kSlabLinkOffset, sizeof next);
        ::munmap(slabs_, kSlab);
        slabs_ = next;
    }
    slabCursor_ = nullptr;
    slabLimit_ = nullptr;
    while (large_) {
        Large* next = large_->next;
        std::free(reinterpret_cast<char*>(large_) - kLinksOffset);
        large_ = next;
    }
    for (std::size_t i = 0; i < kClasses; ++i) {
        freeLists_[i] = nullptr;
        cursor_[i] = nullptr;
        limit_[i] = nullptr;
    }
    reserved_ = 0;
    live_ = 0;
}

void GumboArena::abandon() {
    if (armed_) {
        armed_ = false;
        std::longjmp(landing_, 1);
    }
    // Nothing to return to: the parser cannot take a null block.
    std::abort();
}

void* GumboArena::takeFromSystem(std::size_t bytes) {
    beforeGrowing(bytes);
    void* block = nullptr;
    if (::posix_memalign(&block, kPage, bytes) != 0 || block == nullptr) {
        overBudget_ = true;
        abandon();
    }
    reserved_ += bytes;
    afterGrowing();
    return block;
}

void* GumboArena::takePage() {
    if (slabCursor_ == slabLimit_) {
        beforeGrowing(kSlab);
        void* slab = mapAligned(kSlab);
        if (slab == nullptr) {
            overBudget_ = true;
            abandon();
        }
        // The slabs form a list through their first page's header, so that
        // keeping track of them never allocates (nor throws) in the parser.
        std::memcpy(static_cast<char*>(slab) + kSlabLinkOffset, &slabs_, sizeof slabs_);
        slabs_ = slab;
        reserved_ += kSlab;
        afterGrowing();
        slabCursor_ = static_cast<char*>(slab);
        slabLimit_ = slabCursor_ + kSlab;
    }
    void* page = slabCursor_;
    slabCursor_ += kPage;
    return page;
}

void* GumboArena::allocateSmall(std::size_t sizeClass) {
    if (void* block = freeLists_[sizeClass]) {
        freeLists_[sizeClass] = *static_cast<void**>(block);
        return block;
    }
    const std::size_t size = blockSize(sizeClass);
    if (cursor_[sizeClass] == nullptr ||
        static_cast<std::size_t>(limit_[sizeClass] - cursor_[sizeClass]) < size) {
        void* page = takePage();
        static_cast<PageHeader*>(page)->sizeClass = static_cast<std::uint32_t>(sizeClass);
        cursor_[sizeClass] = static_cast<char*>(page) + kHeader;
        limit_[sizeClass] = static_cast<char*>(page) + kPage;
    }
    void* block = cursor_[sizeClass];
    cursor_[sizeClass] += size;
    return block;
}

void* GumboArena::allocateLarge(std::size_t size) {
    char* base = static_cast<char*>(takeFromSystem(size + kHeader));
    reinterpret_cast<PageHeader*>(base)->sizeClass = static_cast<std::uint32_t>(kClasses);
    std::memcpy(base + kSizeOffset, &size, sizeof size);
    auto* links = reinterpret_cast<Large*>(base + kLinksOffset);
    static_assert(kLinksOffset + sizeof(Large) <= kHeader);
    links->prev = nullptr;
    links->next = large_;
    if (large_) large_->prev = links;
    large_ = links;
    return base + kHeader;
}

void* GumboArena::allocate(void* self, std::size_t size) {
    auto* arena = static_cast<GumboArena*>(self);
    if ((++arena->calls_ & 0x3FF) == 0 && arena->cancelled()) arena->abandon();
    if (size == 0) size = 1;
    if (size <= kMaxSmall) {
        const std::size_t sizeClass = classOf(size);
        arena->live_ += blockSize(sizeClass);
        return arena->allocateSmall(sizeClass);
    }
    arena->live_ += size + kHeader;
    return arena->allocateLarge(size);
}

void GumboArena::deallocate(void* self, void* block) {
    if (block == nullptr) return;
    auto* arena = static_cast<GumboArena*>(self);
    char* base = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(block) & ~(kPage - 1));
    const std::uint32_t sizeClass = reinterpret_cast<PageHeader*>(base)->sizeClass;
    if (sizeClass < kClasses) {
        arena->live_ -= blockSize(sizeClass);
        *static_cast<void**>(block) = arena->freeLists_[sizeClass];
        arena->freeLists_[sizeClass] = block;
        return;
    }
    auto* links = reinterpret_cast<Large*>(base + kLinksOffset);
    if (links->prev)
        links->prev->next = links->next;
    else
        arena->large_ = links->next;
    if (links->next) links->next->prev = links->prev;
    std::size_t size = 0;
    std::memcpy(&size, base + kSizeOffset, sizeof size);
    arena->reserved_ -= size + kHeader;
    arena->live_ -= size + kHeader;
    std::free(base);
}

}  // namespace korvelin
