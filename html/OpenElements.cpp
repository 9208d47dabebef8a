/*
 * Carries out the tree builder's searches and pops over its stack of open elements and its list of
 * active formatting elements, charging each search step to work() so that long searches decline
 * the markup.
 */
#include "html/OpenElements.h"

#include "html/BuilderDeclined.h"

namespace korvelin::builder {

void OpenElements::popUntil(GumboTag tag) {
    while (!stack_.empty()) {
        const GumboTag t = currentTag();
        pop();
        if (t == tag) return;
    }
    // Reached only after the whole stack, document entry included, has been popped without finding
    // `tag`.
    decline("an element missing from the stack");
}

bool OpenElements::inScope(GumboTag tag, const TagSet& boundary) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        work(1);
        if (stack_[i].tag == tag) return true;
        if (boundary[stack_[i].tag]) return false;
    }
    return false;
}

void OpenElements::closeP() {
    if (inScope(GUMBO_TAG_P, ElementGroups::kButtonScopeBoundary)) {
        generateImpliedEndTags(GUMBO_TAG_P);
        popUntil(GUMBO_TAG_P);
    }
}

void OpenElements::clearToMarker() {
    while (!formatting_.empty()) {
        const bool marker = formatting_.back().id == HtmlTree::kNone;
        formatting_.pop_back();
        if (marker) return;
    }
}

void OpenElements::addFormatting(Id id, GumboTag tag) {
    int same = 0;
    for (std::size_t i = formatting_.size(); i-- > 0;) {
        work(1);
        if (formatting_[i].id == HtmlTree::kNone) break;
        if (formatting_[i].tag == tag) ++same;
    }
    // Counts only the entries since the last marker that have the same tag; a fourth such entry is
    // declined rather than added.
    if (same >= 3) decline("many identical formatting elements");
    // The element must already be pushed, since its depth is taken as the stack's top index.
    formatting_.push_back({id, stack_.size() - 1, tag});
}

std::size_t OpenElements::listIndex(Id id) const {
    for (std::size_t i = formatting_.size(); i-- > 0;) {
        if (formatting_[i].id == id) return i;
    }
    return kNotListed;
}

void OpenElements::placeFormatting() {
    for (Formatting& f : formatting_) {
        if (f.id == HtmlTree::kNone) continue;
        // An entry whose element is no longer open keeps kNotListed as its depth.
        f.depth = kNotListed;
        for (std::size_t i = stack_.size(); i-- > 0;) {
            work(1);
            if (stack_[i].id == f.id) {
                f.depth = i;
                break;
            }
        }
    }
}

void OpenElements::tooMuchWork() {
    decline("markup that keeps the stack of open elements deep");
}

}  // namespace korvelin::builder
