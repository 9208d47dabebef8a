/*
 * Estimates how deep an HTML text will nest by walking its markup once with a light model of the
 * parser's stack of open elements, stopping as soon as the depth passes the cap. run() finds each
 * '<', and markup() sorts it into comment, declaration, end tag, start tag or plain text; start
 * tags go on through startTag, ordinaryStart, tableStart and closeRuby, and end tags through
 * endTag. stack_ holds tag ids, and positions_ holds for each id the stack indices where it is
 * open, so last() finds the innermost open element of a kind without a search; push and popTo keep
 * the two in step. Attribute counts and isindex name positions are gathered on the same pass.
 */
#include "html/NestingEstimate.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ascii.h"
#include "html/ElementGroups.h"
#include "html/TagNames.h"

namespace korvelin {
namespace {

// Index of no open element: as a boundary it lets every open element count as in scope, and popTo
// ignores it.
constexpr int kNone = -1;

class Estimator {
public:
    // positions_ has one list per known tag. html and body are open before any markup, so the
    // depth starts at 2.
    Estimator(std::string_view html, std::size_t cap)
        : s_(html), cap_(cap), positions_(GUMBO_TAG_LAST + 1) {
        push(GUMBO_TAG_HTML);
        push(GUMBO_TAG_BODY);
    }

    std::size_t run() {
        std::size_t pos = 0;
        // Stops once the depth passes the cap, since the caller needs no more than that, so the
        // rest of a huge text is not read.
        while (pos < s_.size() && deepest_ <= cap_) {
            const void* lt = std::memchr(s_.data() + pos, '<', s_.size() - pos);
            if (lt == nullptr) break;
            pos = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
            // markup always returns a position past pos, so each turn of the loop advances.
            pos = markup(pos);
        }
        return deepest_;
    }

    std::size_t mostAttributes() const { return most_; }
    std::uint64_t attributeWork() const { return work_; }
    std::vector<std::size_t> isindexTags() { return std::move(isindex_); }

private:
    // Handles the markup at s_[pos] == '<' and returns where scanning goes on.
    std::size_t markup(std::size_t pos) {
        const std::size_t n = s_.size();
        if (pos + 1 >= n) return n;
        const char next = s_[pos + 1];
        if (next == '!') {
            if (s_.compare(pos, 4, "<!--") == 0) {
                // "<!-->" and "<!--->" are comments that end at once; any other comment runs to
                // the next "-->", or to the end if there is none.
                if (pos + 4 < n && s_[pos + 4] == '>') return pos + 5;
                if (s_.compare(pos + 4, 2, "->") == 0) return pos + 6;
                const std::size_t end = s_.find("-->", pos + 4);
                return end == std::string_view::npos ? n : end + 3;
            }
            // Any other "<!" or "<?" markup runs to the next '>'.
            return skipPast(pos + 2, '>');
        }
        if (next == '?') return skipPast(pos + 2, '>');
        if (next == '/') {
            // Only '</' followed by a letter is an end tag; anything else after '</' is skipped up
            // to the next '>'.
            if (pos + 2 < n && Ascii::isAlpha(s_[pos + 2])) {
                std::size_t at = pos + 2;
                const int id = readName(at);
                endTag(id);
                return skipPast(at, '>');
            }
            return skipPast(pos + 2, '>');
        }
        // A '<' not followed by a letter is text, and scanning resumes at the next byte.
        if (!Ascii::isAlpha(next)) return pos + 1;
        std::size_t at = pos + 1;
        const int id = readName(at);
        bool selfClosing = false;
        // The attributes are skipped first so that a closing "/>" is known before the tag acts; at
        // then lies past the tag's '>'.
        at = skipAttributes(at, selfClosing);
        return startTag(id, selfClosing, at);
    }

    std::size_t skipPast(std::size_t pos, char c) const {
        const std::size_t end = s_.find(c, pos);
        return end == std::string_view::npos ? s_.size() : end + 1;
    }

