// korvelin-cli store FILE: the row store of one HTML file as JSON.
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteBlocks.h"
#include "base/ColumnNames.h"
#include "base/Numbers.h"
#include "base/TextArena.h"
#include "cli/Commands.h"
#include "html/HtmlDocument.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/WebAddress.h"
#include "tables/RowStore.h"
#include "tables/TableWalk.h"

namespace korvelin::cli {
namespace {

void usage(FILE* out) {
    std::fputs(
        "usage: korvelin-cli store [--explain] [--] FILE\n"
        "\n"
        "Reads every table of the HTML file FILE as the wizard does for HTML File #1\n"
        "and prints the stored tables as JSON on standard output. FILE may be an\n"
        "http:// or https:// address, fetched and read as a file is:\n"
        "\n"
        "  {\"tables\":[{\"name\":\"Table 2\",\"columns\":3,\"headerRows\":1,\n"
        "    \"names\":[\"ID\",\"Name\",\"Column 3\"],\n"
        "    \"rows\":[[\"ID\",\"Name\",\"\"],[\"7\",\"Ada\",\"x\"]]}]}\n"
        "\n"
        "Tables are numbered in document order, nested tables included; a table\n"
        "without rows is not stored. A row's cells are its td and th cells, a\n"
        "spanned cell repeated at every position it covers; \"columns\" is the\n"
        "width of the table's widest row, and each row lists that many texts\n"
        "(empty where the row has no cell).\n"
        "\"headerRows\" counts the table's first rows that name its columns (the\n"
        "rows of its first thead, or else a first row of th cells only); they stay\n"
        "in \"rows\". \"names\" gives each column its name: the header texts at its\n"
        "place joined by \" / \", or \"Column N\" where there are none.\n"
        "\n"
        "--explain also tells on standard error which reader read the file (the\n"
        "fast tree builder, with its tables streamed or why it kept the whole\n"
        "tree, or the full parser and why), with the time taken and the peak\n"
        "memory. --help (or -h) prints this help.\n"
        "\n"
        "Exit status: 0 on success; 1 when the file is missing, a folder,\n"
        "unreadable, not HTML or refused (for example nested too deeply), or\n"
        "memory runs short; 2 for a wrong request.\n",
        out);
}

// Bytes that JSON text takes as they are: everything but the quote, the
// backslash and control characters.
bool plainJson(unsigned char c) {
    return c >= 0x20 && c != '"' && c != '\\' && c != 0x7F;
}

// Where a block holds bytes that plainJson refuses.
ByteBlocks::Block escapedIn(ByteBlocks::Block block) {
    return ByteBlocks::below(block, 0x20) | ByteBlocks::anyOf(block, '"', '\\', 0x7F);
}

// Copies a text that needs no escape to `to`, a block at a time
// (overlapping ones cover a length that is not a multiple of one, and a
// shorter text's first and last words make one block); false, with `to`
// left half written, when some byte needs one.
bool copyPlain(char* to, const char* from, std::size_t size) {
    if (size >= ByteBlocks::kSize) {
        const auto copyBlock = [&](std::size_t at) {
            const ByteBlocks::Block block = ByteBlocks::load(from + at);
            std::memcpy(to + at, &block, sizeof block);
            return ByteBlocks::none(escapedIn(block));
        };
        for (std::size_t at = 0; at + ByteBlocks::kSize < size; at += ByteBlocks::kSize) {
            if (!copyBlock(at)) return false;
        }
        return copyBlock(size - ByteBlocks::kSize);
    }
    if (size >= 4) {
        std::uint64_t words[2] = {};
        if (size >= 8) {
            std::memcpy(&words[0], from, 8);
            std::memcpy(&words[1], from + size - 8, 8);
            std::memcpy(to, &words[0], 8);
            std::memcpy(to + size - 8, &words[1], 8);
        } else {
            std::uint32_t head = 0;
            std::uint32_t tail = 0;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
            words[0] = words[1] = head | std::uint64_t{tail} << 32;
        }
        return ByteBlocks::none(escapedIn(ByteBlocks::load(words)));
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (!plainJson(static_cast<unsigned char>(from[i]))) return false;
        to[i] = from[i];
    }
    return true;
}

// The escape of one byte plainJson refuses, at `to`; the end of it.
char* putEscape(char* to, unsigned char c) {
    char second = 0;
    switch (c) {
        case '"':
            second = '"';
            break;
        case '\\':
            second = '\\';
            break;
        case '\n':
            second = 'n';
            break;
        case '\r':
            second = 'r';
            break;
        case '\t':
            second = 't';
            break;
        case '\b':
            second = 'b';
            break;
        case '\f':
            second = 'f';
            break;
        default: {  // the other control characters
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            std::memcpy(to, escaped, sizeof escaped);
            return to + sizeof escaped;
        }
    }
    to[0] = '\\';
    to[1] = second;
    return to + 2;
}

// The most a text of `size` bytes takes escaped, "\u001f" being the
// longest escape of one byte.
constexpr std::size_t escapedBound(std::size_t size) {
    return 6 * size;
}

// A text with bytes to escape, escaped at `to`, which has room for
// escapedBound of its size; the end of it.
char* putEscaped(char* to, std::string_view text) {
    const char* from = text.data();
    const char* const end = from + text.size();
    // A block is copied whole, and the part of it up to its first escape
    // kept: 16 bytes fit in the room of the 16 or more still to come.
    while (end - from >= static_cast<std::ptrdiff_t>(ByteBlocks::kSize)) {
        const ByteBlocks::Block block = ByteBlocks::load(from);
        std::memcpy(to, &block, sizeof block);
        const std::size_t plain = ByteBlocks::first(escapedIn(block));
        from += plain;
        to += plain;
        if (plain < ByteBlocks::kSize) to = putEscape(to, static_cast<unsigned char>(*from++));
    }
    for (; from != end; ++from) {
        const auto c = static_cast<unsigned char>(*from);
        if (plainJson(c)) {
            *to++ = static_cast<char>(c);
        } else {
            to = putEscape(to, c);
        }
    }
    return to;
}

// A text escaped at `to`, which has room for escapedBound of its size; the
// end of it.
char* putJsonText(char* to, std::string_view text) {
    // Many positions of a ragged table are empty, and most cell text has
    // nothing to escape.
    if (text.empty()) return to;
    if (copyPlain(to, text.data(), text.size())) return to + text.size();
    return putEscaped(to, text);
}

// A list of texts as JSON at `to`, which has room for listBound of them;
// the end of it.
char* putJsonList(char* to, std::span<const std::string_view> texts) {
    *to++ = '[';
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k > 0) *to++ = ',';
        *to++ = '"';
        to = putJsonText(to, texts[k]);
        *to++ = '"';
    }
    *to++ = ']';
    return to;
}

