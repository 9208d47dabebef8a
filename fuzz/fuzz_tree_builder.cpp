// Bytes of an HTML file → the text the document reader prepares → the
// compact tree builder. Whatever tree the builder makes must be the tree the
// full HTML parser makes of the same text (less comments, which neither the
// walk nor innerText reads, and template contents, which they skip); a text
// it declines is the parser's alone. And the tables the reader finds in a
// tree whose cells were folded into their texts as they closed, and those it
// is handed row by row as they are read, must be the tables it finds in the
// whole tree, which is the parser's.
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
#include "tables/TableWalk.h"

namespace {

// Every stored table of the file, with its cells' rows and texts.
std::string tablesOf(const std::string& bytes, bool foldCells, bool streamed) {
    korvelin::HtmlLimits limits;
    limits.foldCells = foldCells;
    if (streamed) korvelin::TableWalk::streamTables(limits);
    const auto document = korvelin::HtmlDocument::fromBytes(bytes, limits);
    const auto walk = korvelin::TableWalk::collect(*document);
    if (!walk) return "failed: " + walk.error();
    std::string out;
    for (const auto& table : walk.value().tables()) {
        out += "table " + std::to_string(table.number) + " " + std::to_string(table.rows) + "x" +
               std::to_string(table.columns) + " " + std::to_string(table.headerRows) + " " +
               table.label + "\n";
        const auto cells = walk.value().cellsOf(table);
        const auto* cell = cells.data();
        for (std::size_t i = 0; i < table.cellCount; ++i, ++cell) {
            out += std::to_string(cell->row) + ": ";
            out += walk.value().text(*cell);
            out += "\n";
        }
    }
    return out;
}

}  // namespace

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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string whole = tablesOf(bytes, false, false);
    for (const bool streamed : {false, true}) {
        const std::string folded = tablesOf(bytes, true, streamed);
        if (folded != whole) {
            std::fprintf(stderr, "%s:\n%s\nwhole:\n%s\n", streamed ? "streamed" : "folded",
                         folded.c_str(), whole.c_str());
            korvelin::fuzz::fail("the tables read differ from those of the whole tree");
        }
    }
    return 0;
}
