#include "html/InlineStyle.h"

#include "base/Ascii.h"

namespace korvelin {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && Ascii::isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && Ascii::isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A display value: what it lays out as, and whether it makes its children blocks.
bool cssDisplay(std::string_view v, Display& display, bool& blockifies) {
    const auto is = [v](const char* name) { return Ascii::equalsNoCase(v, name); };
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

}  // namespace

InlineStyle InlineStyle::of(std::optional<std::string_view> attribute) {
    InlineStyle style;
    if (!attribute) return style;
    bool displayImportant = false;
    bool visibilityImportant = false;
    std::string_view rest = *attribute;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view declaration = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trim(declaration.substr(0, colon));
        std::string_view value = trim(declaration.substr(colon + 1));
        bool important = false;
        if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
            important = Ascii::equalsNoCase(trim(value.substr(bang + 1)), "important");
            if (!important) continue;
            value = trim(value.substr(0, bang));
        }
        if (Ascii::equalsNoCase(name, "display")) {
            Display d{};
            bool blockifies = false;
            if (!cssDisplay(value, d, blockifies) || (displayImportant && !important)) continue;
            style.display = d;
            style.blockifies = blockifies;
            displayImportant = important;
        } else if (Ascii::equalsNoCase(name, "visibility")) {
            const bool visible = Ascii::equalsNoCase(value, "visible");
            if (!visible && !Ascii::equalsNoCase(value, "hidden") &&
                !Ascii::equalsNoCase(value, "collapse"))
                continue;
            if (visibilityImportant && !important) continue;
            style.visible = visible;
            visibilityImportant = important;
        }
    }
    return style;
}

}  // namespace korvelin
