/*
 * Handles tokens while a select list is open, in a table or not. Option and optgroup tags close an
 * open option or group before inserting. A nested select or a form control closes the list, and in
 * a table the table's own tags close it and are handled again. Closing pops to the select and lets
 * resetMode pick the mode from what stays open.
 */
#include "html/SelectModes.h"

namespace korvelin::builder {
namespace {

// The table's tags, which close a select list inside a table.
constexpr TagSet kClosesSelectInTable{
    GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
    GUMBO_TAG_THEAD,   GUMBO_TAG_TR,    GUMBO_TAG_TD,    GUMBO_TAG_TH,
};

}  // namespace

bool SelectModes::selectInScope() {
    // Walks down from the top, stopping above index 0, the document. Options and optgroups are
    // passed over, and any other element ends the search as out of scope: for select > optgroup >
    // option, the option and group are passed and the select is found.
    for (std::size_t i = stack_.size(); i-- > 1;) {
        work(1);
        const GumboTag tag = stack_[i].tag;
        if (tag == GUMBO_TAG_SELECT) return true;
        if (tag != GUMBO_TAG_OPTION && tag != GUMBO_TAG_OPTGROUP) return false;
    }
    return false;
}

void SelectModes::closeSelect() {
    popUntil(GUMBO_TAG_SELECT);
    resetMode();
}

bool SelectModes::inSelect(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_OPTION:
            if (currentTag() == GUMBO_TAG_OPTION) pop();
            insert(t);
            return false;
        case GUMBO_TAG_OPTGROUP:
            if (currentTag() == GUMBO_TAG_OPTION) pop();
            if (currentTag() == GUMBO_TAG_OPTGROUP) pop();
            insert(t);
            return false;
        case GUMBO_TAG_SELECT:
            // A select start tag inside a list ends it, and is dropped.
            if (selectInScope()) closeSelect();
            return false;
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_TEXTAREA:
            // With no select in scope the control is dropped; with one, the list is closed and
            // true has the control handled again in the mode resetMode chose.
            if (!selectInScope()) return false;
            closeSelect();
            return true;
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_TEMPLATE:
            headElement(t);
            return false;
        default:
            return false;  // anything else is dropped
    }
}

bool SelectModes::inSelectInTable(const HtmlToken& t) {
    if (!kClosesSelectInTable[t.tag]) return inSelect(t);
    closeSelect();
    return true;
}

bool SelectModes::endInSelect(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_OPTGROUP:
            // An option whose parent (the element just below it on the stack) is an optgroup is
            // closed first, so that the end tag closes the group as well.
            if (currentTag() == GUMBO_TAG_OPTION && stack_.size() > 2 &&
                stack_[stack_.size() - 2].tag == GUMBO_TAG_OPTGROUP) {
                pop();
            }
            if (currentTag() == GUMBO_TAG_OPTGROUP) pop();
            return false;
        case GUMBO_TAG_OPTION:
            if (currentTag() == GUMBO_TAG_OPTION) pop();
            return false;
        case GUMBO_TAG_SELECT:
            if (selectInScope()) closeSelect();
            return false;
        default:
            return false;
    }
}

bool SelectModes::endInSelectInTable(GumboTag tag) {
    if (!kClosesSelectInTable[tag]) return endInSelect(tag);
    // A table tag with no open element of its own in table scope is dropped, and the list stays
    // open.
    if (!inScope(tag, ElementGroups::kTableScopeBoundary)) return false;
    closeSelect();
    return true;
}

}  // namespace korvelin::builder
