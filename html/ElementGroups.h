#pragma once
#include <gumbo.h>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace korvelin {

// A set of gumbo's element tags, tested in one lookup. It also keeps its
// members in a list, for the few callers that ask which of them is open
// last. Ids past GUMBO_TAG_LAST (elements without a gumbo tag, numbered by
// their users) are in no set.
class TagSet {
public:
    constexpr TagSet(std::initializer_list<GumboTag> tags) { add(tags); }
    constexpr TagSet(const TagSet& base, std::initializer_list<GumboTag> more) : TagSet(base) {
        add(more);
    }

    constexpr bool operator[](GumboTag t) const { return bits_[t]; }
    constexpr bool contains(int id) const {
        return id >= 0 && id <= GUMBO_TAG_LAST && bits_[static_cast<std::size_t>(id)];
    }
    constexpr const GumboTag* begin() const { return members_.data(); }
    constexpr const GumboTag* end() const { return members_.data() + count_; }

private:
    constexpr void add(std::initializer_list<GumboTag> tags) {
        for (const GumboTag t : tags) {
            if (bits_[t]) continue;
            bits_[t] = true;
            members_[count_++] = t;
        }
    }

    std::array<bool, GUMBO_TAG_LAST + 1> bits_{};
    std::array<GumboTag, 128> members_{};
    std::size_t count_ = 0;
};

// The groups of elements that the tree builder, the nesting estimate and
// innerText share. Where two of them need a different group of the same
// kind, each has its own name and says why.
struct ElementGroups {
    // The elements the parser treats as "special": an end tag that meets one
    // while looking for its element is ignored, and a new li stops there.
    static constexpr TagSet kSpecial{
        GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,     GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
        GUMBO_TAG_ASIDE,      GUMBO_TAG_BASE,       GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
        GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,       GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
        GUMBO_TAG_CAPTION,    GUMBO_TAG_CENTER,     GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
        GUMBO_TAG_MENUITEM,   GUMBO_TAG_DD,         GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
        GUMBO_TAG_DIV,        GUMBO_TAG_DL,         GUMBO_TAG_DT,       GUMBO_TAG_EMBED,
        GUMBO_TAG_FIELDSET,   GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,   GUMBO_TAG_FOOTER,
        GUMBO_TAG_FORM,       GUMBO_TAG_FRAME,      GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,
        GUMBO_TAG_H2,         GUMBO_TAG_H3,         GUMBO_TAG_H4,       GUMBO_TAG_H5,
        GUMBO_TAG_H6,         GUMBO_TAG_HEAD,       GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
        GUMBO_TAG_HR,         GUMBO_TAG_HTML,       GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,
        GUMBO_TAG_INPUT,      GUMBO_TAG_LI,         GUMBO_TAG_LINK,     GUMBO_TAG_LISTING,
        GUMBO_TAG_MARQUEE,    GUMBO_TAG_MENU,       GUMBO_TAG_META,     GUMBO_TAG_NAV,
        GUMBO_TAG_NOEMBED,    GUMBO_TAG_NOFRAMES,   GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT,
        GUMBO_TAG_OL,         GUMBO_TAG_P,          GUMBO_TAG_PARAM,    GUMBO_TAG_PLAINTEXT,
        GUMBO_TAG_PRE,        GUMBO_TAG_SCRIPT,     GUMBO_TAG_SECTION,  GUMBO_TAG_SELECT,
        GUMBO_TAG_SOURCE,     GUMBO_TAG_STYLE,      GUMBO_TAG_SUMMARY,  GUMBO_TAG_TABLE,
        GUMBO_TAG_TBODY,      GUMBO_TAG_TD,         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA,
        GUMBO_TAG_TFOOT,      GUMBO_TAG_TH,         GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,
        GUMBO_TAG_TR,         GUMBO_TAG_TRACK,      GUMBO_TAG_UL,       GUMBO_TAG_WBR,
        GUMBO_TAG_XMP,
    };
    // The estimate stops at more: main, keygen and image as the standard has
    // them, and the svg and MathML elements, so that it errs on the deep side
    // where the builder (which declines those) must match the parser exactly.
    static constexpr TagSet kSpecialForEstimate{
        kSpecial,
        {GUMBO_TAG_MAIN, GUMBO_TAG_IMAGE, GUMBO_TAG_KEYGEN, GUMBO_TAG_MI, GUMBO_TAG_MO,
         GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT, GUMBO_TAG_ANNOTATION_XML,
         GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_SVG, GUMBO_TAG_MATH}};

