/*
 * Turns the arguments after "join" into a JoinOptions request and refuses a wrong one before any
 * file is touched. JoinOptions::parse walks the arguments once: plain words become files, flags
 * are set on the spot, and options that take a value go through takesValue and setOption, with
 * each option allowed only once. Once the loop ends, checkRequest checks how the options combine,
 * fills in files and shown, lets OUT's extension set or confirm the format, and refuses a workbook
 * bound for a terminal. Help skips all of these checks.
 */
#include "cli/JoinOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/WebAddress.h"

namespace korvelin::cli {
namespace {

using Format = JoinOptions::Format;
using Header = JoinOptions::Header;

// Printed unchanged by JoinOptions::usage. Each option it lists must be handled in parse, and an
// option that takes a value must also be listed in takesValue.
constexpr const char* kUsage =
    "usage: korvelin-cli join FILE1 FILE2 [--table1 N] [--table2 N]\n"
    "                         [--append | --side-by-side | --match MODE]\n"
    "                         [--common1 C[,C...]] [--common2 C[,C...]]\n"
    "                         [--ignore-case] [--fold-compatible] [--header1 H] [--header2 H]\n"
    "                         [--append-by position|names] [--format html|csv|xlsx]\n"
    "                         [-o OUT] [--quiet]\n"
    "\n"
    "Joins one table of FILE1 with one table of FILE2 and writes the result. A file\n"
    "may be an http:// or https:// address, fetched and read as a file is.\n"
    "\n"
    "  --table1 N, --table2 N  the table \"Table N\" of that file (N counts every table\n"
    "                          of the file from 1; \"Table N\" is accepted too); the\n"
    "                          default is the file's first table that has rows\n"
    "  --append                all rows of table 1, then all rows of table 2 (default)\n"
    "  --side-by-side          row 1 beside row 1, row 2 beside row 2, and so on; the\n"
    "                          common column of table 2 is left out\n"
    "  --match MODE            each row of table 1 beside every row of table 2 whose\n"
    "                          common columns hold the same values (white space runs\n"
    "                          count as one space, characters that show nothing are\n"
    "                          left out, a letter with an accent matches the letter\n"
    "                          followed by a combining accent, case counts, empty\n"
    "                          cells match nothing); the common columns of table 2\n"
    "                          are left out. MODE is one of\n"
    "                            inner       matching rows only\n"
    "                            left        also every other row of table 1\n"
    "                            full        also every other row of table 2\n"
    "                            right       every row of table 2 in its own order,\n"
    "                                        each beside its matches or alone\n"
    "                            anti-left   the rows of table 1 that match nothing,\n"
    "                                        with table 1's columns only\n"
    "                            anti-right  the rows of table 2 that match nothing,\n"
    "                                        with table 2's columns only\n"
    "                          A result of more than 20,000,000 cells is refused\n"
    "  --common1 C, --common2 C  the common column of each table, from 1 (\"Column C\"\n"
    "                          is accepted too, and so is the column's name when it\n"
    "                          names one column); both are needed with --side-by-side\n"
    "                          and --match. With --match, C may list several columns,\n"
    "                          comma-separated (\"2,3\" or \"Surname,Born\"), as many for\n"
    "                          each table: rows match when each pair of columns does.\n"
    "                          A column name that holds a comma names that column\n"
    "  --ignore-case           with --match, case does not count: \"ABC\" matches \"abc\"\n"
    "  --fold-compatible       with --match, compatibility forms match: full-width\n"
    "                          letters and digits match plain ones, a ligature matches\n"
    "                          its letters\n"
    "  --header1 auto|yes|no, --header2 auto|yes|no\n"
    "                          whether the table's first row holds column names: auto\n"
    "                          (default) takes the rows of the table's thead, or a\n"
    "                          first row of th cells only; yes takes the first row\n"
    "                          whatever its cells. Header rows are never joined as data:\n"
    "                          the result then starts with one row of column names,\n"
    "                          each unique (a repeated name gets \" (2)\")\n"
    "  --append-by position|names\n"
    "                          with --append, put table 2's columns under table 1's\n"
    "                          by position (default) or under the column of the same\n"
    "                          name, table 2's other columns at the right\n"
    "  --format html|csv|xlsx  an HTML document, RFC 4180 CSV (cells exactly\n"
    "                          as they read: a text such as \"=1+1\" stays as it is, which a\n"
    "                          spreadsheet opening the CSV may take for a formula), or an Excel\n"
    "                          workbook of one sheet of text cells (needs -o, and\n"
    "                          is never written to a terminal). Without --format, OUT's\n"
    "                          extension decides (.htm or .html, .csv, .xlsx), else\n"
    "                          HTML; a --format the extension contradicts is refused\n"
    "  -o OUT, --output OUT    write to OUT, replacing it only once the output is\n"
    "                          complete; the default, and \"-o -\", is standard output.\n"
    "                          A file nobody may write is not replaced. A device, a\n"
    "                          pipe, /dev/stdout or /dev/fd/N, and a file with other\n"
    "                          hard links are written into in place, once the output\n"
    "                          is complete (a failure there can leave such a file\n"
    "                          part-written)\n"
    "  -q, --quiet             do not tell on standard error what the join did (how\n"
    "                          many rows matched, or that rows paired by position\n"
    "                          differ in their common columns)\n"
    "  -h, --help              print this help\n";

// Whether `path` names a terminal, as /dev/tty, /dev/pts/N or /dev/stdout
// on one do.
bool isTerminal(const std::string& path) {
    // Without O_CREAT, a name that does not exist yet is not created, only failed. O_NONBLOCK
    // keeps opening a pipe with no reader from hanging, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A name that cannot be opened, such as a new OUT, counts as no terminal.
    if (fd < 0) return false;
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal;
}

// The comparison is exact and case-sensitive, so "Inner" is refused.
Result<KeyJoinMode> parseMatch(const std::string& text) {
    if (text == "inner") return KeyJoinMode::Inner;
    if (text == "left") return KeyJoinMode::Left;
    if (text == "full") return KeyJoinMode::Full;
    if (text == "right") return KeyJoinMode::Right;
    if (text == "anti-left") return KeyJoinMode::AntiLeft;
    if (text == "anti-right") return KeyJoinMode::AntiRight;
    return Error{"--match is inner, left, full, right, anti-left or anti-right, not '" + text +
                 "'"};
}

// `option` is the flag as given, so a bad --header2 value is reported under --header2.
Result<Header> parseHeader(const std::string& option, const std::string& text) {
    if (text == "auto") return Header::Auto;
    if (text == "yes") return Header::Yes;
    if (text == "no") return Header::No;
    return Error{option + " is auto, yes or no, not '" + text + "'"};
}

Result<Format> parseFormat(const std::string& text) {
    if (text == "html") return Format::Html;
    if (text == "csv") return Format::Csv;
    if (text == "xlsx") return Format::Xlsx;
    return Error{"--format is html, csv or xlsx, not '" + text + "'"};
}

// The format OUT's extension names: a workbook for .xlsx, CSV for .csv, HTML
// for .htm and .html (any case); none for any other name.
std::optional<Format> formatOfName(const std::string& name) {
    // A dot followed later by a slash belongs to a folder name: "out.d/result" has no extension,
    // while "out.d/result.CSV" has one.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return {};
    std::string extension = name.substr(dot + 1);
    // This lowercases ASCII only, by adding 32 ('X' is 88, 'x' is 120), so "R.XLSX" names a
    // workbook.
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension == "xlsx") return Format::Xlsx;
    if (extension == "csv") return Format::Csv;
    if (extension == "htm" || extension == "html") return Format::Html;
    return {};
}

// Without --format, OUT's extension decides the format; a --format that says
// otherwise than the extension is refused rather than guessed at.
Status formatFromName(JoinOptions& request) {
    // Standard output has no name to judge, and "-o -" has already reset output.
    if (!request.output || request.toStandardOutput) return {};
    const std::optional<Format> named = formatOfName(*request.output);
    if (!named) return {};
    if (!request.formatGiven) {
        request.format = *named;
    } else if (*named != request.format) {
        // These names are indexed by the Format value, so their order must stay Html, Csv, Xlsx.
        // For example, "-o r.csv --format html" gives "--format html contradicts the name r.csv,
        // which says csv".
        static constexpr const char* kNames[] = {"html", "csv", "xlsx"};
        return Error{std::string("--format ") + kNames[static_cast<int>(request.format)] +
                     " contradicts the name " + *request.output + ", which says " +
                     kNames[static_cast<int>(*named)]};
    }
    return {};
}

// The checks of the whole request once its options are read; takes the files.
Status checkRequest(JoinOptions& request, bool append, const std::vector<std::string>& files) {
    // The checks run in this order, so when a request is wrong in several ways, only the first
    // failed check is reported.
    if (append && request.sideBySide)
        return Error{"--append and --side-by-side exclude each other"};
    if (request.match && (append || request.sideBySide))
        return Error{std::string("--match and ") + (append ? "--append" : "--side-by-side") +
                     " exclude each other"};
    // For example, "join a b c" is refused with "not 3". files is indexed below only after this
    // check passes.
    if (files.size() != 2) {
        return Error{"join needs two files, FILE1 and FILE2, not " + std::to_string(files.size()) +
                     " (see korvelin-cli join --help)"};
    }
    // A common column only matters when rows are paired, so giving one while appending is refused
    // rather than ignored.
    if ((request.common[0] || request.common[1]) && !request.match && !request.sideBySide)
        return Error{std::string(request.common[0] ? "--common1" : "--common2") +
                     " goes with --side-by-side or --match; appending takes no common column"};
    if ((request.folding.ignoreCase || request.folding.compatible) && !request.match)
        return Error{
            std::string(request.folding.ignoreCase ? "--ignore-case" : "--fold-compatible") +
            " goes with --match: only the match compares values"};
    if (request.appendByNames && (request.match || request.sideBySide))
        return Error{std::string("--append-by goes with --append, not with ") +
                     (request.match ? "--match" : "--side-by-side")};
    // Side-by-side and match each need a common column on both sides. The message names the first
    // side that lacks one.
    if (request.match || request.sideBySide) {
        const std::string how = request.match ? "--match" : "--side-by-side";
        for (int side = 0; side < 2; ++side) {
            if (!request.common[side])
                return Error{"--common" + std::to_string(side + 1) + " is needed with " + how};
        }
    }
    // shown is what messages print from here on, including JoinCommand's errors for this file.
    for (int side = 0; side < 2; ++side) {
        request.files[side] = files[static_cast<std::size_t>(side)];
        request.shown[side] = WebAddress::shown(request.files[side]);
        if (std::string refused = WebAddress::schemeRefusal(request.files[side]); !refused.empty())
            return Error{refused};
    }
    // This runs before the workbook check because an .xlsx name can turn the format into Xlsx
    // here.
    if (Status named = formatFromName(request); !named) return named;
    // A workbook is binary: on a terminal it is noise that can upset the
    // terminal, and it is refused before either file is read.
    if (request.format == Format::Xlsx) {
        // With "-o -", the workbook still needs a path: standard output is named /dev/stdout so it
        // can be tested as a terminal and written as a file.
        if (request.toStandardOutput) request.output = "/dev/stdout";
        if (!request.output)
            return Error{"--format xlsx writes a workbook file: name it with -o OUT.xlsx"};
        // For example, "-o /dev/tty --format xlsx" is refused here, before either file is read.
        if (isTerminal(*request.output))
            return Error{"--format xlsx does not write a workbook to the terminal " +
                         *request.output + "; name a file with -o OUT.xlsx"};
    }
    return {};
}

// Any option listed here that setOption does not name falls into its last branch and is taken as
// OUT. Keep the two in step.
bool takesValue(const std::string& arg) {
    return arg == "--match" || arg == "--table1" || arg == "--table2" || arg == "--common1" ||
           arg == "--common2" || arg == "--format" || arg == "-o" || arg == "--output" ||
           arg == "--header1" || arg == "--header2" || arg == "--append-by";
}

// An option that takes a value, with that value.
Status setOption(JoinOptions& request, const std::string& arg, const std::string& value) {
    if (arg == "--match") {
        auto mode = parseMatch(value);
        if (!mode) return Error{mode.error()};
        request.match = mode.value();
    } else if (arg == "--table1" || arg == "--table2") {
        // This accepts "3" and "Table 3" alike, as the usage says.
        const auto n = ColumnReference::number(value, "Table ");
        if (!n) return Error{arg + " wants a table number N or \"Table N\", not '" + value + "'"};
        request.table[arg == "--table1" ? 0 : 1] = n;
    } else if (arg == "--common1" || arg == "--common2") {
        const int side = arg == "--common1" ? 1 : 2;
        auto reference = ColumnReference::parse(side, value);
        if (!reference) return Error{reference.error()};
        request.common[side - 1] = std::move(reference).value();
    } else if (arg == "--header1" || arg == "--header2") {
        auto header = parseHeader(arg, value);
        if (!header) return Error{header.error()};
        request.header[arg == "--header1" ? 0 : 1] = header.value();
    } else if (arg == "--append-by") {
        if (value != "position" && value != "names")
            return Error{"--append-by is position or names, not '" + value + "'"};
        // "position" still sets appendByNames, to false. checkRequest tests whether it was set at
        // all, so "--append-by position --match inner" is refused.
        request.appendByNames = value == "names";
    } else if (arg == "--format") {
        auto format = parseFormat(value);
        if (!format) return Error{format.error()};
        request.format = format.value();
        request.formatGiven = true;
    } else {
        // Only -o and --output reach this branch. An empty OUT is refused here rather than left
        // for writing to fail.
        if (value.empty()) return Error{arg + " needs a file name"};
        // "-" is standard output, as in other tools; "./-" names a file "-".
        if (value == "-") {
            // Resetting output matters because checkRequest and JoinCommand decide on standard
            // output by output being unset, and the Xlsx case then sets it to /dev/stdout.
            request.toStandardOutput = true;
            request.output.reset();
        } else {
            request.output = value;
        }
    }
    return {};
}

}  // namespace

