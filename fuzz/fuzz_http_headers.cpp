// Lines a server might send → HttpHeaders, and texts a user might type →
// WebAddress.
//
// The input is split into lines at '\n'. Each is fed to HttpHeaders, as
// libcurl's header callback hands it over, and each is also taken as an
// address. The first three lines, as user, password and the rest, make an
// address with credentials: "https://USER:PASSWORD@REST".
//
// HttpHeaders: no field is longer than the line it came from (the reason may
// be a standard phrase instead), the status is 0 or three digits, the media
// type is lower case, and a status line starts a fresh response.
// WebAddress: shown() never adds, is idempotent, and keeps a web address a
// web address with the same host; and the password of an address never
// shows, in shown() or in withoutCredentials().
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Check.h"
#include "platform/HttpHeaders.h"
#include "platform/WebAddress.h"

using korvelin::HttpHeaders;
using korvelin::WebAddress;
using korvelin::fuzz::check;

namespace {

constexpr std::size_t kLongestStandardPhrase = 31;  // "Network Authentication Required"

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The status of a status line, read independently of the code under test:
// "HTTP/", digits and dots, a space, three digits not starting with 0, then
// the end of the line or a space. 0 when the line is none.
int statusOf(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() < 5) return 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 32) : line[i];
        if (c != "HTTP/"[i]) return 0;
    }
    std::size_t at = 5;
    while (at < line.size() && (isDigit(line[at]) || line[at] == '.')) ++at;
    if (at == 5 || at + 4 > line.size() || line[at] != ' ') return 0;
    const std::string_view code = line.substr(at + 1, 3);
    for (const char c : code) {
        if (!isDigit(c)) return 0;
    }
    if (code[0] == '0' || (at + 4 < line.size() && line[at + 4] != ' ')) return 0;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

void checkHeaders(HttpHeaders& headers, std::string_view line) {
    const HttpHeaders before = headers;
    headers.feed(line);
    const int status = statusOf(line);
    if (status != 0) {
        check(headers.status == status, "a status line gave another status");
        check(headers.mediaType.empty() && headers.charset.empty() && headers.location.empty() &&
                  headers.contentEncoding.empty() && !headers.contentLength,
              "a status line did not start a fresh response");
        check(headers.reason.size() <= std::max(line.size(), kLongestStandardPhrase),
              "reason longer than its line");
        for (const char c : headers.reason) check(c >= ' ' && c <= '~', "reason not printable");
    } else {
        check(headers.status == before.status && headers.reason == before.reason,
              "a line that is no status line changed the status");
    }
    check(headers.status == 0 || (headers.status >= 100 && headers.status <= 999),
          "status out of range");
    const std::pair<const std::string*, const std::string*> fields[] = {
        {&headers.mediaType, &before.mediaType},
        {&headers.charset, &before.charset},
        {&headers.location, &before.location},
        {&headers.contentEncoding, &before.contentEncoding}};
    for (const auto& [now, was] : fields) {
        check(*now == *was || now->size() <= line.size(),
              "a field longer than the line it came in");
    }
    for (const char c : headers.mediaType) check(c < 'A' || c > 'Z', "media type not lower case");
}

void checkAddress(std::string_view text) {
    const std::string shown = WebAddress::shown(text);
    check(shown.size() <= text.size(), "shown() added to the address");
    check(WebAddress::shown(shown) == shown, "shown() of a shown address changed it");
    check(WebAddress::host(text).find('@') == std::string::npos, "user information in the host");
    if (WebAddress::isWeb(text)) {
        check(!WebAddress::host(text).empty(), "a web address without a host");
        check(!WebAddress::hasOtherScheme(text), "a web address with another scheme");
        check(WebAddress::isWeb(shown), "shown() of a web address is none");
        check(WebAddress::host(shown) == WebAddress::host(text), "shown() changed the host");
    }
}

// "https://USER:PASSWORD@REST", where neither holds a character that would
// end the authority before them (a backslash counts as a slash in http and
// https addresses), the user no ':' (the password starts at the first) and
// the host no '@' (the user information ends at the last).
void checkCredentials(std::string_view user, std::string_view password, std::string_view rest) {
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (password.empty() || password.find_first_of("/?#\\") != std::string_view::npos ||
        user.find_first_of("/?#:\\") != std::string_view::npos ||
        host.find('@') != std::string_view::npos) {
        return;
    }
    const std::string address =
        "https://" + std::string(user) + ":" + std::string(password) + "@" + std::string(rest);
    // A password that the rest of the address holds anyway cannot be told apart.
    if (("https://" + std::string(rest)).find(password) != std::string::npos) return;
    check(WebAddress::shown(address).find(password) == std::string::npos,
          "shown() kept the password");
    const std::string message = "failed: " + address + " (" + std::string(password) + ")";
    check(WebAddress::withoutCredentials(message, address).find(password) == std::string::npos,
          "withoutCredentials() kept the password");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t end = std::min(input.find('\n', at), input.size() - 1) + 1;
        lines.push_back(input.substr(at, end - at));
        at = end;
    }
    HttpHeaders headers;
    for (const std::string_view line : lines) {
        checkHeaders(headers, line);
        std::string_view text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        checkAddress(text);
    }
    if (lines.size() >= 3) {
        const auto bare = [](std::string_view line) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.remove_suffix(1);
            return line;
        };
        checkCredentials(bare(lines[0]), bare(lines[1]), bare(lines[2]));
    }
    return 0;
}
