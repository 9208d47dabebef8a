/*
 * Builds svg and math islands during tree construction. foreignStartTag checks a start tag against
 * the current island element, declines HTML content and breakout tags, and hands the rest to
 * insertForeign. insertForeign gives attributes the parser's spelling, inserts the element and
 * records the island's root and stack depth. foreignEndTag closes island elements by name, and
 * cdata inserts CDATA text. foreignRoot_ and foreignDepth_, checked against stack_, are the shared
 * state that tells every method whether an island is open.
 */
#include "html/ForeignContent.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "base/Ascii.h"
#include "html/BuilderDeclined.h"

namespace korvelin::builder {
namespace {

using Rename = std::pair<std::string_view, std::string_view>;

// The attribute names the parser writes in mixed case on svg elements,
// sorted by their lower-case form.
constexpr std::array<Rename, 58> kSvgAttributes{{
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
}};

// Attributes with a namespace prefix lose it (the parser keeps the
// namespace aside); on any svg or math element.
constexpr std::array<Rename, 12> kForeignAttributes{{
    {"xlink:actuate", "actuate"},
    {"xlink:arcrole", "arcrole"},
    {"xlink:href", "href"},
    {"xlink:role", "role"},
    {"xlink:show", "show"},
    {"xlink:title", "title"},
    {"xlink:type", "type"},
    {"xml:base", "base"},
    {"xml:lang", "lang"},
    {"xml:space", "space"},
    {"xmlns", "xmlns"},
    {"xmlns:xlink", "xlink"},
}};

// Linear scan for the first entry whose lower-case name equals `name`; returns a pointer into the
// static table, or null when absent.
template <std::size_t N>
const std::string_view* renamed(const std::array<Rename, N>& table, std::string_view name) {
    for (const Rename& r : table) {
        if (r.first == name) return &r.second;
    }
    return nullptr;
}

// HTML start tags that end an island: the parser closes its elements and
// reads the tag as HTML.
constexpr TagSet kBreakout{
    GUMBO_TAG_B,      GUMBO_TAG_BIG,    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,  GUMBO_TAG_BR,
    GUMBO_TAG_CENTER, GUMBO_TAG_CODE,   GUMBO_TAG_DD,         GUMBO_TAG_DIV,   GUMBO_TAG_DL,
    GUMBO_TAG_DT,     GUMBO_TAG_EM,     GUMBO_TAG_EMBED,      GUMBO_TAG_H1,    GUMBO_TAG_H2,
    GUMBO_TAG_H3,     GUMBO_TAG_H4,     GUMBO_TAG_H5,         GUMBO_TAG_H6,    GUMBO_TAG_HEAD,
    GUMBO_TAG_HR,     GUMBO_TAG_I,      GUMBO_TAG_IMG,        GUMBO_TAG_LI,    GUMBO_TAG_LISTING,
    GUMBO_TAG_MENU,   GUMBO_TAG_META,   GUMBO_TAG_NOBR,       GUMBO_TAG_OL,    GUMBO_TAG_P,
    GUMBO_TAG_PRE,    GUMBO_TAG_RUBY,   GUMBO_TAG_S,          GUMBO_TAG_SMALL, GUMBO_TAG_SPAN,
    GUMBO_TAG_STRONG, GUMBO_TAG_STRIKE, GUMBO_TAG_SUB,        GUMBO_TAG_SUP,   GUMBO_TAG_TABLE,
    GUMBO_TAG_TT,     GUMBO_TAG_U,      GUMBO_TAG_UL,         GUMBO_TAG_VAR,
};

// MathML elements whose content is HTML text, not MathML: foreignText answers false while one is
// current.
constexpr TagSet kMathTextPoints{GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS,
                                 GUMBO_TAG_MTEXT};
// SVG elements whose content is HTML: text and start tags under them are not foreign.
constexpr TagSet kSvgHtmlPoints{GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE};

}  // namespace

bool ForeignContent::foreignText() const {
    // With no island open, text takes the ordinary HTML path.
    if (!foreignOpen()) return false;
    const Id id = current();
    const GumboNamespaceEnum ns = tree_.ns(id);
    // An HTML element on top inside an island means an integration point was entered.
    if (ns == GUMBO_NAMESPACE_HTML) return false;
    const GumboTag tag = tree_.tag(id);
    if (ns == GUMBO_NAMESPACE_MATHML && kMathTextPoints[tag]) return false;
    if (ns == GUMBO_NAMESPACE_SVG && kSvgHtmlPoints[tag]) return false;
    // annotation-xml becomes an HTML integration point only through its encoding attribute,
    // compared case-insensitively; with no attribute or another value its text stays foreign.
    if (ns == GUMBO_NAMESPACE_MATHML && tag == GUMBO_TAG_ANNOTATION_XML) {
        const HtmlTree::Attribute* encoding = tree_.attribute(id, "encoding");
        if (encoding != nullptr &&
            (Ascii::equalsNoCase(tree_.view(encoding->value), "text/html") ||
             Ascii::equalsNoCase(tree_.view(encoding->value), "application/xhtml+xml"))) {
            return false;
        }
    }
    return true;
}

void ForeignContent::insertForeign(const HtmlToken& t, GumboNamespaceEnum ns) {
    // Copy-on-write: the token is copied only once the first attribute actually needs a new name,
    // so most tags insert `t` as it is.
    HtmlToken adjusted;
    const HtmlToken* token = &t;
    for (std::size_t a = 0; a < t.attributes.size(); ++a) {
        const HtmlTree::Span nameSpan = t.attributes[a].first;
        const std::string_view name(t.text.data() + nameSpan.begin, nameSpan.size);
        const std::string_view* to = nullptr;
        if (ns == GUMBO_NAMESPACE_SVG) to = renamed(kSvgAttributes, name);
        // MathML's only mixed-case attribute; it is checked here instead of in a table.
        if (ns == GUMBO_NAMESPACE_MATHML && name == "definitionurl") {
            static constexpr std::string_view kDefinitionUrl = "definitionURL";
            to = &kDefinitionUrl;
        }
        // The prefixed names apply in both namespaces, tried only after the namespace's own
        // renames find nothing.
        if (to == nullptr) to = renamed(kForeignAttributes, name);
        // Skips names that need no change, such as xmlns, which maps to itself.
        if (to == nullptr || *to == name) continue;
        if (token == &t) {
            adjusted = t;
            token = &adjusted;
        }
        // The new name is appended to the copy's text and the span repointed. For example,
        // "viewbox" in a 40-byte text becomes the span {40, 7} over the appended "viewBox"; other
        // spans stay valid.
        const auto begin = static_cast<std::uint32_t>(adjusted.text.size());
        adjusted.text += *to;
        adjusted.attributes[a].first = {begin, static_cast<std::uint32_t>(to->size())};
    }
    // Taken before insert pushes the new element, so it tells whether this element starts the
    // island.
    const bool root = !foreignOpen();
    const Id id = insert(*token);
    setNamespace(id, ns);
    if (root) {
        foreignRoot_ = id;
        // The new element is on top of the stack, so its index is size - 1; foreignOpen checks
        // that slot still holds the root.
        foreignDepth_ = stack_.size() - 1;
    }
    // A self-closing element is popped at once; if it was the root, foreignOpen turns false
    // because the depth now reaches past the stack.
    if (t.selfClosing) pop();
}

void ForeignContent::foreignStartTag(const HtmlToken& t) {
    const Id id = current();
    const GumboNamespaceEnum ns = tree_.ns(id);
    // The current node is HTML, so an integration point is open, and HTML content is not built
    // here.
    if (ns == GUMBO_NAMESPACE_HTML) decline("HTML inside svg or math");
    const GumboTag at = tree_.tag(id);
    // mglyph and malignmark stay MathML inside a text point; any other tag there would be HTML.
    if (ns == GUMBO_NAMESPACE_MATHML && kMathTextPoints[at] && t.tag != GUMBO_TAG_MGLYPH &&
        t.tag != GUMBO_TAG_MALIGNMARK) {
        decline("HTML inside svg or math");
    }
    // svg inside annotation-xml opens an svg element in place of a MathML one.
    if (ns == GUMBO_NAMESPACE_MATHML && at == GUMBO_TAG_ANNOTATION_XML && t.tag == GUMBO_TAG_SVG) {
        return insertForeign(t, GUMBO_NAMESPACE_SVG);
    }
    // What remains here is an svg HTML point or an HTML-encoded annotation-xml, where the tag
    // would be HTML.
    if (!foreignText() && !(ns == GUMBO_NAMESPACE_MATHML && kMathTextPoints[at])) {
        decline("HTML inside svg or math");
    }
    // font breaks out only with one of these attributes; a bare font stays a foreign element.
    const bool fontBreaks =
        t.tag == GUMBO_TAG_FONT &&
        (attributeOf(t, "color") || attributeOf(t, "face") || attributeOf(t, "size"));
    if (kBreakout[t.tag] || fontBreaks) decline("an HTML element breaking out of svg or math");
    // The new element takes the current node's namespace.
    insertForeign(t, ns);
}

void ForeignContent::foreignEndTag() {
    // The parser closes the innermost island element of the end tag's name,
    // by the names as written; the end tag's "name" is all that stands
    // between "</" and ">", so "</svg >" closes nothing.
    const std::string_view written = in_.substr(tagStart_ + 2, pos_ - 1 - (tagStart_ + 2));
    // Walks down from the top and never examines index 0.
    for (std::size_t i = stack_.size(); i-- > 1;) {
        work(1);
        const Id id = stack_[i].id;
        // An HTML element marks the island's edge; nothing below it is searched.
        if (tree_.ns(id) == GUMBO_NAMESPACE_HTML) break;
        if (Ascii::equalsNoCase(tree_.tagName(id), written)) {
            // Drops the matched element and everything opened above it.
            stack_.resize(i);
            return;
        }
    }
    decline("an end tag leaving svg or math");
}

void ForeignContent::cdata() {
    // Skips the 9 bytes of "<![CDATA[".
    const std::size_t from = pos_ + 9;
    const std::size_t end = in_.find("]]>", from);
    if (end == std::string_view::npos) decline("a CDATA section that runs to the end");
    insertText(addText(from, end, false));
    // Resumes reading after the 3 bytes of "]]>".
    pos_ = end + 3;
}

}  // namespace korvelin::builder
