#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

// What a server sends before the body, read line by line as it comes. The
// lines are the server's, so nothing here trusts them: every field is built
// from the line it came in, never longer than it, and a line that reads as
// none of these is passed over.
struct HttpHeaders {
    int status = 0;  // of the last response; 0 before a status line
    // "Not Found". HTTP/2 sends none, and neither do some servers: then the
    // standard phrase for the code, or "" for a code that has none. Only
    // printable ASCII, since it goes into messages.
    std::string reason;
    std::string mediaType;  // lower case, "text/html"; "" when none
    std::string charset;    // the Content-Type charset parameter as sent, unquoted; "" when none
    std::optional<std::uint64_t> contentLength;
    std::string location;         // the Location header as sent
    std::string contentEncoding;  // lower case, "gzip"; "" when none

    // One header line as libcurl's header callback hands it, with its CR LF.
    // A status line ("HTTP/1.1 301 Moved", "HTTP/2 200") starts a new
    // response and clears the rest; so does an interim one ("HTTP/1.1 100").
    void feed(std::string_view line);

    // The standard reason phrase of a status code, "" for one without.
    static std::string_view standardReason(int status);
};

}  // namespace korvelin