std::size_t listBound(std::span<const std::string_view> texts) {
    std::size_t bytes = 2;
    for (const std::string_view text : texts) bytes += escapedBound(text.size()) + 3;
    return bytes;
}

// A request that could not be carried out (the file missing, unreadable,
// refused, or memory short): status 1, as from `join`; 2 is for a wrong request.
int fail(const std::string& message) {
    std::fprintf(stderr, "korvelin-cli: %s\n", oneLine(message).c_str());
    return 1;
}

// The one FILE of the command line, or the exit status when there is none
// to read (help shown, or a wrong request told).
struct StoreRequest {
    std::string path;
    std::optional<int> exitStatus;
    bool explain = false;
};

StoreRequest parseStore(int argc, char** argv) {
    StoreRequest request;
    bool havePath = false;
    bool optionsDone = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsDone && (arg == "--help" || arg == "-h")) {
            usage(stdout);
            return {{}, 0};
        }
        if (!optionsDone && arg == "--explain") {
            request.explain = true;
            continue;
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
            continue;
        }
        if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "korvelin-cli: store: unknown option '%s'\n",
                         oneLine(arg).c_str());
            usage(stderr);
            return {{}, 2};
        }
        if (havePath) {
            std::fputs("korvelin-cli: store takes one FILE\n", stderr);
            usage(stderr);
            return {{}, 2};
        }
        request.path = arg;
        havePath = true;
    }
    if (!havePath) {
        std::fputs("korvelin-cli: store needs a FILE\n", stderr);
        usage(stderr);
        return {{}, 2};
    }
    return request;
}

