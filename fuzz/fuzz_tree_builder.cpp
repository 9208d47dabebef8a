// Bytes of an HTML file → the text the document reader prepares → the
// compact tree builder. Whatever tree the builder makes must be the tree the
// full HTML parser makes of the same text (less comments, which neither the
// walk nor innerText reads, and template contents, which they skip); a text
// it declines is the parser's alone.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "Check.h"
#include "html/ControlCharacters.h"
#include "html/HtmlTreeBuilder.h"
#include "html/NestingEstimate.h"
#include "html/TextDecoder.h"
#include "support/TreeDump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser's own run time grows fast with nesting; small inputs keep
    // the comparison quick.
    if (size > (16u << 10)) return 0;
    std::string encoding;
    auto decoded = korvelin::TextDecoder::decode(
        std::string(reinterpret_cast<const char*>(data), size), &encoding);
    if (!decoded) return 0;
    std::string text = std::move(decoded).value();
    korvelin::TextDecoder::normalizeLineBreaks(text);
    korvelin::ControlCharacters::protect(text);
    if (korvelin::NestingEstimate::of(text, 1000) > 1000) return 0;
    const auto built = korvelin::HtmlTreeBuilder::build(text, std::size_t{1} << 30);
    if (!built.tree) return 0;
    const std::string mine = korvelin::test::dump(*built.tree);
    // The parser is given the text as the document reader gives it.
    const std::string parsers =
        korvelin::test::dumpParsed(korvelin::test::parserInput(text, built));
    if (mine != parsers) {
        std::fprintf(stderr, "builder:\n%s\nparser:\n%s\n", mine.c_str(), parsers.c_str());
        korvelin::fuzz::fail("the builder's tree differs from the parser's");
    }
    return 0;
}
