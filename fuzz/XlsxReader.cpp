/*
 * Reads an xlsx workbook from raw bytes. unzip walks the zip's central directory, inflating each
 * entry with zlib and checking its CRC-32. readParts parses the workbook, shared-string and
 * first-sheet parts into Element trees with a small XML parser, keeping the sheet names and the
 * text cells. read chains the two, finding parts by fixed names. Every refusal throws Refused from
 * where it arises; the public entry points catch it, store its message as the error and clear what
 * they had read, so a result holds either data or an error.
 */
#include "XlsxReader.h"

#define ZLIB_CONST
#include <zlib.h>

#include <utility>

#include "Utf8.h"

namespace korvelin::fuzz {

namespace {

// Thrown at the first thing refused, caught at the public entry points: the
// reader has many places that can refuse and nothing to undo.
struct Refused {
    // The message; parse puts the part's name in front of it before rethrowing.
    std::string what;
};

// Being noreturn lets findEndRecord and cellText end on a call to it with no return statement.
[[noreturn]] void refuse(std::string what) {
    throw Refused{std::move(what)};
}

// ---- the zip ----

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
// The fixed parts of a local header, a directory entry and the end record, before their variable
// names, extra fields and comments.
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
// Far more than any workbook of the fuzz targets; a damaged size field must
// not make the reader ask for gigabytes.
constexpr std::uint32_t kMaxEntry = 64u << 20;

// Reads width bytes as a little-endian number, so 50 4B 03 04 gives 0x04034b50. The range test
// compares at before subtracting, so an offset past the end cannot wrap. Every read of the zip
// goes through here.
std::uint32_t little(std::string_view bytes, std::size_t at, int width) {
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(width))
        refuse("a zip record runs past the end of the file");
    std::uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

std::size_t findEndRecord(std::string_view bytes) {
    if (bytes.size() < kEndSize) refuse("too short for a zip");
    // The record ends the file, after a comment of up to 65,535 bytes.
    for (std::size_t at = bytes.size() - kEndSize;; --at) {
        // A signature counts only when the comment length at offset 20 makes the record end
        // exactly at the file's end, so four matching bytes inside a comment are passed over.
        if (little(bytes, at, 4) == kEndRecord &&
            at + kEndSize + little(bytes, at + 20, 2) == bytes.size())
            return at;
        // Testing at == 0 before the decrement keeps the unsigned position from wrapping. The scan
        // reaches no more than 65,535 bytes back from the latest start a record can have.
        if (at == 0 || bytes.size() - kEndSize - at > 0xFFFF) break;
    }
    refuse("no end record of a zip");
}

// size is the directory's uncompressed size, and out is made exactly that long. Negative window
// bits ask zlib for raw deflate with no header. One Z_FINISH call must end the stream, use all the
// input and fill all the output, so data inflating to more or less than size is refused. Method 0
// is stored, 8 is deflate.
std::string inflated(std::string_view data, std::uint32_t method, std::uint32_t size) {
    if (size > kMaxEntry) refuse("a zip entry larger than the reader takes");
    if (method == 0) {
        if (data.size() != size) refuse("a stored zip entry whose sizes differ");
        return std::string(data);
    }
    if (method != 8) refuse("a zip entry neither stored nor deflated");
    std::string out(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) refuse("zlib could not start");
    stream.next_in = reinterpret_cast<const Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
    // Runs before any refusal, so zlib's state is released on every path after a successful start.
    inflateEnd(&stream);
    if (!whole) refuse("a zip entry does not inflate to its size");
    return out;
}

// One entry of the central directory at `at`, read into `archive`; returns
// where the next one starts. The directory runs from `directory` to `end`.
std::size_t readEntry(std::string_view bytes, std::size_t at, std::size_t directory,
                      std::size_t end, XlsxReader::Archive& archive) {
    // Directory fields sit at fixed offsets: flags 8, method 10, CRC 16, packed size 20, size 24,
    // then name, extra and comment lengths at 28, 30 and 32, and the local header offset at 42. An
    // entry with a 15-byte name and no extra field or comment ends 61 bytes after it starts.
    if (little(bytes, at, 4) != kCentralHeader) refuse("a damaged zip directory entry");
    const std::uint32_t flags = little(bytes, at + 8, 2);
    const std::uint32_t method = little(bytes, at + 10, 2);
    const std::uint32_t crc = little(bytes, at + 16, 4);
    const std::uint32_t packed = little(bytes, at + 20, 4);
    const std::uint32_t size = little(bytes, at + 24, 4);
    const std::size_t nameLength = little(bytes, at + 28, 2);
    const std::size_t next =
        at + kCentralSize + nameLength + little(bytes, at + 30, 2) + little(bytes, at + 32, 2);
    const std::uint32_t local = little(bytes, at + 42, 4);
    // Tested before the name is cut out, so the name lies inside the directory.
    if (next > end) refuse("a zip directory entry runs past the directory");
    const std::string name(bytes.substr(at + kCentralSize, nameLength));
    if ((flags & 1) != 0) refuse("an encrypted zip entry");
    // All ones in these 32-bit fields mark a value kept in a zip64 extra field, which this reader
    // refuses.
    if (packed == 0xFFFFFFFF || size == 0xFFFFFFFF || local == 0xFFFFFFFF) refuse("a zip64 entry");

    if (little(bytes, local, 4) != kLocalHeader) refuse("a damaged zip entry header: " + name);
    const std::size_t localName = little(bytes, local + 26, 2);
    // The local extra field need not be the directory's: the writer's zip64
    // mode puts one only here.
    const std::size_t data = local + kLocalSize + localName + little(bytes, local + 28, 2);
    // The packed data must end at or before the directory's start; testing data first keeps the
    // subtraction from wrapping.
    if (data > directory || directory - data < packed)
        refuse("a zip entry runs into the directory: " + name);
    if (bytes.substr(local + kLocalSize, localName) != name)
        refuse("a zip entry named otherwise in the directory: " + name);
    std::string content = inflated(bytes.substr(data, packed), method, size);
    // The CRC-32 is taken over the inflated content, starting from zlib's initial value.
    const auto sum = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()),
                           static_cast<uInt>(content.size()));
    if (sum != crc) refuse("a zip entry fails its CRC-32: " + name);
    // emplace reports false for a name already read, so a duplicate is refused instead of
    // replacing the first.
    if (!archive.entries.emplace(name, std::move(content)).second)
        refuse("a zip entry twice: " + name);
    return next;
}

