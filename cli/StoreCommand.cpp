// korvelin-cli store FILE: the row store of one HTML file as JSON.
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether any of eight bytes is one plainJson refuses; looked at in one go,
// as most cell text has none.
bool anyEscaped(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    // A byte below n sets its high bit in (x - n) where x's own is clear.
    const auto below = [](std::uint64_t x, std::uint64_t n) {
        return (x - kOnes * n) & ~x & kHighs;
    };
    return (below(bytes, 0x20) | below(bytes ^ (kOnes * '"'), 1) |
            below(bytes ^ (kOnes * '\\'), 1) | below(bytes ^ (kOnes * 0x7F), 1)) != 0;
}

void appendJsonString(std::string& out, std::string_view text) {
    // Positions past a row's last cell are many in a ragged table.
    if (text.empty()) {
        out.append(2, '"');
        return;
    }
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Most cell text needs no escape: runs of it are copied whole.
        std::size_t end = i;
        for (std::uint64_t bytes; end + 8 <= text.size(); end += 8) {
            std::memcpy(&bytes, text.data() + end, 8);
            if (anyEscaped(bytes)) break;
        }
        while (end < text.size() && plainJson(static_cast<unsigned char>(text[end]))) ++end;
        out.append(text.data() + i, end - i);
        if (end == text.size()) break;
        i = end + 1;
        const auto c = static_cast<unsigned char>(text[end]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default: {  // the other control characters
                static constexpr char kHex[] = "0123456789abcdef";
                const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(escaped, sizeof escaped);
            }
        }
    }
    out += '"';
}

// A request that could not be carried out (the file missing, unreadable,
// refused, or memory short): status 1, as from `join`; 2 is for a wrong request.
int fail(const std::string& message) {
    std::fprintf(stderr, "korvelin-cli: %s\n", oneLine(message).c_str());
    return 1;
}

bool writeAll(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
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

// The JSON on its way to standard output: written out whenever it passes
// 16 MB, so that a table of long (or long spanned) cells never has its whole
// text in memory a second time.
class JsonOut {
public:
    // Written a megabyte at a time: the output of a large file is as large
    // as its cell texts, and is not held whole.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string text;
    bool spill() {
        if (text.size() < kPiece) return true;
        return finish();
    }
    bool finish() {
        const bool written = writeAll(text);
        text.clear();
        return written;
    }
};

// One table as JSON: its name, its column count and its rows as the store
// holds them (`position` counts from 1 in the store's lists). False when the
// output could not be written.
bool appendTableJson(JsonOut& json, const RowStore& store, int number, int position) {
    std::string& out = json.text;
    const auto rows = static_cast<int>(store.mColRows1.item(position).rows());
    out += "{\"name\":";
    appendJsonString(out, RowStore::tableName(number));
    const int columns = store.mColColumnsCount1.item(position);
    out += ",\"columns\":";
    out += std::to_string(columns);
    const int headerRows = store.mDicColumns1.headerRows(number);
    out += ",\"headerRows\":";
    out += std::to_string(headerRows);
    out += ",\"names\":[";
    const std::vector<std::string> names = ColumnNames::read(
        headerRows, columns,
        [&](int row, int column) { return store.mDicColumns1.lookup(number, row, column - 1); });
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (c > 0) out += ',';
        appendJsonString(out, ColumnNames::orGeneric(names[c], static_cast<int>(c) + 1));
    }
    out += "],\"rows\":[";
    // A row's texts are read as the ids the store holds them under, in one
    // go: every row as wide as the table, positions past its last cell
    // being empty texts, as the listing shows them.
    const TextArena& texts = *store.mDicColumns1.texts();
    std::vector<TextArena::Id> ids(static_cast<std::size_t>(std::max(columns, 0)));
    for (int m = 1; m <= rows; ++m) {
        if (m > 1) out += ',';
        out += '[';
        store.mDicColumns1.storedIds(number, m, ids.data(), ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k) {
            if (k > 0) out += ',';
            appendJsonString(out, texts[ids[k]]);
            if (!json.spill()) return false;
        }
        out += ']';
    }
    out += "]}";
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

    JsonOut json;
    json.text.reserve(std::min<std::size_t>(cells * 16 + 64, 2 * JsonOut::kPiece));
    json.text += "{\"tables\":[";
    for (std::size_t p = 0; p < tables.size(); ++p) {
        if (p > 0) json.text += ',';
        if (!appendTableJson(json, store, tables[p].number, static_cast<int>(p) + 1))
            return fail(std::string("cannot write the output: ") + std::strerror(errno));
    }
    json.text += "]}\n";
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
