#pragma once
#include <gumbo.h>

#include <cstddef>
#include <vector>

#include "html/ElementGroups.h"
#include "html/HtmlTree.h"

namespace korvelin::builder {

// The stack of open elements and the list of active formatting elements of
// the compact tree builder, with the work bound that declines markup whose
// searches through them would take long.
class OpenElements {
protected:
    using Id = HtmlTree::Id;

    struct Open {
        Id id;
        GumboTag tag;
    };

    // An entry of the list of active formatting elements; a marker has no
    // element.
    struct Formatting {
        Id id;
        std::size_t depth;  // its place in the stack of open elements
        GumboTag tag;
    };

    explicit OpenElements(std::size_t inputSize)
        : workLimit_(64 * inputSize + (std::size_t{1} << 20)) {}

    Id current() const { return stack_.back().id; }
    GumboTag currentTag() const { return stack_.back().tag; }
    void pop() { stack_.pop_back(); }
    void popUntil(GumboTag tag);
    void clearTo(const TagSet& context) {
        while (!context[currentTag()]) pop();
    }

    bool inScope(GumboTag tag, const TagSet& boundary);
    void generateImpliedEndTags(GumboTag except = GUMBO_TAG_LAST) {
        while (ElementGroups::kImpliedEnd[currentTag()] && currentTag() != except) pop();
    }
    void closeP();

    bool onStack(const Formatting& f) const {
        return f.depth < stack_.size() && stack_[f.depth].id == f.id;
    }
    void pushMarker() { formatting_.push_back({HtmlTree::kNone, 0, GUMBO_TAG_LAST}); }
    void clearToMarker();
    void addFormatting(Id id, GumboTag tag);
    // Where `id` is in the list of active formatting elements.
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
    std::size_t listIndex(Id id) const;
    // Sets each entry's place in the stack again after the stack changed
    // other than at its end.
    void placeFormatting();

    void work(std::size_t steps) {
        work_ += steps;
        if (work_ > workLimit_) tooMuchWork();
    }

    std::vector<Open> stack_{{HtmlTree::kDocument, GUMBO_TAG_LAST}};
    std::vector<Formatting> formatting_;

private:
    [[noreturn]] static void tooMuchWork();

    std::size_t work_ = 0;
    std::size_t workLimit_;
};

}  // namespace korvelin::builder
