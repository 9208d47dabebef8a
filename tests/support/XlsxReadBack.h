#pragma once
// Reads a workbook back with openpyxl (xlsx_matches_csv.py) and compares it,
// cell for cell, with a CSV file of the same rows.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "join/XlsxWriter.h"

namespace korvelin::test {

inline constexpr const char* kPython = "/usr/bin/python3";

struct ScriptRun {
    int exitCode = -1;
    std::string output;
};

// With `header`, its first row must also be a header row: bold, frozen and
// filtered.
inline ScriptRun compareWorkbookWithCsv(const std::string& workbook, const std::string& csv,
                                        bool header = false) {
    const std::string command = std::string(kPython) +
                                " " KORVELIN_TEST_SUPPORT "/xlsx_matches_csv.py '" + workbook +
                                "' '" + csv + "' '" + std::string(XlsxWriter::kSheetName) + "'" +
                                (header ? " header" : "") + " 2>&1";
    ScriptRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Whether the reader is missing, so a test can skip rather than fail.
inline bool openpyxlMissing() {
    if (::access(kPython, X_OK) != 0) return true;
    const std::string command = std::string(kPython) + " -c 'import openpyxl' 2>/dev/null";
    return std::system(command.c_str()) != 0;
}

}  // namespace korvelin::test