    // Where the search for an element "in scope" stops.
    static constexpr TagSet kScopeBoundary{
        GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,   GUMBO_TAG_TABLE,   GUMBO_TAG_TD,
        GUMBO_TAG_TH,     GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE};
    static constexpr TagSet kButtonScopeBoundary{kScopeBoundary, {GUMBO_TAG_BUTTON}};
    static constexpr TagSet kListScopeBoundary{kScopeBoundary, {GUMBO_TAG_OL, GUMBO_TAG_UL}};
    static constexpr TagSet kTableScopeBoundary{GUMBO_TAG_HTML, GUMBO_TAG_TABLE,
                                                GUMBO_TAG_TEMPLATE};

    // Elements an open end tag closes by implication.
    static constexpr TagSet kImpliedEnd{GUMBO_TAG_DD,     GUMBO_TAG_DT,       GUMBO_TAG_LI,
                                        GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP, GUMBO_TAG_P,
                                        GUMBO_TAG_RP,     GUMBO_TAG_RT};

    static constexpr TagSet kFormatting{
        GUMBO_TAG_A,      GUMBO_TAG_B,      GUMBO_TAG_BIG,  GUMBO_TAG_CODE, GUMBO_TAG_EM,
        GUMBO_TAG_FONT,   GUMBO_TAG_I,      GUMBO_TAG_NOBR, GUMBO_TAG_S,    GUMBO_TAG_SMALL,
        GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT,   GUMBO_TAG_U};

    static constexpr TagSet kHeadings{GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3,
                                      GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6};

    // Start tags that close an open p and do nothing else special.
    static constexpr TagSet kBlockStart{
        GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,      GUMBO_TAG_BLOCKQUOTE,
        GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,        GUMBO_TAG_DIV,
        GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
        GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,     GUMBO_TAG_MENU,
        GUMBO_TAG_MAIN,    GUMBO_TAG_NAV,      GUMBO_TAG_OL,         GUMBO_TAG_P,
        GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,  GUMBO_TAG_UL};
    // Every start tag that closes an open p: the blocks above and those with
    // rules of their own besides (headings, lists items, pre, form, table, …).
    static constexpr TagSet kClosesParagraph{
        kBlockStart,
        {GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6,
         GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_FORM, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_TABLE,
         GUMBO_TAG_HR, GUMBO_TAG_XMP, GUMBO_TAG_LI, GUMBO_TAG_DD, GUMBO_TAG_DT}};

    // End tags that close their element, when in scope, with the implied end
    // tags before it.
    static constexpr TagSet kBlockEnd{
        GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE,
        GUMBO_TAG_BUTTON,  GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
        GUMBO_TAG_DIV,     GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION,
        GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
        GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,
        GUMBO_TAG_OL,      GUMBO_TAG_PRE,     GUMBO_TAG_SECTION,  GUMBO_TAG_SUMMARY,
        GUMBO_TAG_UL};

    // Elements without content or end tag.
    static constexpr TagSet kVoid{
        GUMBO_TAG_AREA,  GUMBO_TAG_BASE,  GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
        GUMBO_TAG_BR,    GUMBO_TAG_COL,   GUMBO_TAG_EMBED,    GUMBO_TAG_HR,
        GUMBO_TAG_IMG,   GUMBO_TAG_IMAGE, GUMBO_TAG_INPUT,    GUMBO_TAG_KEYGEN,
        GUMBO_TAG_LINK,  GUMBO_TAG_META,  GUMBO_TAG_PARAM,    GUMBO_TAG_SOURCE,
        GUMBO_TAG_TRACK, GUMBO_TAG_WBR,   GUMBO_TAG_FRAME,    GUMBO_TAG_MENUITEM};

    // The start tags of a table's own structure: inside a caption or a cell
    // they close it first, and outside a table they are dropped.
    static constexpr TagSet kTableStructure{GUMBO_TAG_CAPTION, GUMBO_TAG_COL,   GUMBO_TAG_COLGROUP,
                                            GUMBO_TAG_TBODY,   GUMBO_TAG_TD,    GUMBO_TAG_TFOOT,
                                            GUMBO_TAG_TH,      GUMBO_TAG_THEAD, GUMBO_TAG_TR};
    // A table and the row groups and rows in it: content met while one of
    // them is the current element goes in front of the table, and a table
    // start tag there closes the open table.
    static constexpr TagSet kTableParts{GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                        GUMBO_TAG_THEAD, GUMBO_TAG_TR};
    static constexpr TagSet kRowGroups{GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD};
    static constexpr TagSet kCells{GUMBO_TAG_TD, GUMBO_TAG_TH};