// ---- the XML ----

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
    std::string text;  // the character data directly inside, decoded

    // Gives the first attribute with that key, or nullptr; the parser refuses duplicates, so there
    // is at most one.
    const std::string* attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key) return &v;
        }
        return nullptr;
    }
    // Gives the single child with that name, refusing none or two; children with other names are
    // passed over.
    const Element& only(std::string_view child) const {
        const Element* found = nullptr;
        for (const Element& c : children) {
            if (c.name != child) continue;
            if (found) refuse("<" + name + "> holds <" + std::string(child) + "> twice");
            found = &c;
        }
        if (!found) refuse("<" + name + "> without <" + std::string(child) + ">");
        return *found;
    }
};

// The Char production of XML 1.0.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only ASCII letters, digits and the four punctuation marks, so a name holding any other byte is
// refused.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_' || c == '-' || c == '.';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The XML the writer's library produces: a declaration, then elements,
// attributes, text and references; no comments, CDATA, DOCTYPE or
// processing instructions, which it never writes.
class XmlParser {
public:
    // in_ is only a view, so the text must outlive the parser.
    explicit XmlParser(std::string_view text) : in_(text) {}

    // The whole input is decoded and checked first, so no later step meets bad UTF-8 or a
    // forbidden character, NUL included. The declaration is skipped up to its "?>" without reading
    // its contents. The root sits at depth 0, and only white space may follow it.
    Element document() {
        const auto points = Utf8::decode(in_);
        if (!points) refuse("XML that is not UTF-8");
        for (const char32_t c : *points) {
            if (!isXmlChar(c))
                refuse("a character XML forbids: " + std::to_string(static_cast<unsigned>(c)));
        }
        if (in_.starts_with("<?xml")) {
            const std::size_t end = in_.find("?>");
            if (end == std::string_view::npos) refuse("an XML declaration never closed");
            at_ = end + 2;
        }
        skipSpace();
        Element root = element(0);
        skipSpace();
        if (at_ != in_.size()) refuse("text after the XML root element");
        return root;
    }

private:
    // element refuses a depth above this, so at most 33 levels nest and the recursion stays
    // bounded.
    static constexpr int kMaxDepth = 32;

    bool atEnd() const { return at_ >= in_.size(); }
    // At the end it gives '\0', which document has already refused as content, so no test on it
    // can match.
    char peek() const { return atEnd() ? '\0' : in_[at_]; }
    void skipSpace() {
        while (!atEnd() && isXmlSpace(in_[at_])) ++at_;
    }
    void expect(char c) {
        if (peek() != c)
            refuse(std::string("XML: '") + c + "' expected at byte " + std::to_string(at_));
        ++at_;
    }