// The JSON on its way to standard output, written as bytes at a cursor
// given room ahead: a text takes at most escapedBound bytes, so a row is
// checked for room once rather than at every byte it adds.
class JsonOut {
public:
    // Written a megabyte at a time: the output of a large file is as large
    // as its cell texts, and is not held whole.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;

    explicit JsonOut(std::size_t capacity) { grow(capacity); }

    void put(std::string_view text) {
        char* to = room(text.size());
        std::memcpy(to, text.data(), text.size());
        at_ = to + text.size();
    }
    // A short text, such as a name, quoted and escaped.
    void putString(std::string_view text) {
        char* to = room(escapedBound(text.size()) + 2);
        *to++ = '"';
        to = putJsonText(to, text);
        *to++ = '"';
        at_ = to;
    }
    void putNumber(int value) {
        char* to = room(16);
        at_ = std::to_chars(to, to + 16, value).ptr;
    }
    // A list of texts, then what is held written out if it passed kPiece.
    // False when the output could not be written.
    bool putList(std::span<const std::string_view> texts) {
        const std::size_t bound = listBound(texts);
        if (bound > kPiece) return putLongList(texts);
        at_ = putJsonList(room(bound), texts);
        return spill();
    }

    bool finish() {
        const auto size = static_cast<std::size_t>(at_ - start_.get());
        at_ = start_.get();
        return std::fwrite(start_.get(), 1, size, stdout) == size && std::fflush(stdout) == 0;
    }

private:
    // In a list too long to be given room at once, a text is escaped this
    // many bytes at a time and written out in between, so that a very long
    // cell is not held whole (nor six times its size in room) either.
    static constexpr std::size_t kTextPart = std::size_t{1} << 16;

    bool spill() { return static_cast<std::size_t>(at_ - start_.get()) < kPiece || finish(); }
    // The cursor, with room for `bytes` more behind it.
    char* room(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes) grow(bytes);
        return at_;
    }
    // Makes room for `bytes` more behind the cursor, keeping what is held.
    void grow(std::size_t bytes) {
        const auto held = static_cast<std::size_t>(at_ - start_.get());
        const auto capacity = static_cast<std::size_t>(end_ - start_.get());
        const std::size_t wanted = std::max(held + bytes, 2 * capacity);
        auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
        if (held > 0) std::memcpy(bigger.get(), start_.get(), held);
        start_ = std::move(bigger);
        at_ = start_.get() + held;
        end_ = start_.get() + wanted;
    }
    // A list too long to be given room at once: a text at a time, and a
    // long text a part at a time, written out in between.
    bool putLongList(std::span<const std::string_view> texts) {
        put("[");
        for (std::size_t k = 0; k < texts.size(); ++k) {
            put(k > 0 ? ",\"" : "\"");
            for (std::size_t from = 0; from < texts[k].size(); from += kTextPart) {
                const std::string_view part = texts[k].substr(from, kTextPart);
                at_ = putJsonText(room(escapedBound(part.size())), part);
                if (!spill()) return false;
            }
            put("\"");
        }
        put("]");
        return spill();
    }

    std::unique_ptr<char[]> start_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// One table as JSON: its name, its column count and its rows as the store
