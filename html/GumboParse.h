#pragma once
#include <cstddef>
#include <string_view>

#include "html/GumboArena.h"

struct GumboInternalOutput;

namespace korvelin {

// The full parser's run over one text and the tree it leaves. The tree lives
// in the arena, which bounds its memory and lets another thread abandon the
// parse (cancel); a watchdog bounds the parser's processor time. Dropping
// the object (or drop()) frees the tree at once.
class GumboParse {
public:
    enum class Outcome { Parsed, OverTime, Cancelled, OverBudget };

    explicit GumboParse(std::size_t budget) : arena_(budget) {}
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;

    GumboArena& arena() { return arena_; }
    const GumboArena& arena() const { return arena_; }

    // Parses `text`, which must live as long as the tree (the tree points
    // into it), within the arena's budget and `seconds` of the calling
    // thread's processor time.
    Outcome run(std::string_view text, double seconds);
    // The tree of a parse that ended as Parsed; null otherwise.
    const GumboInternalOutput* output() const { return output_; }
    // Frees the tree (or a half-built one).
    void drop();

private:
    GumboArena arena_;
    GumboInternalOutput* output_ = nullptr;
};

}  // namespace korvelin
