// korvelin-cli: the wizard's table reading and joining, from the command line.
#include <cstdio>
#include <cstring>
#include <new>

#include "cli/Commands.h"
#include "platform/Memory.h"

namespace {
void usage(FILE* out) {
    std::fputs(
        "usage: korvelin-cli store FILE\n"
        "       korvelin-cli join FILE1 FILE2 [options]\n"
        "       korvelin-cli --version | --help\n"
        "Run 'korvelin-cli COMMAND --help' for a command's options.\n",
        out);
}

void help() {
    std::fputs(
        "korvelin-cli reads the tables of HTML files and joins two of them, as the\n"
        "Korvelin wizard does. A file may also be an http:// or https:// address:\n"
        "the page is fetched (15 s to connect, 10 minutes in all, at most 10\n"
        "redirects and never from https to http, certificates checked against the\n"
        "system's store, proxies from http_proxy, https_proxy and no_proxy) and\n"
        "read as a file is.\n"
        "\n"
        "Commands:\n"
        "  store FILE [--explain]\n"
        "      prints every table of FILE as JSON: its rows, its column names and\n"
        "      how many header rows it has\n"
        "  join FILE1 FILE2 [options]\n"
        "      joins one table of FILE1 with one of FILE2 and writes the result as\n"
        "      HTML, CSV or a workbook. Main options:\n"
        "        --table1 N, --table2 N     which table of each file (default: the first)\n"
        "        --append | --side-by-side | --match MODE\n"
        "                                   rows of table 2 under table 1's, beside them\n"
        "                                   by position, or beside the rows whose common\n"
        "                                   columns hold the same values; MODE is inner,\n"
        "                                   left, full, right, anti-left or anti-right\n"
        "        --common1 C, --common2 C   the common columns, by number or by name;\n"
        "                                   several, comma-separated, with --match\n"
        "        --ignore-case, --fold-compatible\n"
        "                                   with --match, case or compatibility forms\n"
        "                                   (full-width digits, ligatures) do not count\n"
        "        -o OUT                     where to write; .htm, .csv or .xlsx in its\n"
        "                                   name chooses the format\n"
        "  --version\n"
        "      prints the version of korvelin-cli\n"
        "  --help, -h\n"
        "      prints this help\n"
        "\n"
        "Exit status: 0 on success, 1 when a file cannot be read or written (or\n"
        "memory runs short), 2 for a wrong request.\n"
        "Run 'korvelin-cli COMMAND --help' for all of a command's options.\n",
        stdout);
}
}  // namespace

int main(int argc, char** argv) {
    korvelin::Memory::handBackLargeBlocks();
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        help();
        return 0;
    }
    if (std::strcmp(command, "--version") == 0) {
        std::puts("korvelin-cli " KORVELIN_VERSION);
        return 0;
    }
    // A file can ask for more memory than the machine has in ways no bound
    // foresees; the caller then gets one line and a status, not an abort
    // and a core dump. Nothing is written before a command has its whole
    // output, so nothing half-made is left behind either.
    try {
        if (std::strcmp(command, "store") == 0) return korvelin::cli::runStore(argc - 2, argv + 2);
        if (std::strcmp(command, "join") == 0) return korvelin::cli::runJoin(argc - 2, argv + 2);
    } catch (const std::bad_alloc&) {
        // A failure to carry out a sound request, like a file that cannot
        // be read or written: status 1 in both commands.
        std::fprintf(stderr, "korvelin-cli: not enough memory to %s these files\n",
                     std::strcmp(command, "store") == 0 ? "read" : "join");
        return 1;
    }
    std::fprintf(stderr, "korvelin-cli: unknown command '%s'\n",
                 korvelin::cli::oneLine(command).c_str());
    usage(stderr);
    return 2;
}