    // Reads a name up to whitespace, '/' or '>' and leaves pos after it. Known names map to their
    // GumboTag. Any other name is lowercased and given the next free id, the same one each time it
    // recurs, with an empty list appended to positions_ so that last() works for it. Example: a
    // first "<Foo>" gets GUMBO_TAG_LAST + 1, and a later "</foo>" gets that same id.
    int readName(std::size_t& pos) {
        const std::size_t begin = pos;
        while (pos < s_.size() && !Ascii::isSpace(s_[pos]) && s_[pos] != '/' && s_[pos] != '>')
            ++pos;
        const GumboTag tag = TagNames::lookup(s_.substr(begin, pos - begin));
        // Recorded for start and end tags alike, at the end of the name, and only outside svg and
        // math.
        if (tag == GUMBO_TAG_ISINDEX && foreignRoot_ == kNone) isindex_.push_back(pos);
        if (tag != GUMBO_TAG_UNKNOWN) return tag;
        name_.assign(s_.data() + begin, pos - begin);
        for (char& c : name_) c = Ascii::lower(c);
        const auto [it, inserted] =
            unknown_.try_emplace(name_, static_cast<int>(positions_.size()));
        if (inserted) positions_.emplace_back();
        return it->second;
    }

    // Skips the attributes of a start tag; returns the position after '>'.
    std::size_t skipAttributes(std::size_t pos, bool& selfClosing) {
        std::size_t count = 0;
        std::size_t nameBytes = 0;
        const std::size_t end = skipAttributes(pos, selfClosing, count, nameBytes);
        if (count > most_) most_ = count;
        // Example: 40 attributes whose names total 200 bytes add 40 * (40 + 200) / 2 = 4800; a tag
        // with 32 or fewer adds nothing.
        if (count > NestingEstimate::kFewAttributes) {
            const auto n = static_cast<std::uint64_t>(count);
            work_ += n * (n + static_cast<std::uint64_t>(nameBytes)) / 2;
        }
        return end;
    }

    // Counts each attribute and the bytes of its name. A quoted value runs to the matching quote,
    // an unquoted one to whitespace or '>'. An unclosed quote, or a value cut off by the end of
    // the text, ends the scan there.
    std::size_t skipAttributes(std::size_t pos, bool& selfClosing, std::size_t& count,
                               std::size_t& nameBytes) const {
        const std::size_t n = s_.size();
        while (pos < n) {
            const char c = s_[pos];
            if (c == '>') return pos + 1;
            // A '/' makes the tag self-closing only right before '>'; elsewhere it is passed over.
            if (c == '/') {
                if (pos + 1 < n && s_[pos + 1] == '>') {
                    selfClosing = true;
                    return pos + 2;
                }
                ++pos;
                continue;
            }
            if (Ascii::isSpace(c)) {
                ++pos;
                continue;
            }
            // An attribute name, then perhaps a value.
            const std::size_t nameStart = pos;
            // The first byte of a name is taken whatever it is, so an '=' or a quote there starts
            // a name and not a value.
            ++pos;
            while (pos < n && !Ascii::isSpace(s_[pos]) && s_[pos] != '/' && s_[pos] != '>' &&
                   s_[pos] != '=')
                ++pos;
            ++count;
            nameBytes += pos - nameStart;
            while (pos < n && Ascii::isSpace(s_[pos])) ++pos;
            // A name with no '=' after it has no value, and the loop goes on to the next
            // attribute.
            if (pos >= n || s_[pos] != '=') continue;
            ++pos;
            while (pos < n && Ascii::isSpace(s_[pos])) ++pos;
            if (pos >= n) return n;
            if (s_[pos] == '"' || s_[pos] == '\'') {
                const std::size_t end = s_.find(s_[pos], pos + 1);
                if (end == std::string_view::npos) return n;
                pos = end + 1;
            } else {
                while (pos < n && !Ascii::isSpace(s_[pos]) && s_[pos] != '>') ++pos;
            }
        }
        return n;
    }

    // Text up to the end tag of a raw text element such as script.
    std::size_t skipRawText(std::size_t pos, int id) const {
        const char* name = gumbo_normalized_tagname(static_cast<GumboTag>(id));
        const std::size_t length = std::strlen(name);
        const std::size_t n = s_.size();
        while (pos < n) {
            const std::size_t lt = s_.find("</", pos);
            if (lt == std::string_view::npos) return n;
            std::size_t i = 0;
            while (i < length && lt + 2 + i < n && Ascii::lower(s_[lt + 2 + i]) == name[i]) ++i;
            const std::size_t after = lt + 2 + length;
            if (i == length &&
                (after >= n || Ascii::isSpace(s_[after]) || s_[after] == '/' || s_[after] == '>')) {
                return skipPast(after, '>');
            }
            pos = lt + 2;
        }
        return n;
    }

    // Gives the highest stack index at which `id` is open, that is the innermost one: push appends
    // indices in rising order, and popTo removes them from the back.
    int last(int id) const {
        const auto& p = positions_[static_cast<std::size_t>(id)];
        return p.empty() ? kNone : static_cast<int>(p.back());
    }

