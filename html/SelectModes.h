#pragma once
#include "html/TableModes.h"

namespace korvelin::builder {

// The select list modes of the compact tree builder: in select, and in
// select in table, where the table's own tags close the list first. Each
// handler returns true when the token is to be handled again in the mode it
// switched to.
class SelectModes : protected TableModes {
protected:
    using TableModes::TableModes;

    bool inSelect(const HtmlToken& t);
    bool inSelectInTable(const HtmlToken& t);
    bool endInSelect(GumboTag tag);
    bool endInSelectInTable(GumboTag tag);

private:
    // A select is open with nothing but options and option groups in it.
    bool selectInScope();
    void closeSelect();
};

}  // namespace korvelin::builder
