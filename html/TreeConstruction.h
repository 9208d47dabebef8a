#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "html/HtmlTokenizer.h"
#include "html/HtmlTree.h"
#include "html/InnerText.h"
#include "html/OpenElements.h"
#include "html/PlainLine.h"
#include "html/TableStream.h"

namespace korvelin::builder {

// What every insertion mode of the compact tree builder works with: the
// tokenizer, the open elements, the tree being built and the places new
// nodes go (after the current node's children, or in front of a table).
class TreeConstruction : protected HtmlTokenizer, protected OpenElements {
protected:
    // Who is told how far the build has read (see HtmlTreeBuilder::build).
    const std::function<void(std::size_t)>* passed_ = nullptr;
    using Span = HtmlTree::Span;
    static constexpr Id kNone = HtmlTree::kNone;

    enum class Mode {
        Initial,
        BeforeHtml,
        BeforeHead,
        InHead,
        AfterHead,
        InBody,
        InTable,
        InCaption,
        InColumnGroup,
        InTableBody,
        InRow,
        InCell,
        AfterBody,
        AfterAfterBody,
        InSelect,
        InSelectInTable,
    };
    enum class Quirks { No, Yes };

    TreeConstruction(std::string_view in, std::size_t budget, std::size_t maxDepth,
                     const std::atomic<bool>* cancel)
        : HtmlTokenizer(in),
          OpenElements(in.size()),
          budget_(budget),
          maxDepth_(maxDepth),
          cancel_(cancel) {}

    // Declines characters the tokenizer would treat in ways the builder does
    // not follow, and reserves the tree's memory.
    void screen();
    // Reserves the tree's memory (as screen does, after looking).
    void reserve();
    void checkBudget();
    std::size_t maxDepth() const { return maxDepth_; }
    bool cancelled() const {
        return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed);
    }

    // A new node, placed where the next node goes.
    Id addNode(HtmlTree::Type type, GumboTag tag = GUMBO_TAG_UNKNOWN);
    Id element(const HtmlToken* t, GumboTag tag);
    // Inserts an element for `t` (or an implied one) at the current node and
    // opens it.
    Id insert(const HtmlToken* t, GumboTag tag);
    // Content inserted while formatting elements were closed early goes
    // inside copies of them, opened anew where it stands, as in a browser:
    // "<p><b>bold</p>still bold".
    void reconstruct();
    // Tree surgery for the adoption agency: a copy of an element, not yet
    // placed; taking a node out of its parent; appending one; moving all
    // of one element's children to the end of another.
    Id cloneElement(Id original);
    void detach(Id id);
    void appendChild(Id parent, Id child);
    void moveChildren(Id from, Id to);
    // Places a node in front of the table, where content a table cannot
    // hold goes.
    void fosterParent(Id id);
    // Nodes already made moved: what was worked out from their ancestors
    // no longer holds.
    void treeChanged() { ++tree_.generation_; }
    Id insert(const HtmlToken& t) { return insert(&t, t.tag); }
    void insertVoid(const HtmlToken& t) { element(&t, t.tag); }
    void insertText(Span span);
    void setQuirks(Quirks quirks) {
        quirks_ = quirks;
        tree_.quirks_ = quirks == Quirks::Yes;
    }
    void setNamespace(Id id, GumboNamespaceEnum ns) {
        tree_.nodes_[id].ns = static_cast<std::uint8_t>(ns);
    }

    // in_[from, to) added to the tree's text, with its character references
    // decoded, as a text run between tags.
    Span textRun(std::size_t from, std::size_t to);
    // in_[from, to) added to the tree's text as it is, or decoded.
    Span addText(std::size_t from, std::size_t to, bool decodeReferences);

    static std::optional<std::string_view> attributeOf(const HtmlToken& t, std::string_view name);
    // Adds the attributes of `t` that the element lacks, as a second html
    // or body start tag does.
    void mergeAttributes(Id id, const HtmlToken& t);
    // Moves the text that ends `parent`'s children to just after `parent`,
    // where the parser puts the text it holds back when an end tag takes an
    // element off the stack without popping it (</form>). False when that
    // text is not one run right before the end tag.
    bool moveTrailingText(Id parent);

    // A table cell was opened, or closed with its contents.
    void cellOpened(Id cell);
    void cellClosed(Id cell);
    // The cell just opened, while its contents may still be read straight
    // into its text (see Builder::readPlainCell); none otherwise.
    Id plainCandidate_ = kNone;
    // Whether the cell just opened will be folded as it closes, with its text
    // laid out as PlainLine lays out plain contents.
    bool foldsPlainly(Id cell);
    // The same, for what a cell's row hands it.
    bool rowFoldsPlainly(Id row);
    // The text of the cell's contents, read without putting them in the
    // tree: folding the cell as it closes takes it.
    void setPlainText(Id cell, PlainLine& line) {
        plainText_.cell = cell;
        line.takeInto(plainText_.text, true, moved_);
    }
    void setPlainText(Id cell, std::string_view text) {
        plainText_.cell = cell;
        plainText_.text.assign(text);
    }

    // Cells of a row of the table being streamed that were read straight
    // into their texts and held out of the tree (see PlainCells): their
    // start tags and texts. They are handed on with their row.
    struct HeldCell {
        HtmlToken token;
        std::uint32_t begin = 0;  // its text, in plainLine_.all()
        std::uint32_t size = 0;
    };
    Id heldRow_ = kNone;
    std::vector<HeldCell> held_;  // the row's first heldCount_; the rest kept for their memory
    std::size_t heldCount_ = 0;
    // The text of a plain cell as it is read, after those of the cells held.
    PlainLine plainLine_;
    // Whether the cells of `row`, the current node, may be held: a row of
    // the table being streamed, with nothing in the tree yet, whose plain
    // cells would be folded as foldsPlainly finds.
    bool holdsCells(Id row);
    void dropHeldCells() {
        heldRow_ = kNone;
        heldCount_ = 0;
        plainLine_.clear();
    }
    // Whether white space in a table part at `at` could be read: inside a
    // cell or a caption, an innerText around it reads it.
    bool readable(Id at) const;
    // Drops the last text from the tree's text when it ends there.
    void dropText(Span span);

