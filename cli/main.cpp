// korvelin-cli: the wizard's table reading and joining, from the command line.
#include <cstdio>
#include <cstring>
#include <string>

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
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "korvelin-cli: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