    // Start tags inside svg or math that end the foreign island.
    static constexpr TagSet kBreaksOutOfForeign{
        GUMBO_TAG_B,       GUMBO_TAG_BIG,    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
        GUMBO_TAG_BR,      GUMBO_TAG_CENTER, GUMBO_TAG_CODE,       GUMBO_TAG_DD,
        GUMBO_TAG_DIV,     GUMBO_TAG_DL,     GUMBO_TAG_DT,         GUMBO_TAG_EM,
        GUMBO_TAG_EMBED,   GUMBO_TAG_H1,     GUMBO_TAG_H2,         GUMBO_TAG_H3,
        GUMBO_TAG_H4,      GUMBO_TAG_H5,     GUMBO_TAG_H6,         GUMBO_TAG_HEAD,
        GUMBO_TAG_HR,      GUMBO_TAG_I,      GUMBO_TAG_IMG,        GUMBO_TAG_LI,
        GUMBO_TAG_LISTING, GUMBO_TAG_MENU,   GUMBO_TAG_META,       GUMBO_TAG_NOBR,
        GUMBO_TAG_OL,      GUMBO_TAG_P,      GUMBO_TAG_PRE,        GUMBO_TAG_RUBY,
        GUMBO_TAG_S,       GUMBO_TAG_SMALL,  GUMBO_TAG_SPAN,       GUMBO_TAG_STRONG,
        GUMBO_TAG_STRIKE,  GUMBO_TAG_SUB,    GUMBO_TAG_SUP,        GUMBO_TAG_TABLE,
        GUMBO_TAG_TT,      GUMBO_TAG_U,      GUMBO_TAG_UL,         GUMBO_TAG_VAR,
        GUMBO_TAG_FONT};

    // innerText: HTML elements a browser does not render (display: none).
    static constexpr TagSet kNotRendered{GUMBO_TAG_SCRIPT,  GUMBO_TAG_STYLE,    GUMBO_TAG_TEMPLATE,
                                         GUMBO_TAG_HEAD,    GUMBO_TAG_TITLE,    GUMBO_TAG_NOSCRIPT,
                                         GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_DATALIST,
                                         GUMBO_TAG_AREA,    GUMBO_TAG_BASE,     GUMBO_TAG_BASEFONT,
                                         GUMBO_TAG_LINK,    GUMBO_TAG_META,     GUMBO_TAG_PARAM,
                                         GUMBO_TAG_RP,      GUMBO_TAG_SOURCE,   GUMBO_TAG_TRACK};
    // innerText: replaced elements, which stand as one unit without text
    // (input too, unless hidden).
    static constexpr TagSet kReplaced{GUMBO_TAG_IMG,    GUMBO_TAG_TEXTAREA, GUMBO_TAG_IFRAME,
                                      GUMBO_TAG_CANVAS, GUMBO_TAG_VIDEO,    GUMBO_TAG_AUDIO,
                                      GUMBO_TAG_EMBED,  GUMBO_TAG_METER,    GUMBO_TAG_PROGRESS,
                                      GUMBO_TAG_KEYGEN, GUMBO_TAG_FRAME};
    // innerText: elements a browser's style sheet makes display: block (p,
    // with its margins, and option, block only in a select, apart).
    static constexpr TagSet kDisplayBlock{
        GUMBO_TAG_ADDRESS,  GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE,
        GUMBO_TAG_BODY,     GUMBO_TAG_CENTER,     GUMBO_TAG_DD,      GUMBO_TAG_DETAILS,
        GUMBO_TAG_DIR,      GUMBO_TAG_DIV,        GUMBO_TAG_DL,      GUMBO_TAG_DT,
        GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,
        GUMBO_TAG_FORM,     GUMBO_TAG_FRAMESET,   GUMBO_TAG_H1,      GUMBO_TAG_H2,
        GUMBO_TAG_H3,       GUMBO_TAG_H4,         GUMBO_TAG_H5,      GUMBO_TAG_H6,
        GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,     GUMBO_TAG_HR,      GUMBO_TAG_HTML,
        GUMBO_TAG_LEGEND,   GUMBO_TAG_LI,         GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,
        GUMBO_TAG_MENU,     GUMBO_TAG_NAV,        GUMBO_TAG_OL,      GUMBO_TAG_PLAINTEXT,
        GUMBO_TAG_PRE,      GUMBO_TAG_SECTION,    GUMBO_TAG_SUMMARY, GUMBO_TAG_TABLE,
        GUMBO_TAG_UL,       GUMBO_TAG_XMP,        GUMBO_TAG_CAPTION};
    // Elements whose white space is kept as written.
    static constexpr TagSet kPreformatted{GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_XMP,
                                          GUMBO_TAG_PLAINTEXT};
};

}  // namespace korvelin
