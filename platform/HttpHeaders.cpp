/*
 * Parses the response header lines libcurl hands over one by one into the fields of HttpHeaders.
 * feed() strips the line end, then tries the line as a status line, which resets every field.
 * Otherwise it splits name and value at the first colon and fills the field whose header name
 * matches without regard to case. Every value is a part of the line it came in: Content-Length is
 * checked for overflow, and a reason phrase is cut to 200 bytes and masked to printable ASCII.
 */
#include "platform/HttpHeaders.h"

#include <limits>

#include "base/Ascii.h"

namespace korvelin {
namespace {

// A reason phrase longer than this is cut: it goes into a message.
constexpr std::size_t kMaxReason = 200;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// HTTP's own white space within a line: space and tab.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Any run of CR and LF at the end goes, so a bare LF line or a CR CR LF line reads the same as CR
// LF.
std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The cut comes first, so at most 200 bytes result. Each byte outside space to tilde becomes '?',
// whichever way char is signed, so a UTF-8 phrase shows one '?' per non-ASCII byte.
std::string printable(std::string_view text) {
    std::string out(text.substr(0, kMaxReason));
    for (char& c : out) {
        if (c < ' ' || c > '~') c = '?';
    }
    return out;
}

// "HTTP/1.1 404 Not Found" → 404 and "Not Found"; false when the line is
// not a status line: a version of digits and dots, a space, three digits,
// then the end or a space.
bool readStatusLine(std::string_view line, int& status, std::string_view& reason) {
    // Traced: "HTTP/2 200" ends the version at 6, finds the space there, reads "200", and with at
    // = 10 at the line's end gives an empty reason. "HTTP/1.1 2000" fails because a fourth digit
    // is not a space, and "HTTP/1.1 099" because a code may not start with 0.
    if (line.size() < 5 || !Ascii::equalsNoCase(line.substr(0, 5), "HTTP/")) return false;
    std::size_t at = 5;
    while (at < line.size() && (isDigit(line[at]) || line[at] == '.')) ++at;
    // at == 5 refuses a version with no digit or dot; at + 4 > size refuses a line too short to
    // hold the space and three digits.
    if (at == 5 || at + 4 > line.size() || line[at] != ' ') return false;
    const std::string_view code = line.substr(at + 1, 3);
    if (!isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2]) || code[0] == '0') {
        return false;
    }
    at += 4;
    if (at < line.size() && line[at] != ' ') return false;
    status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    reason = trimmed(line.substr(at));
    return true;
}

// Only plain decimal digits count: an empty, signed, spaced or comma-listed value gives nullopt.
// The check before each step refuses any value above 18446744073709551615 rather than letting it
// wrap.
std::optional<std::uint64_t> readLength(std::string_view value) {
    if (value.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : value) {
        if (!isDigit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

// One parameter value of a Content-Type: a token up to ';', or a quoted
// string (which may hold ';') with its backslash escapes undone. Moves `at`
// past it.
std::string readParameterValue(std::string_view value, std::size_t& at) {
    std::string out;
    // An unclosed quote reads to the end of the value, and a backslash as the last byte is kept as
    // itself. Anything after the closing quote up to the next ';' is dropped, so "utf-8"x gives
    // utf-8.
    if (at < value.size() && value[at] == '"') {
        for (++at; at < value.size() && value[at] != '"'; ++at) {
            if (value[at] == '\\' && at + 1 < value.size()) ++at;
            out += value[at];
        }
        const std::size_t end = value.find(';', at);
        at = end == std::string_view::npos ? value.size() : end;
        return out;
    }
    const std::size_t end = std::min(value.find(';', at), value.size());
    out = trimmed(value.substr(at, end - at));
    at = end;
    return out;
}

// "text/html; charset=UTF-8": the first charset parameter counts.
std::string readCharset(std::string_view value) {
    // With no ';', find gives npos, which is past the size, so the loop never runs. A parameter
    // without '=' is passed over at its ';'.
    std::size_t at = value.find(';');
    while (at < value.size()) {
        ++at;  // past ';'
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
        const std::size_t end = std::min(value.find_first_of("=;", at), value.size());
        const std::string_view name = trimmed(value.substr(at, end - at));
        at = end;
        if (at >= value.size() || value[at] == ';') continue;
        ++at;  // past '='
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
        // The value is read whatever the name, so a quoted value holding ';' is passed over whole:
        // in text/html; title="a;b"; charset=utf-8 the ';' inside the quotes starts no parameter
        // and utf-8 is found.
        std::string parameter = readParameterValue(value, at);
        // The name matches without regard to case; the value comes back as sent, case and all.
        if (Ascii::equalsNoCase(name, "charset")) return parameter;
    }
    return {};
}

// The standard reason phrases, for a status line that has none.
struct Phrase {
    int status;
    std::string_view text;
};

// Searched in order by standardReason; a code absent here, 299 say, gets an empty reason.
constexpr Phrase kPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

}  // namespace

void HttpHeaders::feed(std::string_view line) {
    line = withoutLineEnd(line);
    int code = 0;
    std::string_view phrase;
    if (readStatusLine(line, code, phrase)) {
        *this = HttpHeaders{};
        status = code;
        reason = phrase.empty() ? std::string(standardReason(code)) : printable(phrase);
        return;
    }
    // A folded continuation or a line without a name is passed over.
    const std::size_t colon = line.find(':');
    // The name is not trimmed: "Content-Type : x" has the name "Content-Type " and fills no field.
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || colon == std::string_view::npos) {
        return;
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (Ascii::equalsNoCase(name, "content-type")) {
        // Each Content-Type sets both fields, so a later one without a charset clears an earlier
        // charset. Without ';', find gives npos and the whole value is the media type.
        mediaType = Ascii::lowerCase(trimmed(value.substr(0, value.find(';'))));
        charset = readCharset(value);
    } else if (Ascii::equalsNoCase(name, "content-length")) {
        // A later Content-Length replaces an earlier one, and an unreadable one clears it to
        // nullopt.
        contentLength = readLength(value);
    } else if (Ascii::equalsNoCase(name, "location")) {
        location = value;
    } else if (Ascii::equalsNoCase(name, "content-encoding")) {
        contentEncoding = Ascii::lowerCase(value);
    }
}

std::string_view HttpHeaders::standardReason(int status) {
    for (const Phrase& phrase : kPhrases) {
        if (phrase.status == status) return phrase.text;
    }
    return {};
}

}  // namespace korvelin
