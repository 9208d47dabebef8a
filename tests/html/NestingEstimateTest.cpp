// The nesting estimate: markup that only looks deep is not taken for deep
// nesting, and markup that nests is.
#include "html/NestingEstimate.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using korvelin::NestingEstimate;

namespace {

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(HtmlDocumentLimits, SloppyButFlatMarkupIsNotTakenForDeepNesting) {
    // Each of these closes its predecessor implicitly, as the parser does.
    for (const std::string piece : {"<p>para", "<li>item", "<tr><td>cell", "<option>o",
                                    "<dt>t<dd>d", "<a href=x>link", "<td>cell", "<h1>a<h2>b"}) {
        const std::string text = "<table>" + repeat(piece, 20000);
        EXPECT_LT(NestingEstimate::of(text, 1000), 50u) << piece;
    }
    // Script text is not markup.
    EXPECT_LT(NestingEstimate::of("<script>" + repeat("<div>", 5000) + "</script>", 1000), 10u);
    // Unclosed inline elements really nest.
    EXPECT_GT(NestingEstimate::of(repeat("<b>", 2000), 1000), 1000u);
    EXPECT_GT(NestingEstimate::of(repeat("<table><tr><td>", 400), 1000), 1000u);
}
