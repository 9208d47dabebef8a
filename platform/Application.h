#pragma once
#include <string>

namespace korvelin {

// The folder that holds the running executable, without a trailing separator.
// Files that ship beside the program are addressed by appending "/name".
class Application {
public:
    static std::string folder();
    // Points folder() elsewhere; tests use it to stage files beside "the program".
    static void setFolder(std::string folder);
    static void resetFolder();
};

}  // namespace korvelin