    HtmlTree tree_;
    Mode mode_ = Mode::Initial;
    Quirks quirks_ = Quirks::No;
    // Content stray inside a table goes in front of the table while this is
    // set.
    bool foster_ = false;
    Id form_ = kNone;  // the form element start tags go to, while there is one
    Id head_ = kNone;
    // Where the last text run ended and the last tag started.
    std::size_t textEnd_ = 0;
    std::size_t tagStart_ = 0;

    // Whether a table cell that is read keeps only its text, once it closes
    // with nothing inside it that the table walk reads (see HtmlTreeBuilder).
    bool foldCells_ = false;
    // Whether the text may hold characters moved out of the reader's way
    // (see ControlCharacters), which the texts of cells are to have back.
    bool moved_ = true;
    // Where tables go as they are read, rows and all, instead of staying in
    // the tree; none when they stay.
    TableStream* stream_ = nullptr;

    // Hands on what is left of a table being streamed, at the end of the
    // text, or once a table was closed (when that was the one).
    void endStreaming();
    void tableClosed() {
        if (table_.id != kNone && !streamedTableOpen()) flushStream(true);
    }

private:
    // An element with the sizes of the tree's attributes, text and folded
    // cells once it was in.
    struct Streamed {
        Id id = kNone;
        std::uint32_t attributes = 0;
        std::uint32_t buffer = 0;
        std::size_t folded = 0;
    };

    // The table being streamed, or one of its row groups, was opened.
    void streamOpened(Id id, GumboTag tag, const Streamed& before);
    // Hands on the closed rows, captions and row groups of the table being
    // streamed, and drops them from the tree; with `whole`, the table too.
    void flushStream(bool whole);
    // Hands on one closed element of the table being streamed.
    void handOn(Id id);
    std::vector<StreamedCell> streamedCells_;  // the held cells handed on last
    bool streamedTableOpen() const {
        return streamDepth_ < stack_.size() && stack_[streamDepth_].id == table_.id;
    }
    // Takes the tree back to its first `nodes` nodes, and its attributes
    // and text to the sizes given.
    void cut(Id nodes, const Streamed& marks);
    Streamed marks(Id id) const {
        return {id, static_cast<std::uint32_t>(tree_.attributes_.size()),
                static_cast<std::uint32_t>(tree_.buffer_.size()), tree_.folded_.size()};
    }
    // The contents of a cell just closed, made into its text, when nothing
    // outside it needs them.
    void fold(Id cell, std::uint32_t attributes, std::uint32_t buffer);
    // Whether an element renders (the parent of a cell being folded).
    bool rendered(Id parent);

    // The most text the tree holds: it places its texts with 32-bit offsets.
    static constexpr std::size_t kMaxBuffer = 0xFFFF'FFF0u;

    std::size_t budget_;
    std::size_t maxDepth_;
    const std::atomic<bool>* cancel_;
    // What stands in front of each table so far, for content moved there.
    std::unordered_map<Id, Id> beforeTable_;
    // The cells open, outermost first, with the sizes of the tree's
    // attributes and text once each start tag was in: what folding it takes
    // back to.
    struct OpenCell {
        Id id;
        std::uint32_t attributes;
        std::uint32_t buffer;
        std::size_t merges;
    };
    std::vector<OpenCell> openCells_;
    // Attribute lists of elements made earlier that grew (html and body).
    std::size_t merges_ = 0;
    // The parent of the cell folded last and its parent, and whether they
    // render.
    struct Rendered {
        Id id = kNone;
        bool renders = false;
    };
    Rendered rendered_[2];
    InnerText::Memo foldMemo_;
    struct PlainText {
        Id cell = kNone;
        std::string text;
    };
    PlainText plainText_;
    // Whether the rows of a group are handed the root's context and are
    // read nowhere but in their cells; worked out when the tree was last
    // reshaped other than by cuts, and valid while no cut reached the group.
    struct PlainRows {
        Id group = kNone;
        std::uint64_t reshapes = 0;
        bool plain = false;
    };
    PlainRows plainRows_;
    std::uint64_t cuts_ = 0;  // cuts of the tree so far
    Id cutFloor_ = kNone;     // the lowest cut since plainRows_ was worked out
    // An HTML element without a hidden attribute, and whose style attribute,
    // if any, leaves its layout as it is.
    bool plainElement(Id id) const;
    // The table being streamed and its open row group, with the sizes of the
    // tree's attributes and text once each start tag was in (and before the
    // table's).
    Streamed table_, group_, tableStart_;
    std::size_t streamDepth_ = 0;   // the table's place in the stack
    bool streaming_ = true;         // false from a table that cannot be streamed on
    bool streamed_ = false;         // something was handed on
    std::vector<Id> nestedTables_;  // tables inside the one streamed, as they have places
};

// Thrown when what the build handed on early could be wrong after all: a
// late html or body start tag hides or styles the elements around cells
// already folded or tables already streamed, or comes inside a table being
// streamed, or content goes in front of that table. The build starts again,
// keeping the whole tree.
struct ReadAgainWhole {
    const char* why;
};

}  // namespace korvelin::builder