    // The innermost open element of any tag in the group, or kNone when none is open.
    int lastOf(const TagSet& group) const {
        int result = kNone;
        for (const GumboTag tag : group) result = std::max(result, last(tag));
        return result;
    }

    // Elements at or below this index are out of reach for closeIfInScope.
    int scopeBoundary() const { return lastOf(ElementGroups::kScopeBoundary); }

    int top() const { return stack_.empty() ? kNone : stack_.back(); }

    // Records the new element's index under its id before appending it, then raises deepest_ if
    // needed.
    void push(int id) {
        positions_[static_cast<std::size_t>(id)].push_back(
            static_cast<std::uint32_t>(stack_.size()));
        stack_.push_back(id);
        if (stack_.size() > deepest_) deepest_ = stack_.size();
    }

    // Pops every element from position `index` up.
    void popTo(int index) {
        // A kNone index pops nothing.
        if (index < 0) return;
        while (stack_.size() > static_cast<std::size_t>(index)) {
            positions_[static_cast<std::size_t>(stack_.back())].pop_back();
            stack_.pop_back();
        }
        // The svg or math root sat at foreignRoot_; once it is popped, the markup is read as HTML
        // again.
        if (foreignRoot_ != kNone && static_cast<int>(stack_.size()) <= foreignRoot_)
            foreignRoot_ = kNone;
    }

    // Closes the innermost open `id`, together with everything above it, but only when it lies
    // above `boundary`.
    void closeIfInScope(int id, int boundary) {
        const int at = last(id);
        if (at != kNone && at > boundary) popTo(at);
    }

    // A new li (or dd, dt) closes an open one only when no special element
    // other than address, div or p lies above it; otherwise it nests inside,
    // and "<li>x<dd>y" repeated nests ever deeper.
    void closeListItem(std::initializer_list<int> items) {
        // Walks from the top down; the first matching item found is popped along with everything
        // above it.
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const int id = stack_[i];
            for (const int item : items) {
                if (id == item) {
                    popTo(static_cast<int>(i));
                    return;
                }
            }
            // Special here stops at more than the parser's list, erring deep.
            if (ElementGroups::kSpecialForEstimate.contains(id) && id != GUMBO_TAG_ADDRESS &&
                id != GUMBO_TAG_DIV && id != GUMBO_TAG_P) {
                return;
            }
        }
    }

    void closeParagraph() {
        // The innermost open button counts as a boundary as well, so a p outside a button is not
        // closed from inside it.
        closeIfInScope(GUMBO_TAG_P, std::max(scopeBoundary(), last(GUMBO_TAG_BUTTON)));
    }

    std::size_t startTag(int id, bool selfClosing, std::size_t after) {
        // Inside svg or math, tags nest as written. Those that break out close the foreign root
        // and everything in it, and are then read as HTML.
        if (foreignRoot_ != kNone) {
            if (!ElementGroups::kBreaksOutOfForeign.contains(id)) {
                // A self-closing tag in foreign content opens nothing.
                if (!selfClosing) push(id);
                return after;
            }
            popTo(foreignRoot_);
        }
        switch (id) {
            // These open nothing, since html and body are already counted.
            case GUMBO_TAG_HTML:
            case GUMBO_TAG_HEAD:
            case GUMBO_TAG_BODY:
            case GUMBO_TAG_FRAMESET:
                return after;
            // Everything after plaintext is text, so scanning ends at once.
            case GUMBO_TAG_PLAINTEXT:
                closeParagraph();
                push(id);
                return s_.size();
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_XMP:
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_NOEMBED:
            case GUMBO_TAG_NOFRAMES:
            case GUMBO_TAG_NOSCRIPT:
            case GUMBO_TAG_TEXTAREA:
            case GUMBO_TAG_TITLE:
                if (id == GUMBO_TAG_XMP) closeParagraph();
                // The text of these elements counts as one level, but nothing is pushed, because
                // skipRawText consumes their end tag as well.
                if (stack_.size() + 1 > deepest_) deepest_ = stack_.size() + 1;
                return skipRawText(after, id);
            case GUMBO_TAG_SVG:
            case GUMBO_TAG_MATH:
                if (!selfClosing) {
                    // The index the root is about to take, so popTo knows when foreign content
                    // ends and endTag can close up to it.
                    foreignRoot_ = static_cast<int>(stack_.size());
                    push(id);
                }
                return after;
            default:
                return ordinaryStart(id, after);
        }
    }

