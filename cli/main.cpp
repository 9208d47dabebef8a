// korvelin-cli: the wizard's table reading and joining, from the command line.
#include <cstdio>
#include <cstring>
#include <new>

#include "cli/Commands.h"

namespace {
void usage(FILE* out) {
    std::fputs(
        "usage: korvelin-cli store FILE\n"
        "       korvelin-cli join FILE1 FILE2 [options]\n"
        "Run 'korvelin-cli COMMAND --help' for a command's options.\n",
        out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        usage(stdout);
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