    std::string name() {
        const std::size_t start = at_;
        while (!atEnd() && isNameChar(in_[at_])) ++at_;
        if (at_ == start) refuse("XML: a name expected at byte " + std::to_string(at_));
        return std::string(in_.substr(start, at_ - start));
    }

    // A reference after its '&', decoded into `out`.
    void reference(std::string& out) {
        // Everything up to the next ';' is the reference. A numeric one is '#' and decimal digits
        // or '#x' and hex digits, one to eight of them. hexValue reads letters too, so the base
        // test refuses 'a' in a decimal reference, and eight digits keep the value inside
        // char32_t. "#x20AC" gives 0x20AC, written as E2 82 AC; 0 or anything past 0x10FFFF is
        // refused.
        const std::size_t end = in_.find(';', at_);
        if (end == std::string_view::npos) refuse("XML: a reference never closed");
        const std::string_view ref = in_.substr(at_, end - at_);
        at_ = end + 1;
        static const std::pair<std::string_view, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [key, c] : named) {
            if (ref == key) {
                out += c;
                return;
            }
        }
        const bool hex = ref.starts_with("#x");
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (!ref.starts_with("#") || digits.empty() || digits.size() > 8)
            refuse("XML: an unknown reference &" + std::string(ref) + ";");
        const char32_t base = hex ? 16 : 10;
        char32_t value = 0;
        for (const char d : digits) {
            const int v = hexValue(d);
            if (v < 0 || static_cast<char32_t>(v) >= base) refuse("XML: a bad character reference");
            value = value * base + static_cast<char32_t>(v);
        }
        if (!isXmlChar(value)) refuse("XML: a reference to a character XML forbids");
        Utf8::append(out, value);
    }

    // Text up to `stop`, references decoded and line ends made "\n".
    std::string text(char stop) {
        std::string out;
        while (!atEnd() && in_[at_] != stop) {
            const char c = in_[at_++];
            if (c == '&') {
                reference(out);
            } else if (c == '<') {
                refuse("XML: '<' inside an attribute value");
            } else if (c == '\r') {
                if (peek() == '\n') ++at_;
                out += '\n';
            } else {
                out += c;
            }
        }
        return out;
    }

    void attributes(Element& e) {
        for (;;) {
            // The position before the spaces lets the check below refuse an attribute that follows
            // a name or value with no white space between, as in r="A1"t="s".
            const std::size_t before = at_;
            skipSpace();
            if (peek() == '/' || peek() == '>') return;
            if (at_ == before) refuse("XML: attributes not apart");
            std::string key = name();
            skipSpace();
            expect('=');
            skipSpace();
            const char quote = peek();
            if (quote != '"' && quote != '\'') refuse("XML: an attribute value without quotes");
            ++at_;
            std::string value = text(quote);
            expect(quote);
            // White space in an attribute value reads as spaces.
            for (char& c : value) {
                if (c == '\t' || c == '\n') c = ' ';
            }
            if (e.attribute(key)) refuse("XML: an attribute twice: " + key);
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
    }

    // Text in an element gathers into one string even when children come between its pieces. A
    // self-closing tag returns with neither children nor text.
    Element element(int depth) {
        if (depth > kMaxDepth) refuse("XML nested too deep");
        expect('<');
        Element e;
        e.name = name();
        attributes(e);
        if (peek() == '/') {
            ++at_;
            expect('>');
            return e;
        }
        expect('>');
        for (;;) {
            if (atEnd()) refuse("XML: <" + e.name + "> never closed");
            if (in_[at_] != '<') {
                e.text += text('<');
                continue;
            }
            if (in_.substr(at_).starts_with("</")) break;
            if (in_.substr(at_).starts_with("<!") || in_.substr(at_).starts_with("<?"))
                refuse("XML markup the writer does not write, at byte " + std::to_string(at_));
            e.children.push_back(element(depth + 1));
        }
        // Steps over "</". The end tag's name must match, and white space may come before its '>'.
        at_ += 2;
        if (name() != e.name) refuse("XML: <" + e.name + "> closed by another end tag");
        skipSpace();
        expect('>');
        return e;
    }

    std::string_view in_;
    std::size_t at_ = 0;
};

// The root check is inside the try, so its message also gets the part's name. throw; rethrows the
// same object, so the longer message reaches the public catch.
Element parse(std::string_view xml, std::string_view root, const char* part) {
    try {
        Element e = XmlParser(xml).document();
        if (e.name != root) refuse("a root element other than <" + std::string(root) + ">");
        return e;
    } catch (Refused& r) {
        r.what = std::string(part) + ": " + r.what;
        throw;
    }
}

// ---- the sheet ----