    // A start tag with no text or island of its own after it.
    std::size_t ordinaryStart(int id, std::size_t after) {
        // Void elements never open, though hr still closes an open p.
        if (ElementGroups::kVoid.contains(id)) {
            if (id == GUMBO_TAG_HR) closeParagraph();
            return after;
        }
        // Index of the innermost open table, or kNone; the scopes of table parts are measured from
        // it.
        const int tableTop = last(GUMBO_TAG_TABLE);
        // (col, also a table part, is void and handled above)
        if (tableTop == kNone && ElementGroups::kTableStructure.contains(id)) {
            return after;  // the parser drops table parts outside a table
        }
        if (ElementGroups::kClosesParagraph.contains(id)) closeParagraph();
        switch (id) {
            case GUMBO_TAG_H1:
            case GUMBO_TAG_H2:
            case GUMBO_TAG_H3:
            case GUMBO_TAG_H4:
            case GUMBO_TAG_H5:
            case GUMBO_TAG_H6:
                // A heading directly inside a heading closes it first, so "<h1><h2>" is only one
                // level deep.
                if (ElementGroups::kHeadings.contains(top()))
                    popTo(static_cast<int>(stack_.size()) - 1);
                break;
            case GUMBO_TAG_LI:
                closeListItem({GUMBO_TAG_LI});
                break;
            case GUMBO_TAG_DD:
            case GUMBO_TAG_DT:
                closeListItem({GUMBO_TAG_DD, GUMBO_TAG_DT});
                break;
            case GUMBO_TAG_OPTION:
                if (top() == GUMBO_TAG_OPTION) popTo(static_cast<int>(stack_.size()) - 1);
                break;
            case GUMBO_TAG_OPTGROUP:
                if (top() == GUMBO_TAG_OPTION) popTo(static_cast<int>(stack_.size()) - 1);
                if (top() == GUMBO_TAG_OPTGROUP) popTo(static_cast<int>(stack_.size()) - 1);
                break;
            case GUMBO_TAG_SELECT:
                // A select inside an open select closes it and opens nothing itself.
                if (last(GUMBO_TAG_SELECT) != kNone) {
                    popTo(last(GUMBO_TAG_SELECT));
                    return after;
                }
                break;
            case GUMBO_TAG_FORM:
                // A form start tag while another form is open is dropped.
                if (last(GUMBO_TAG_FORM) != kNone) return after;
                break;
            case GUMBO_TAG_A:
            case GUMBO_TAG_NOBR:
            case GUMBO_TAG_BUTTON:
                // A new one closes an open one of its kind that is in scope, so "<a><a><a>" stays
                // one level deep.
                closeIfInScope(id, scopeBoundary());
                break;
            case GUMBO_TAG_RB:
            case GUMBO_TAG_RTC:
            case GUMBO_TAG_RT:
            case GUMBO_TAG_RP:
                closeRuby(id);
                break;
            default:
                // Table parts and every other element come here; tableStart acts only on the table
                // parts.
                tableStart(id, tableTop);
                break;
        }
        push(id);
        return after;
    }

    // Ruby parts close the open ones (rt and rp leave an rtc open).
    void closeRuby(int id) {
        // Acts only inside a ruby above the scope boundary. Example: "<ruby><rb>x<rt>y<rt>z"
        // leaves each rt in place of the one before it, one level under the ruby.
        if (last(GUMBO_TAG_RUBY) > scopeBoundary()) {
            while (top() == GUMBO_TAG_RB || top() == GUMBO_TAG_RT || top() == GUMBO_TAG_RP ||
                   (top() == GUMBO_TAG_RTC && (id == GUMBO_TAG_RB || id == GUMBO_TAG_RTC))) {
                popTo(static_cast<int>(stack_.size()) - 1);
            }
        }
    }

