#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "html/BuilderDeclined.h"
#include "html/PlainLine.h"
#include "html/SelectModes.h"

namespace korvelin::builder {

// Cells read straight into their texts. Most cells of a data table hold
// text, comments, line breaks and inline elements, closed in order, or one
// div or paragraph of them with nothing but white space around it; with no
// element hidden or styled out of its layout, their text is what PlainLine
// lays out, and their contents need never be in the tree.
class PlainCells : protected SelectModes {
protected:
    using SelectModes::SelectModes;
    virtual ~PlainCells() = default;

    // The builder's handlers of a start or end tag, in whatever mode.
    virtual void startTag(const HtmlToken& t) = 0;
    virtual void endTag(const HtmlToken& t) = 0;
    // Once in a while, on a tag read: checks the budget and the cancel flag,
    // and tells how far the build is.
    void counted() {
        if ((++markups_ & 0xFFF) == 0) {
            checkBudget();
            if (cancelled()) decline("cancelled");
            if (passed_ != nullptr) (*passed_)(tagStart_);
        }
    }

    // Reads the contents of a cell just opened straight into its text, when
    // they are plain. The tag that closes the cell is then handled as usual,
    // and folding the cell takes the text. With anything else, the contents
    // are read again into the tree from the cell's start: nothing was
    // changed but the position.
    void readPlainCell(Id cell);
    // At a tag in a row of the table being streamed that holds nothing yet,
    // or only cells held before: reads the row's cells that follow while
    // they are plain, holding them out of the tree, as opening each, reading
    // it straight into its text and closing it would leave the tree. Stops
    // at the first tag or text that is anything else. A tag that closes the
    // row keeps the cells held, to go on with it (see
    // TreeConstruction::flushStream), and is handled here; anything else puts
    // them in the tree first, each as it would have been made, and is left
    // at pos_ to be read as usual. False, having read nothing, when the row
    // is not one whose cells are held or no cell came.
    bool readPlainRow();

    HtmlToken token_;

private:
    // What a cell being read straight into its text holds open.
    struct PlainCell {
        static constexpr std::size_t kDeepest = 16;
        explicit PlainCell(PlainLine& lineOfCell) : line(lineOfCell) {}
        PlainLine& line;
        std::array<GumboTag, kDeepest> open;  // the first `depth`
        std::size_t depth = 0;
        // A block ends the cell's text but for white space.
        bool inBlock = false;
        bool blockDone = false;

        // `readOn`: sixteen bytes can be read from the run's start.
        bool text(std::string_view run, bool readOn);
        // Takes a tag of the cell's contents; false where they are not plain.
        bool tag(const HtmlToken& t);
    };

    // Reads the contents of a cell of `cellTag` from pos_ into plainLine_,
    // up to the tag that closes the cell around content with nothing open,
    // which is left in token_ with pos_ past it. False, with nothing changed
    // but the position, when the contents are not plain.
    bool readPlainContents(GumboTag cellTag);
    // Whether a tag closes the cell of `cellTag` around content with nothing
    // open, as far as the cell's reader follows.
    static bool closesCell(const HtmlToken& t, GumboTag cellTag);
    // The text run in_[from, to) with its character references decoded;
    // most hold none, and are the text as it stands.
    std::string_view plainRun(std::size_t from, std::size_t to);
    // Whether a tag's attributes keep its element plain: most tags have none.
    static bool plainAttributes(const HtmlToken& t) {
        return t.attributes.empty() || plainNamedAttributes(t);
    }
    static bool plainNamedAttributes(const HtmlToken& t);
    // Whether the start tag at `at` may open a cell held out of the tree:
    // td or th, in lower case, as nearly every page writes them.
    bool cellTagAt(std::size_t at) const;
    // Reads the cell whose start tag is at pos_ into a held cell; false,
    // with nothing held and pos_ back at the tag, when it is not plain.
    bool holdPlainCell();
    // Where the tag at pos_ closes the row or its group, and so leaves the
    // cells held before it: handles it, and true; else false, at the tag.
    bool endsRow();
    // Puts the cells held into the tree, each as the tag handlers would
    // have made it with its contents read straight into its text.
    void placeHeldCells();

    std::size_t markups_ = 0;
    ByteBuffer plainRun_;  // a text run of a plain cell, decoded
};

}  // namespace korvelin::builder