// The text of one <t>, with the format's "_xHHHH_" escapes decoded.
std::string textOf(const Element& t) {
    // The <t> must hold only text, and text that starts or ends in white space needs
    // xml:space="preserve". An escape is '_', 'x', four hex digits and '_', seven bytes in all, so
    // "a_x0041_b" gives "aAb". An underscore without that shape is copied as it is.
    if (!t.children.empty()) refuse("<t> holding elements");
    const std::string& raw = t.text;
    const std::string* space = t.attribute("xml:space");
    if (!raw.empty() && (isXmlSpace(raw.front()) || isXmlSpace(raw.back())) &&
        (!space || *space != "preserve"))
        refuse("a text with white space at an edge, not marked to be kept");
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        const bool escape = raw[i] == '_' && i + 7 <= raw.size() && raw[i + 1] == 'x' &&
                            raw[i + 6] == '_' && hexValue(raw[i + 2]) >= 0 &&
                            hexValue(raw[i + 3]) >= 0 && hexValue(raw[i + 4]) >= 0 &&
                            hexValue(raw[i + 5]) >= 0;
        if (!escape) {
            out += raw[i++];
            continue;
        }
        char32_t value = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k)
            value = value * 16 + static_cast<char32_t>(hexValue(raw[k]));
        // Four hex digits reach only U+FFFF, so a surrogate is the one value left to refuse.
        if (value >= 0xD800 && value <= 0xDFFF) refuse("an escape of a lone surrogate");
        Utf8::append(out, value);
        i += 7;
    }
    return out;
}

// A string item (<si>) or an inline string (<is>): one <t>, or runs of rich
// text each with its <t>.
std::string stringOf(const Element& item) {
    // <t> and <r> parts are joined in order. Only the <t> of a run is read, its other children
    // passed over; any other child of the item is refused.
    std::string out;
    for (const Element& part : item.children) {
        if (part.name == "t") {
            out += textOf(part);
        } else if (part.name == "r") {
            out += textOf(part.only("t"));
        } else {
            refuse("<" + part.name + "> inside a string");
        }
    }
    return out;
}

// Takes one to nine digits with no leading zero, so "0" and "012" are refused, and the largest,
// 999,999,999, fits in 32 bits.
std::uint32_t number(std::string_view digits, const char* what) {
    if (digits.empty() || digits.size() > 9 || digits[0] == '0')
        refuse(std::string("a bad ") + what + ": \"" + std::string(digits) + "\"");
    std::uint32_t value = 0;
    for (const char d : digits) {
        if (d < '0' || d > '9')
            refuse(std::string("a bad ") + what + ": \"" + std::string(digits) + "\"");
        value = value * 10 + static_cast<std::uint32_t>(d - '0');
    }
    return value;
}

// "AB12" as column 28 of row 12.
std::pair<std::uint32_t, std::uint32_t> place(std::string_view reference) {
    // Takes up to three capital letters counted from A = 1, so AB is 1 × 26 + 2 = 28, and the rest
    // must be a row number. Lower case leaves column 0 and is refused, 16,384 is the largest
    // column, and a fourth letter reaches number and fails there.
    std::uint32_t column = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 3; ++i)
        column = column * 26 + static_cast<std::uint32_t>(reference[i] - 'A' + 1);
    if (column == 0 || column > 16'384)
        refuse("a bad cell reference: \"" + std::string(reference) + "\"");
    return {column, number(reference.substr(i), "cell reference")};
}

// Only inline and shared strings are taken. A cell without t counts as a number and, like any
// other type, is refused.
std::string cellText(const Element& c, const std::vector<std::string>& shared) {
    const std::string* type = c.attribute("t");
    if (type && *type == "inlineStr") return stringOf(c.only("is"));
    if (type && *type == "s") {
        const Element& v = c.only("v");
        // Index 0 has no digits to refuse a leading zero by.
        const std::uint32_t index = v.text == "0" ? 0 : number(v.text, "shared string index");
        if (index >= shared.size()) refuse("a shared string index past the strings");
        return shared[index];
    }
    refuse("a cell that is not text, of type \"" + (type ? *type : std::string("n")) + "\"");
}

