#include "platform/WebFetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/Ascii.h"
#include "platform/WebAddress.h"
#include "platform/WebTransfer.h"

namespace korvelin {
namespace {

using Clock = WebTransfer::Clock;

using ParsedUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

ParsedUrl parsedUrl() {
    return {curl_url(), &curl_url_cleanup};
}

bool isSchemeCharacter(char c) {
    return Ascii::isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Where the part of an address or a Location starts that may be
// percent-encoded: past the host of "scheme://host" or "//host", which
// keeps its own letters (libcurl turns an international name into its
// ASCII form), else at the start of a relative address.
std::size_t encodableFrom(std::string_view text) {
    std::size_t at = 0;
    const std::size_t mark = text.find("://");
    if (text.substr(0, 2) == "//") {
        at = 2;
    } else if (mark != std::string_view::npos && mark > 0 &&
               std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(mark),
                           isSchemeCharacter)) {
        at = mark + 3;
    } else {
        return 0;
    }
    return std::min(text.find_first_of("/?#", at), text.size());
}

// A browser sends "my file.htm" as "my%20file.htm", and letters beyond
// ASCII as their UTF-8 bytes percent-encoded; people type addresses so and
// servers send Locations so, where libcurl would refuse them.
std::string encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t from = encodableFrom(text);
    std::string out(text.substr(0, from));
    for (const char c : text.substr(from)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7F || c == '"' || c == '<' || c == '>') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string urlText(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text) out = text;
    curl_free(text);
    return out;
}

Result<std::string> normalised(const std::string& address) {
    const ParsedUrl url = parsedUrl();
    if (!url) return Error{"the web library could not be started"};
    const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, encoded(address).c_str(), 0);
    if (code != CURLUE_OK)
        return Error{std::string("not a valid address: ") + curl_url_strerror(code)};
    return urlText(url.get(), CURLUPART_URL);
}

std::string withShownLocation(const std::string& status, const HttpHeaders& headers) {
    return status + " (" + WebAddress::shown(headers.location) + ")";
}

// The address a redirect leads to, resolved against the one it came from;
// or why it is not followed.
Result<std::string> nextHop(const std::string& hop, const HttpHeaders& headers) {
    const std::string status = "HTTP " + std::to_string(headers.status) + " " + headers.reason;
    if (headers.location.empty()) return Error{status + ", without the address it leads to"};
    const ParsedUrl url = parsedUrl();
    if (!url || curl_url_set(url.get(), CURLUPART_URL, hop.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, encoded(headers.location).c_str(),
                     CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return Error{withShownLocation("redirected to an address that cannot be read", headers)};
    }
    const std::string next = urlText(url.get(), CURLUPART_URL);
    const std::string scheme = Ascii::lowerCase(urlText(url.get(), CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https") {
        return Error{"redirected to " + WebAddress::shown(next) +
                     ", and only http and https addresses are read"};
    }
    // Down from https to http, what was sent and what comes back could be
    // read or changed on the way.
    if (scheme == "http" && Ascii::lowerCase(hop.substr(0, 6)) == "https:") {
        return Error{"redirected from https to http (" + WebAddress::shown(next) +
                     "), which is refused"};
    }
    return next;
}

std::string tooManyRedirects(int bound, const std::string& next) {
    if (bound <= 0) return "redirected to " + WebAddress::shown(next) + ", which is not followed";
    return "more than " + std::to_string(bound) + " redirects (the last to " +
           WebAddress::shown(next) + ")";
}

// What a message starts with: the address as the user gave it, and the
// hop it failed at when a redirect led elsewhere.
std::string where(const std::string& shown, const std::string& start, const std::string& hop) {
    return hop == start ? shown : shown + " (redirected to " + WebAddress::shown(hop) + ")";
}

Clock::time_point deadlineOf(const WebFetch::Options& options) {
    if (options.totalTimeoutSeconds <= 0) return Clock::time_point::max();
    return Clock::now() + std::chrono::seconds(options.totalTimeoutSeconds);
}

// Follows the redirects from `start` to a page, whose body goes to `body`;
// its address, with its headers in `headers`.
Result<std::string> follow(const std::string& start, const std::string& shown,
                           const WebFetch::Options& options, SpoolFile& body,
                           HttpHeaders& headers) {
    WebTransfer transfer(options, body);
    const Clock::time_point deadline = deadlineOf(options);
    std::string hop = start;
    for (int redirects = 0;; ++redirects) {
        const WebTransfer::Hop outcome = transfer.run(hop, deadline);
        if (outcome.ending == WebTransfer::Ending::Page) {
            headers = transfer.headers();
            return hop;
        }
        const std::string at = where(shown, start, hop);
        if (outcome.ending == WebTransfer::Ending::Failed)
            return Error{at + ": " + outcome.failure};
        auto next = nextHop(hop, transfer.headers());
        if (!next) return Error{at + ": " + next.error()};
        if (redirects >= options.maxRedirects) {
            return Error{shown + ": " + tooManyRedirects(options.maxRedirects, next.value())};
        }
        hop = std::move(next.value());
    }
}

}  // namespace

Result<WebFetch::Page> WebFetch::fetch(const std::string& address, const Options& options) {
    const std::string shown = WebAddress::shown(address);
    if (!WebAddress::isWeb(address)) {
        const std::string refusal = WebAddress::schemeRefusal(address);
        return Error{refusal.empty() ? shown + ": not a web address (http:// or https://)"
                                     : refusal};
    }
    if (!WebTransfer::initialise()) return Error{shown + ": the web library could not be started"};
    auto start = normalised(address);
    if (!start) return Error{shown + ": " + start.error()};
    auto body = SpoolFile::create("the temporary file of the page");
    if (!body) return Error{shown + ": the page cannot be kept: " + body.error()};
    HttpHeaders headers;
    auto reached = follow(start.value(), shown, options, body.value(), headers);
    if (!reached) return Error{reached.error()};
    return Page{std::move(body.value()), std::move(headers.charset), std::move(headers.mediaType),
                WebAddress::shown(reached.value())};
}

std::string WebFetch::userAgent() {
    return std::string("Korvelin/") + KORVELIN_VERSION;
}

}  // namespace korvelin
