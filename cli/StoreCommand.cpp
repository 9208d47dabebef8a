#include <cstdio>

#include "cli/Commands.h"

namespace korvelin::cli {

int runStore(int, char**) {
    std::fputs("korvelin-cli: 'store' is not built yet\n", stderr);
    return 2;
}

}  // namespace korvelin::cli