// Rows must rise strictly by number and cells strictly by column, and each cell must name its own
// row. A row with no cells is dropped. Cells keep their column numbers, so gaps stay visible.
std::vector<XlsxReader::Row> rowsOf(const Element& sheet, const std::vector<std::string>& shared) {
    std::vector<XlsxReader::Row> rows;
    std::uint32_t lastRow = 0;
    for (const Element& row : sheet.only("sheetData").children) {
        if (row.name != "row") refuse("<" + row.name + "> among the rows");
        const std::string* r = row.attribute("r");
        if (!r) refuse("a row without its number");
        XlsxReader::Row read{number(*r, "row number"), {}};
        if (read.number <= lastRow) refuse("a row out of order: " + *r);
        lastRow = read.number;
        for (const Element& c : row.children) {
            if (c.name != "c") refuse("<" + c.name + "> among the cells");
            const std::string* ref = c.attribute("r");
            if (!ref) refuse("a cell without its place");
            const auto [column, inRow] = place(*ref);
            if (inRow != read.number) refuse("a cell outside its row: " + *ref);
            if (!read.cells.empty() && column <= read.cells.back().column)
                refuse("a cell out of order: " + *ref);
            read.cells.push_back({column, cellText(c, shared)});
        }
        if (!read.cells.empty()) rows.push_back(std::move(read));
    }
    return rows;
}

}  // namespace

XlsxReader::Archive XlsxReader::unzip(std::string_view bytes) {
    Archive archive;
    try {
        const std::size_t end = findEndRecord(bytes);
        // The end record holds disk numbers at 4 and 6, entries on this disk at 8, total entries
        // at 10, directory length at 12 and directory offset at 16.
        const std::uint32_t entries = little(bytes, end + 10, 2);
        const std::uint32_t length = little(bytes, end + 12, 4);
        const std::uint32_t start = little(bytes, end + 16, 4);
        if (little(bytes, end + 4, 2) != 0 || little(bytes, end + 6, 2) != 0 ||
            little(bytes, end + 8, 2) != entries)
            refuse("a zip over several disks");
        if (entries == 0xFFFF || length == 0xFFFFFFFF || start == 0xFFFFFFFF)
            refuse("a zip64 end record");
        // The directory must end exactly where the end record starts, and the entries read must
        // use all of it.
        if (start > end || end - start != length) refuse("a zip directory not before its end");
        std::size_t at = start;
        for (std::uint32_t k = 0; k < entries; ++k) at = readEntry(bytes, at, start, end, archive);
        if (at != end) refuse("a zip directory with more than its entries");
    } catch (const Refused& r) {
        archive.error = r.what;
        // Anything unzipped before the refusal is dropped, so an archive with an error holds no
        // entries.
        archive.entries.clear();
    }
    return archive;
}

XlsxReader::Workbook XlsxReader::readParts(std::string_view workbook, std::string_view sheet,
                                           std::optional<std::string_view> sharedStrings) {
    Workbook read;
    try {
        const Element book = parse(workbook, "workbook", "xl/workbook.xml");
        // Every child of <sheets> must be a named <sheet>.
        for (const Element& s : book.only("sheets").children) {
            const std::string* name = s.attribute("name");
            if (s.name != "sheet" || !name) refuse("xl/workbook.xml: a sheet without its name");
            read.sheetNames.push_back(*name);
        }
        if (read.sheetNames.empty()) refuse("xl/workbook.xml: no sheet");
        std::vector<std::string> shared;
        // Without a shared-string part the table stays empty, so a shared-string cell is refused
        // by its index.
        if (sharedStrings) {
            const Element table = parse(*sharedStrings, "sst", "xl/sharedStrings.xml");
            for (const Element& si : table.children) {
                if (si.name != "si")
                    refuse("xl/sharedStrings.xml: <" + si.name + "> among the strings");
                shared.push_back(stringOf(si));
            }
        }
        read.rows = rowsOf(parse(sheet, "worksheet", "xl/worksheets/sheet1.xml"), shared);
    } catch (const Refused& r) {
        read.error = r.what;
        read.sheetNames.clear();
        read.rows.clear();
    }
    return read;
}

XlsxReader::Workbook XlsxReader::read(std::string_view bytes) {
    const Archive archive = unzip(bytes);
    if (!archive.ok()) return Workbook{archive.error, {}, {}};
    const auto workbook = archive.entries.find("xl/workbook.xml");
    // The first sheet is taken as xl/worksheets/sheet1.xml, by that name. The views handed to
    // readParts point into archive's entries, which live until this returns.
    const auto sheet = archive.entries.find("xl/worksheets/sheet1.xml");
    if (workbook == archive.entries.end() || sheet == archive.entries.end())
        return Workbook{"a workbook without xl/workbook.xml or its first sheet", {}, {}};
    const auto shared = archive.entries.find("xl/sharedStrings.xml");
    return readParts(workbook->second, sheet->second,
                     shared == archive.entries.end()
                         ? std::nullopt
                         : std::optional<std::string_view>(shared->second));
}

}  // namespace korvelin::fuzz
