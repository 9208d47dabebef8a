#pragma once
#include <string>

namespace korvelin {

// Takes what the process writes to its standard error while it lives. Some
// libraries report a failure only as lines there, beside an error code that
// says less; capturing them lets the failure be told in one message of our
// own instead of stray lines before it. Lines of anything else that wrote to
// the standard error meanwhile are handed back to it by finish().
//
// One capture at a time in the process; a second one while the first is
// active captures nothing.
class ErrorOutputCapture {
public:
    ErrorOutputCapture();
    ~ErrorOutputCapture();
    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;

    // Ends the capture and returns the lines that begin with `prefix`,
    // joined by newlines; the other lines go to the standard error as they
    // would have. Later calls return "".
    std::string finish(const std::string& prefix);

private:
    int saved_ = -1;     // the standard error while it is redirected
    int captured_ = -1;  // the unnamed file the lines go to
};

}  // namespace korvelin
