#pragma once
#include <optional>
#include <string>

#include "base/Result.h"
#include "cli/ColumnReference.h"
#include "join/KeyFolding.h"
#include "join/KeyJoin.h"

namespace korvelin::cli {

// What korvelin-cli join is asked to do, as its arguments say it. Reading
// them checks the request as a whole (options that exclude each other, the
// two files and their schemes, the format against OUT's name, no workbook to
// a terminal), so that a wrong request is refused before either file is read.
struct JoinOptions {
    enum class Format { Html, Csv, Xlsx };
    enum class Header { Auto, Yes, No };

    std::string files[2];
    std::string shown[2];  // the files as messages name them: addresses without passwords
    std::optional<int> table[2];
    std::optional<ColumnReference> common[2];
    bool sideBySide = false;
    std::optional<KeyJoinMode> match;
    Header header[2] = {Header::Auto, Header::Auto};
    std::optional<bool> appendByNames;
    KeyFolding folding;  // --ignore-case, --fold-compatible
    Format format = Format::Html;
    bool formatGiven = false;
    std::optional<std::string> output;
    bool toStandardOutput = false;  // -o -
    bool quiet = false;
    bool help = false;

    // The arguments after "join"; the error is the one line the command
    // prints for a wrong request.
    static Result<JoinOptions> parse(int argc, char** argv);
    // The text of --help.
    static const char* usage();
};

}  // namespace korvelin::cli