Result<JoinOptions> JoinOptions::parse(int argc, char** argv) {
    JoinOptions request;
    std::vector<std::string> files;
    bool append = false;
    bool optionsEnded = false;
    std::vector<std::string> seen;
    // Starts at 0 because argv holds only what follows "join".
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-", an empty word, and everything after "--" count as files. An empty name
        // reaches the reader's check and is refused there.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" as well as "--name value".
        std::optional<std::string> inlineValue;
        // Only long options split on the first '=': "--output=a=b" gives "a=b", while "-o=x" stays
        // whole and is unknown.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // This takes the next argument whatever it looks like, so "--common1 -x" reads "-x" as the
        // value, and i moves past it.
        auto value = [&]() -> Result<std::string> {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) return Error{"option " + arg + " needs a value"};
            return std::string(argv[++i]);
        };
        // A flag given an inline value, such as "--quiet=1", is refused rather than having the
        // value ignored.
        auto flag = [&]() -> Status {
            if (inlineValue) return Error{"option " + arg + " takes no value"};
            return {};
        };

        // An option given twice is refused rather than one of them silently
        // losing; "-o" and "--output" are one option.
        const std::string name = arg == "--output" ? "-o" : arg == "-q" ? "--quiet" : arg;
        // Help may repeat. Every other option is recorded under one name, so "-q --quiet" counts
        // as given twice.
        if (name != "-h" && name != "--help") {
            // The '=' form is split before this, so "--table1 1 --table1=2" is caught as a repeat.
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                return Error{"option " + arg + " is given more than once"};
            seen.push_back(name);
        }
        // Help does not stop the loop: an unknown or repeated option after it still fails.
        if (arg == "-h" || arg == "--help") {
            request.help = true;
        } else if (arg == "--quiet" || arg == "-q") {
            if (auto s = flag(); !s) return Error{s.error()};
            request.quiet = true;
        } else if (arg == "--append" || arg == "--side-by-side") {
            if (auto s = flag(); !s) return Error{s.error()};
            (arg == "--append" ? append : request.sideBySide) = true;
        } else if (arg == "--ignore-case" || arg == "--fold-compatible") {
            if (auto s = flag(); !s) return Error{s.error()};
            (arg == "--ignore-case" ? request.folding.ignoreCase : request.folding.compatible) =
                true;
        } else if (takesValue(arg)) {
            auto v = value();
            if (!v) return Error{v.error()};
            if (Status set = setOption(request, arg, v.value()); !set) return Error{set.error()};
        } else {
            return Error{"unknown option '" + arg + "' (see korvelin-cli join --help)"};
        }
    }
    // With help, checkRequest is skipped, so "join --help" without files succeeds. files and shown
    // then stay empty.
    if (request.help) return request;
    if (Status checked = checkRequest(request, append, files); !checked)
        return Error{checked.error()};
    return request;
}

// This is the same text runJoin prints for --help, returned as a static string that the caller
// does not own.
const char* JoinOptions::usage() {
    return kUsage;
}

}  // namespace korvelin::cli
