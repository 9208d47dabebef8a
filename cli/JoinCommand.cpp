#include <cstdio>

#include "cli/Commands.h"

namespace korvelin::cli {

int runJoin(int, char**) {
    std::fputs("korvelin-cli: 'join' is not built yet\n", stderr);
    return 2;
}

}  // namespace korvelin::cli
