/*
 * Parses an element's style attribute into an InlineStyle, keeping only display, visibility,
 * white-space (with white-space-collapse) and text-transform. InlineStyle::of cuts the attribute
 * at semicolons, splits each declaration at its first colon and strips an !important suffix. It
 * then hands the name and value to declare, which picks the property's parser. A value a parser
 * does not know leaves the style as it was. One Importance record, shared through a single call of
 * of, keeps a later plain declaration from replacing an earlier important one.
 */
#include "html/InlineStyle.h"

#include "base/Ascii.h"

namespace korvelin {
namespace {

// A display value: what it lays out as, and whether it makes its children blocks.
bool cssDisplay(std::string_view v, Display& display, bool& blockifies) {
    const auto is = [v](const char* name) { return Ascii::equalsNoCase(v, name); };
    // Set before the value is checked; on a false return the caller drops it along with display.
    blockifies = is("flex") || is("grid") || is("inline-flex") || is("inline-grid");
    if (is("none")) {
        display = Display::None;
    } else if (is("block") || is("flex") || is("grid") || is("list-item") || is("table") ||
               is("flow-root") || is("table-caption") || is("table-row-group") ||
               is("table-header-group") || is("table-footer-group")) {
        display = Display::Block;
    } else if (is("inline") || is("inline-block") || is("inline-flex") || is("inline-grid") ||
               is("inline-table") || is("contents") || is("ruby")) {
        display = Display::Inline;
    } else if (is("table-cell")) {
        display = Display::Cell;
    } else if (is("table-row")) {
        display = Display::Row;
    } else {
        return false;  // not a value we know: the declaration is dropped
    }
    return true;
}

// A keyword every property takes, given to an inherited one: true when `v`
// is one, with `slot` set as it says. revert leaves the element what its
// tag gives, as though nothing had been declared.
template <class T>
bool cssWideKeyword(std::string_view v, T initial, std::optional<Inherited<T>>& slot) {
    const auto is = [v](const char* name) { return Ascii::equalsNoCase(v, name); };
    // Both take the parent's value, since every property given to this is inherited; initial
    // stores the initial value as the element's own.
    if (is("inherit") || is("unset")) {
        slot = Inherited<T>{initial, true};
    } else if (is("initial")) {
        slot = Inherited<T>{initial, false};
    } else if (is("revert") || is("revert-layer")) {
        // Clears any earlier declaration as well, so "white-space: pre; white-space: revert"
        // leaves the slot empty.
        slot.reset();
    } else {
        return false;
    }
    return true;
}

// A value of white-space-collapse.
std::optional<WhiteSpace> whiteSpaceCollapse(std::string_view v) {
    if (Ascii::equalsNoCase(v, "collapse")) return WhiteSpace::Collapse;
    if (Ascii::equalsNoCase(v, "preserve") || Ascii::equalsNoCase(v, "break-spaces"))
        return WhiteSpace::Preserve;
    if (Ascii::equalsNoCase(v, "preserve-breaks")) return WhiteSpace::PreserveBreaks;
    return std::nullopt;
}

// A value of the white-space shorthand: one of its own keywords, or a
// white-space-collapse value and a wrap mode in either order (whether lines
// wrap changes no text).
std::optional<WhiteSpace> whiteSpace(std::string_view v) {
    const auto is = [v](const char* name) { return Ascii::equalsNoCase(v, name); };
    if (is("normal")) return WhiteSpace::Collapse;
    if (is("pre") || is("pre-wrap")) return WhiteSpace::Preserve;
    if (is("pre-line")) return WhiteSpace::PreserveBreaks;
    // An empty value would otherwise skip the loop and come out as Collapse.
    if (v.empty()) return std::nullopt;
    std::optional<WhiteSpace> collapse;
    bool wrapMode = false;
    // Splits the value into words at white space. For "nowrap preserve", nowrap sets wrapMode and
    // preserve sets collapse, giving Preserve. A lone "nowrap" gives Collapse. A second wrap word,
    // a second collapse value or any other word rejects the whole value.
    while (!v.empty()) {
        std::size_t end = 0;
        while (end < v.size() && !Ascii::isSpace(v[end])) ++end;
        const std::string_view word = v.substr(0, end);
        v = Ascii::trim(v.substr(end));
        if (Ascii::equalsNoCase(word, "wrap") || Ascii::equalsNoCase(word, "nowrap")) {
            if (wrapMode) return std::nullopt;
            wrapMode = true;
        } else if (auto c = whiteSpaceCollapse(word); c && !collapse) {
            collapse = c;
        } else {
            return std::nullopt;
        }
    }
    return collapse.value_or(WhiteSpace::Collapse);
}

std::optional<CaseTransform> textTransform(std::string_view v) {
    if (Ascii::equalsNoCase(v, "none")) return CaseTransform::None;
    if (Ascii::equalsNoCase(v, "uppercase")) return CaseTransform::Uppercase;
    if (Ascii::equalsNoCase(v, "lowercase")) return CaseTransform::Lowercase;
    if (Ascii::equalsNoCase(v, "capitalize")) return CaseTransform::Capitalize;
    return std::nullopt;  // full-width and the rest Chromium does not take
}

// Which declarations so far were !important, and so stay.
struct Importance {
    bool display = false;
    bool visibility = false;
    bool whiteSpace = false;
    bool textTransform = false;
};

// An inherited property's declaration: its own value, or a keyword.
template <class T>
void declareInherited(std::optional<T> value, std::string_view text, T initial,
                      std::optional<Inherited<T>>& slot, bool& slotImportant, bool important) {
    // This check comes before parsing, and an invalid value returns below without touching the
    // slot or its flag.
    if (slotImportant && !important) return;
    std::optional<Inherited<T>> declared;
    if (value) {
        declared = Inherited<T>{*value, false};
    } else if (!cssWideKeyword(text, initial, declared)) {
        return;
    }
    // declared may be empty after revert, and an important revert still locks the slot against
    // later plain declarations.
    slot = declared;
    slotImportant = important;
}

void declare(InlineStyle& style, Importance& was, std::string_view name, std::string_view value,
             bool important) {
    if (Ascii::equalsNoCase(name, "display")) {
        Display d{};
        bool blockifies = false;
        // The value is checked first, so an invalid important declaration does not mark display
        // important.
        if (!cssDisplay(value, d, blockifies) || (was.display && !important)) return;
        style.display = d;
        style.blockifies = blockifies;
        was.display = important;
    } else if (Ascii::equalsNoCase(name, "visibility")) {
        // Both hidden and collapse count as not visible.
        const bool visible = Ascii::equalsNoCase(value, "visible");
        if (!visible && !Ascii::equalsNoCase(value, "hidden") &&
            !Ascii::equalsNoCase(value, "collapse"))
            return;
        if (was.visibility && !important) return;
        style.visible = visible;
        was.visibility = important;
    } else if (Ascii::equalsNoCase(name, "white-space")) {
        declareInherited(whiteSpace(value), value, WhiteSpace::Collapse, style.whiteSpace,
                         was.whiteSpace, important);
    } else if (Ascii::equalsNoCase(name, "white-space-collapse")) {
        // Writes the same slot and importance flag as white-space, so the two override each other
        // in document order.
        declareInherited(whiteSpaceCollapse(value), value, WhiteSpace::Collapse, style.whiteSpace,
                         was.whiteSpace, important);
    } else if (Ascii::equalsNoCase(name, "text-transform")) {
        declareInherited(textTransform(value), value, CaseTransform::None, style.textTransform,
                         was.textTransform, important);
    }
}

}  // namespace

// Declarations with no colon are skipped, and so are empty ones such as those between ";;". Names
// the parsers do not know are ignored in declare.
InlineStyle InlineStyle::of(std::optional<std::string_view> attribute) {
    InlineStyle style;
    if (!attribute) return style;
    Importance was;
    std::string_view rest = *attribute;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view declaration = rest.substr(0, end);
        // With no semicolon left, the declaration is all the rest and the loop ends after it.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Ascii::trim(declaration.substr(0, colon));
        std::string_view value = Ascii::trim(declaration.substr(colon + 1));
        bool important = false;
        // Only the first '!' counts. "display: none !important" gives the value "none", marked
        // important. Anything after the '!' other than "important", as in "none !foo", drops the
        // declaration.
        if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
            important = Ascii::equalsNoCase(Ascii::trim(value.substr(bang + 1)), "important");
            if (!important) continue;
            value = Ascii::trim(value.substr(0, bang));
        }
        declare(style, was, name, value, important);
    }
    return style;
}

}  // namespace korvelin
