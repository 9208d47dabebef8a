#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvelin {

// How an element lays out. Skipped: laid out, but its contents are not (a
// block with hidden="until-found"); Cell and Row: a table cell and row, or
// what a style makes one.
enum class Display { Inline, Block, Paragraph, None, Replaced, LineBreak, Cell, Row, Skipped };

// What becomes of the white space in text: collapsed (normal, nowrap), kept
// (pre, pre-wrap, break-spaces), or collapsed but for its line breaks
// (pre-line).
enum class WhiteSpace : std::uint8_t { Collapse, Preserve, PreserveBreaks };

// The case text renders in (text-transform).
// MathItalic: what math sets a one-character mi in, the mathematical
// italic form of a Latin or Greek letter.
enum class CaseTransform : std::uint8_t { None, Uppercase, Lowercase, Capitalize, MathItalic };

// An inherited property as a style declares it: a value of its own, or the
// parent's (inherit, unset) in place of what the element's tag would give.
template <class T>
struct Inherited {
    T value{};
    bool fromParent = false;

    // What an element gets: what its style declares, else what its tag
    // gives, else its parent's value.
    static T resolve(const std::optional<Inherited>& declared, std::optional<T> byTag, T parent) {
        if (declared) return declared->fromParent ? parent : declared->value;
        return byTag.value_or(parent);
    }
};

// What an inline style attribute says about an element, for the only
// properties that decide whether and how text renders without a style sheet
// engine: display, visibility, white-space and text-transform. As in a
// browser, the last valid declaration wins unless an earlier one is
// !important.
struct InlineStyle {
    std::optional<Display> display;
    bool blockifies = false;  // a flex or grid container lays its child elements out as blocks
    std::optional<bool> visible;
    std::optional<Inherited<WhiteSpace>> whiteSpace;
    std::optional<Inherited<CaseTransform>> textTransform;

    // The style of an element whose style attribute is `attribute` (none
    // when the element has no such attribute).
    static InlineStyle of(std::optional<std::string_view> attribute);
    // Whether a style attribute of `value` leaves the element laid out as
    // its tag lays it out (one that sets colours, fonts or margins, say).
    static bool keepsLayout(std::string_view value) {
        const InlineStyle s = of(value);
        return !s.display && !s.blockifies && !s.visible && !s.whiteSpace && !s.textTransform;
    }
};

}  // namespace korvelin
