#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace korvelin::cli {

// Each command takes the arguments after its own name and returns the exit status.
int runStore(int argc, char** argv);
int runJoin(int argc, char** argv);

// An error message as the one line on stderr that scripts read: a line
// break or other control character in it (a file name may hold any) is
// shown escaped, as "\n" or "\x1b".
inline std::string oneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (const char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace korvelin::cli