// holds them (`position` counts from 1 in the store's lists). False when the
// output could not be written.
bool appendTableJson(JsonOut& json, const RowStore& store, int number, int position) {
    const auto rows = static_cast<int>(store.mColRows1.item(position).rows());
    json.put("{\"name\":");
    json.putString(RowStore::tableName(number));
    const int columns = store.mColColumnsCount1.item(position);
    json.put(",\"columns\":");
    json.putNumber(columns);
    const int headerRows = store.mDicColumns1.headerRows(number);
    json.put(",\"headerRows\":");
    json.putNumber(headerRows);
    json.put(",\"names\":");
    std::vector<std::string> names = ColumnNames::read(
        headerRows, columns,
        [&](int row, int column) { return store.mDicColumns1.lookup(number, row, column - 1); });
    for (std::size_t c = 0; c < names.size(); ++c)
        names[c] = ColumnNames::orGeneric(names[c], static_cast<int>(c) + 1);
    if (!json.putList(std::vector<std::string_view>(names.begin(), names.end()))) return false;
    json.put(",\"rows\":[");
    // A row's texts are read as the ids the store holds them under, in one
    // go: every row as wide as the table, positions past its last cell
    // being empty texts (id kEmpty, not looked up), as the listing shows them.
    const TextArena& texts = *store.mDicColumns1.texts();
    const auto width = static_cast<std::size_t>(std::max(columns, 0));
    std::vector<TextArena::Id> ids(width);
    std::vector<std::string_view> row(width);
    for (int m = 1; m <= rows; ++m) {
        if (m > 1) json.put(",");
        store.mDicColumns1.storedIds(number, m, ids.data(), width);
        for (std::size_t k = 0; k < width; ++k)
            row[k] = ids[k] == TextArena::kEmpty ? std::string_view() : texts[ids[k]];
        if (!json.putList(row)) return false;
    }
    json.put("]}");
    return true;
}

// Which reader read the document and why, the time so far and the peak
// memory, on standard error.
void explain(const HtmlDocument& document, std::chrono::steady_clock::time_point started) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::string reader;
    if (document.compact()) {
        reader = "tree builder";
        if (document.tableStream() != nullptr) {
            reader += ", tables streamed";
        } else if (!document.readWhole().empty()) {
            reader += ", whole tree (" + document.readWhole() + ")";
        }
    } else if (!document.failure().empty()) {
        reader = "none (" + oneLine(document.failure()) + ")";
    } else {
        reader = "full parser (" + document.declined() + ", line " +
                 std::to_string(document.declinedLine()) + ")";
    }
    std::fprintf(stderr, "korvelin-cli: reader: %s; %.3f s, peak memory %ld KiB\n", reader.c_str(),
                 seconds, static_cast<long>(usage.ru_maxrss));
}

int storeTables(const StoreRequest& request) {
    const std::string& path = request.path;

    const auto started = std::chrono::steady_clock::now();
    // Not in the usage: KORVELIN_FULL_PARSER=1 reads with the full parser
    // alone, to compare its output with the compact tree builder's.
    HtmlLimits limits;
    limits.compactBuilder = Environment::get("KORVELIN_FULL_PARSER") != "1";
    TableWalk::streamTables(limits);
    const HtmlDocument factory(limits);
    auto document = factory.createDocumentFromUrl(path, "");
    while (!document->waitUntilComplete(std::chrono::milliseconds(200))) {
    }
    auto walk = TableWalk::collect(*document);
    if (request.explain) explain(*document, started);
    document.reset();  // the parse tree is the bulk of the memory; the walk holds the texts
    if (!walk) return fail(walk.error());

    RowStore store;
    const std::size_t cells = walk.value().cellCount();
    walk.value().moveInto(store.side(1));
    const auto& tables = walk.value().tables();

    JsonOut json(std::min<std::size_t>(cells * 16 + 64, 2 * JsonOut::kPiece));
    json.put("{\"tables\":[");
    for (std::size_t p = 0; p < tables.size(); ++p) {
        if (p > 0) json.put(",");
        if (!appendTableJson(json, store, tables[p].number, static_cast<int>(p) + 1))
            return fail(std::string("cannot write the output: ") + std::strerror(errno));
    }
    json.put("]}\n");
    if (!json.finish())
        return fail(std::string("cannot write the output: ") + std::strerror(errno));
    return 0;
}

}  // namespace

int runStore(int argc, char** argv) {
    const StoreRequest request = parseStore(argc, argv);
    if (request.exitStatus) return *request.exitStatus;
    if (request.path.empty()) return fail(Files::describe(ENOENT, request.path));
    if (std::string refused = WebAddress::schemeRefusal(request.path); !refused.empty()) {
        fail(refused);
        return 2;
    }
    // Memory can run out where no bound foresees it: one line saying what
    // could not be done, and status 1, as `join` gives.
    try {
        return storeTables(request);
    } catch (const std::bad_alloc&) {
        return fail("Not enough memory to read " + WebAddress::shown(request.path) + " (" +
                    Numbers::megabytes(Files::size(request.path)) + ")");
    }
}

}  // namespace korvelin::cli
