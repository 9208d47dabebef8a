/*
 * Serves the HTML parser's allocation callbacks from one arena. Requests up to 1024 bytes are
 * rounded up to a multiple of 16 and cut from 64 KiB pages, each page serving one size class and
 * marked with it in its header. Larger requests get their own page-aligned block with a 32-byte
 * header and join a doubly linked list. Because pages and large blocks both start on a 64 KiB
 * boundary, deallocate finds a block's header by masking its address. Every system allocation
 * passes the budget check in takeFromSystem, and a failed check or a noticed cancellation leaves
 * through abandon().
 */
#include "platform/GumboArena.h"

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
// On a 64-bit build the two Large links fill bytes 16 to 31, the end of the 32-byte header;
// allocateLarge asserts that they fit.
constexpr std::size_t kLinksOffset = 16;

}  // namespace

GumboArena::GumboArena(std::size_t budget) : budget_(budget) {}

GumboArena::~GumboArena() {
    releaseAll();
}

// Pages go back to the system here and nowhere else. Large blocks are freed by walking their list,
// whose links sit 16 bytes past each block's base. The budget, calls_, armed_, overBudget_ and the
// cancellation flag are left as they were.
void GumboArena::releaseAll() {
    for (void* page : pages_) std::free(page);
    pages_.clear();
    pages_.shrink_to_fit();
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

// Clearing armed_ before the jump means a later abandonment with no arm() in between aborts rather
// than jumping to the same landing again.
void GumboArena::abandon() {
    if (armed_) {
        armed_ = false;
        std::longjmp(landing_, 1);
    }
    // Nothing to return to: the parser cannot take a null block.
    std::abort();
}

// Both refusals, the budget's and the system's, set overBudget_, so the caller cannot tell them
// apart. Example: with a budget of 1 MiB, the seventeenth page request (17 × 65536 > 1048576)
// abandons.
void* GumboArena::takeFromSystem(std::size_t bytes) {
    if (reserved_ + bytes > budget_) {
        overBudget_ = true;
        abandon();
    }
    void* block = nullptr;
    if (::posix_memalign(&block, kPage, bytes) != 0 || block == nullptr) {
        overBudget_ = true;
        abandon();
    }
    reserved_ += bytes;
    return block;
}

// A freed block of the class is reused first. Otherwise blocks are cut from the class's current
// page; when fewer than blockSize bytes remain, the rest is left unused and a new page is started.
// A page holds (65536 − 32) / blockSize blocks: 4094 of 16 bytes, 63 of 1024.
void* GumboArena::allocateSmall(std::size_t sizeClass) {
    if (void* block = freeLists_[sizeClass]) {
        // The first word of a free block holds the next free block of its class.
        freeLists_[sizeClass] = *static_cast<void**>(block);
        return block;
    }
    const std::size_t blockSize = (sizeClass + 1) * kGrain;
    if (cursor_[sizeClass] == nullptr ||
        static_cast<std::size_t>(limit_[sizeClass] - cursor_[sizeClass]) < blockSize) {
        void* page = takeFromSystem(kPage);
        pages_.push_back(page);
        static_cast<PageHeader*>(page)->sizeClass = static_cast<std::uint32_t>(sizeClass);
        cursor_[sizeClass] = static_cast<char*>(page) + kHeader;
        limit_[sizeClass] = static_cast<char*>(page) + kPage;
    }
    void* block = cursor_[sizeClass];
    cursor_[sizeClass] += blockSize;
    return block;
}

// A large block counts in both reserved_ and live_ with its header, and goes back to the system as
// soon as it is freed.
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

// Example: size 100 gives class (100 − 1) / 16 = 6, a 112-byte block; size 1025 goes to
// allocateLarge and counts 1057 bytes. Cancellation is polled only on every 1024th call, so
// cancel() can take effect up to that many allocations late.
void* GumboArena::allocate(void* self, std::size_t size) {
    auto* arena = static_cast<GumboArena*>(self);
    if ((++arena->calls_ & 0x3FF) == 0 && arena->cancelled()) arena->abandon();
    // A zero-byte request still gets its own 16-byte block.
    if (size == 0) size = 1;
    if (size <= kMaxSmall) {
        const std::size_t sizeClass = (size - 1) / kGrain;
        arena->live_ += (sizeClass + 1) * kGrain;
        return arena->allocateSmall(sizeClass);
    }
    arena->live_ += size + kHeader;
    return arena->allocateLarge(size);
}

void GumboArena::deallocate(void* self, void* block) {
    if (block == nullptr) return;
    auto* arena = static_cast<GumboArena*>(self);
    // Rounding down to 64 KiB lands on the page header for a small block, and on the block's own
    // base for a large one, whose data starts 32 bytes in.
    char* base = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(block) & ~(kPage - 1));
    const std::uint32_t sizeClass = reinterpret_cast<PageHeader*>(base)->sizeClass;
    // A small block only goes onto its class's free list; reserved_ stays unchanged because the
    // page is kept.
    if (sizeClass < kClasses) {
        arena->live_ -= (sizeClass + 1) * kGrain;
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
