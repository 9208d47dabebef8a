#pragma once
#include <optional>
#include <string_view>

namespace korvelin {

// How an element lays out. Skipped: laid out, but its contents are not (a
// block with hidden="until-found"); Cell and Row: a table cell and row, or
// what a style makes one.
enum class Display { Inline, Block, Paragraph, None, Replaced, LineBreak, Cell, Row, Skipped };

// What an inline style attribute says about an element, for the only
// properties that decide whether and how text renders without a style sheet
// engine: display and visibility. As in a browser, the last valid
// declaration wins unless an earlier one is !important.
struct InlineStyle {
    std::optional<Display> display;
    bool blockifies = false;  // a flex or grid container lays its child elements out as blocks
    std::optional<bool> visible;

    // The style of an element whose style attribute is `attribute` (none
    // when the element has no such attribute).
    static InlineStyle of(std::optional<std::string_view> attribute);
};

}  // namespace korvelin