    // The start tags of a table's parts close what they end inside the
    // table, and open the row group or row they imply.
    void tableStart(int id, int tableTop) {
        switch (id) {
            case GUMBO_TAG_TABLE:
                // A table opened directly in a table part closes the innermost table and
                // everything in it before it is pushed.
                if (ElementGroups::kTableParts.contains(top())) popTo(tableTop);
                break;
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TFOOT:
                // Closes the row group opened most recently, along with everything in it, when it
                // lies above the table.
                closeIfInScope(lastGroup(), tableTop == kNone ? kNone : tableTop);
                break;
            case GUMBO_TAG_CAPTION:
                // Whatever is open in the table (a cell, a row, an earlier
                // caption) closes first.
                if (tableTop != kNone) popTo(tableTop + 1);
                break;
            case GUMBO_TAG_TR:
                if (tableTop != kNone) {
                    // A row closes the open row and cell of this table; if that leaves the table
                    // itself on top, the implied tbody opens first.
                    closeIfInScope(GUMBO_TAG_TR, tableTop);
                    closeIfInScope(lastCell(), tableTop);
                    if (top() == GUMBO_TAG_TABLE) push(GUMBO_TAG_TBODY);
                }
                break;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                if (tableTop != kNone) {
                    // Only a cell above the innermost row (or table) closes, so a cell of an outer
                    // table stays open. With the table on top, a td pushes tbody and then tr,
                    // which puts the cell three levels above the table.
                    closeIfInScope(lastCell(), std::max(tableTop, last(GUMBO_TAG_TR)));
                    if (top() == GUMBO_TAG_TABLE) push(GUMBO_TAG_TBODY);
                    if (top() == GUMBO_TAG_TBODY || top() == GUMBO_TAG_THEAD ||
                        top() == GUMBO_TAG_TFOOT) {
                        push(GUMBO_TAG_TR);
                    }
                }
                break;
            default:
                break;
        }
    }

    // The row group opened last, or tbody when none is open, in which case closeIfInScope closes
    // nothing.
    int lastGroup() const {
        int at = kNone;
        int id = GUMBO_TAG_TBODY;
        for (const int g : {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT}) {
            if (last(g) > at) {
                at = last(g);
                id = g;
            }
        }
        return id;
    }

    int lastCell() const {
        // th when neither kind is open; closeIfInScope then closes nothing.
        return last(GUMBO_TAG_TD) > last(GUMBO_TAG_TH) ? GUMBO_TAG_TD : GUMBO_TAG_TH;
    }

    void endTag(int id) {
        switch (id) {
            // These end tags change nothing: html and body stay open to the end.
            case GUMBO_TAG_HTML:
            case GUMBO_TAG_BODY:
            case GUMBO_TAG_HEAD:
            case GUMBO_TAG_BR:
                return;
            case GUMBO_TAG_TABLE:
                // Closes the innermost table and everything in it, whatever the scope; with no
                // table open, nothing happens.
                popTo(last(GUMBO_TAG_TABLE));
                return;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
            case GUMBO_TAG_TR:
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TFOOT:
            case GUMBO_TAG_CAPTION:
                // A part closes only if it lies at or above the innermost table's index; with no
                // table open the boundary is -2, and any open part of that kind closes.
                closeIfInScope(id, last(GUMBO_TAG_TABLE) - 1);
                return;
            default:
                break;
        }
        if (foreignRoot_ != kNone) {
            // In svg or math, an end tag can close up to and including the root, but nothing below
            // it.
            closeIfInScope(id, foreignRoot_ - 1);
            return;
        }
        closeIfInScope(id, scopeBoundary());
    }

    std::string_view s_;
    std::size_t cap_;
    // Most attributes counted on one start tag.
    std::size_t most_ = 0;
    std::uint64_t work_ = 0;
    // Per tag id, the stack indices where that tag is open, in rising order.
    std::vector<std::vector<std::uint32_t>> positions_;
    // Lowercased unknown names and the ids they were given.
    std::unordered_map<std::string, int> unknown_;
    // Buffer reused for lowercasing each unknown name.
    std::string name_;
    // Open element ids from the bottom up, with html at index 0.
    std::vector<int> stack_;
    // Largest stack size seen, counting a level for raw text.
    std::size_t deepest_ = 0;
    // Index of the open svg or math root, or kNone outside foreign content.
    int foreignRoot_ = kNone;
    std::vector<std::size_t> isindex_;
};

}  // namespace

std::size_t NestingEstimate::of(std::string_view html, std::size_t cap) {
    return scan(html, cap).depth;
}

NestingEstimate::Scan NestingEstimate::scan(std::string_view html, std::size_t cap) {
    Estimator estimator(html, cap);
    const std::size_t deepest = estimator.run();
    Scan result;
    // The clamp also covers a cap below 2, since html and body already give a depth of 2.
    result.depth = deepest > cap ? cap + 1 : deepest;
    result.mostAttributes = estimator.mostAttributes();
    result.attributeWork = estimator.attributeWork();
    // Moves the positions out, which leaves the estimator's list empty.
    result.isindexTags = estimator.isindexTags();
    return result;
}

}  // namespace korvelin
