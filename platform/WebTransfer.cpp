#include "platform/WebTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "base/Numbers.h"
#include "platform/WebAddress.h"

namespace korvelin {
namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A size as people read it, rounded down: "912 bytes", "97.6 kB", "12.3 MB".
std::string sizeText(std::uint64_t bytes) {
    if (bytes < 1024) return Numbers::grouped(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* const units[] = {"kB", "MB", "GB", "TB"};
    std::uint64_t scale = 1024;
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    const std::uint64_t tenths = bytes * 10 / scale;
    return Numbers::grouped(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

// Two sizes to compare in one message: exact when their rounded forms
// would read the same.
std::pair<std::string, std::string> sizesText(std::uint64_t a, std::uint64_t b) {
    std::string first = sizeText(a), second = sizeText(b);
    if (first == second) {
        first = Numbers::grouped(a) + " bytes";
        second = Numbers::grouped(b) + " bytes";
    }
    return {first, second};
}

std::string seconds(int count) {
    return std::to_string(count) + " s";
}

// The port the request went to, for messages: the address's own, or its
// scheme's.
std::string portOf(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string port;
    char* text = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &text, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        port = text;
    }
    curl_free(text);
    curl_url_cleanup(parsed);
    return port;
}

long milliseconds(WebTransfer::Clock::duration duration) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return static_cast<long>(std::clamp<std::int64_t>(ms, 1, std::int64_t{1} << 30));
}

}  // namespace

bool WebTransfer::initialise() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

// Plainly no page: pictures, sound, film, fonts, archives, and documents
// and data of other formats. Everything else is read, and the reader's own
// checks decide: text of every kind, XHTML and XML, no type at all,
// application/octet-stream (servers send it for anything), and the office
// types servers send for the HTML tables a site exports "for Excel".
bool WebTransfer::refusesMediaType(const std::string& mediaType) {
    static constexpr std::string_view kRefusedKinds[] = {"image/", "audio/", "video/",
                                                         "font/",  "model/", "multipart/"};
    static constexpr std::string_view kRefused[] = {"application/pdf",
                                                    "application/zip",
                                                    "application/gzip",
                                                    "application/x-gzip",
                                                    "application/x-tar",
                                                    "application/x-bzip2",
                                                    "application/x-xz",
                                                    "application/zstd",
                                                    "application/x-7z-compressed",
                                                    "application/vnd.rar",
                                                    "application/x-rar-compressed",
                                                    "application/java-archive",
                                                    "application/json",
                                                    "application/javascript",
                                                    "application/x-javascript",
                                                    "application/ecmascript",
                                                    "application/wasm",
                                                    "application/postscript",
                                                    "application/rtf",
                                                    "application/ogg",
                                                    "application/x-msdownload",
                                                    "application/x-shockwave-flash"};
    for (const std::string_view kind : kRefusedKinds) {
        if (startsWith(mediaType, kind)) return true;
    }
    for (const std::string_view type : kRefused) {
        if (mediaType == type) return true;
    }
    // JSON and zip containers by their suffix, and the office formats that
    // are zip files (a workbook, a text document), which no page can be.
    return endsWith(mediaType, "+json") || endsWith(mediaType, "+zip") ||
           startsWith(mediaType, "application/vnd.openxmlformats-officedocument.") ||
           startsWith(mediaType, "application/vnd.oasis.opendocument.");
}

WebTransfer::WebTransfer(const WebFetch::Options& options, SpoolFile& body)
    : options_(options), body_(body), userAgent_(WebFetch::userAgent()) {
    if (initialise()) curl_ = curl_easy_init();
    if (curl_) configure();
}

WebTransfer::~WebTransfer() {
    if (curl_) curl_easy_cleanup(curl_);
}

void WebTransfer::configure() {
    // Redirects are followed by the caller, hop by hop, so that each is checked.
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Every encoding libcurl decodes is offered, and the bound counts the
    // decoded bytes, so a small compressed body that unpacks to gigabytes
    // stops at the bound.
    curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) {
        curl_easy_setopt(curl_, CURLOPT_CAINFO, options_.caFile.c_str());
        // Instead of the system's store, not beside it.
        curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, userAgent_.c_str());
    // Fetches run on worker threads: no alarm signal for the name lookup.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // A proxy's own "200 Connection established" is no answer of the server's.
    curl_easy_setopt(curl_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &WebTransfer::onHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &WebTransfer::onBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &WebTransfer::onProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
}

void WebTransfer::prepare(const std::string& url, Clock::time_point deadline) {
    headers_ = HttpHeaders{};
    stop_ = Stop::None;
    accepted_ = false;
    received_ = reported_ = 0;
    errorText_[0] = '\0';
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    long total = 0;  // none
    long connect = options_.connectTimeoutSeconds > 0 ? options_.connectTimeoutSeconds * 1000L : 0;
    if (deadline != Clock::time_point::max()) {
        total = milliseconds(deadline - Clock::now());
        connect = connect > 0 ? std::min(connect, total) : total;
    }
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, total);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, connect);
}

WebTransfer::Hop WebTransfer::run(const std::string& url, Clock::time_point deadline) {
    if (!curl_) return {Ending::Failed, "the web library could not be started"};
    if (cancelled()) return {Ending::Failed, "cancelled"};
    if (Clock::now() >= deadline) return {Ending::Failed, tookTooLong()};
    prepare(url, deadline);
    const CURLcode code = curl_easy_perform(curl_);
    return ending(code, url, deadline);
}

std::size_t WebTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<WebTransfer*>(self);
    const std::string_view line(data, size * count);
    // Trailers after a page's body change nothing about it.
    if (transfer.accepted_) return line.size();
    transfer.headers_.feed(line);
    const bool blank = line == "\r\n" || line == "\n";
    if (blank && !transfer.judge()) return 0;
    return line.size();
}

// The headers of one response are complete: go on to the body, or stop.
bool WebTransfer::judge() {
    const int status = headers_.status;
    if (status < 200) return true;  // an interim response: the real one follows
    if (isRedirect(status)) {
        stop_ = Stop::Redirect;
    } else if (status >= 300) {
        stop_ = Stop::HttpError;
    } else if (refusesMediaType(headers_.mediaType)) {
        stop_ = Stop::NotHtml;
    } else if (options_.maxBytes > 0 && expected() > options_.maxBytes) {
        stop_ = Stop::Announced;
    } else {
        accepted_ = true;
    }
    return accepted_;
}

std::size_t WebTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<WebTransfer*>(self);
    return transfer.take({data, size * count}) ? size * count : 0;
}

bool WebTransfer::take(std::string_view bytes) {
    if (!accepted_) return false;
    if (options_.maxBytes > 0 && received_ + bytes.size() > options_.maxBytes) {
        received_ += bytes.size();
        stop_ = Stop::Grew;
        return false;
    }
    const Status written = body_.append(bytes);
    if (!written) {
        writeError_ = written.error();
        stop_ = Stop::WriteFailed;
        return false;
    }
    received_ += bytes.size();
    return true;
}

int WebTransfer::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<WebTransfer*>(self);
    if (transfer.cancelled()) {
        transfer.stop_ = Stop::Cancelled;
        return 1;
    }
    transfer.reportProgress();
    return 0;
}

bool WebTransfer::cancelled() const {
    return options_.cancel && options_.cancel->load(std::memory_order_relaxed);
}

// The announced size counts the decoded bytes only when nothing is to be
// decoded.
std::uint64_t WebTransfer::expected() const {
    const bool plain = headers_.contentEncoding.empty() || headers_.contentEncoding == "identity";
    return plain ? headers_.contentLength.value_or(0) : 0;
}

void WebTransfer::reportProgress() {
    if (!options_.progress || received_ == reported_) return;
    reported_ = received_;
    options_.progress(received_, expected());
}

WebTransfer::Hop WebTransfer::ending(CURLcode code, const std::string& url,
                                     Clock::time_point deadline) {
    if (code == CURLE_OK && accepted_) {
        reportProgress();
        return {Ending::Page, {}};
    }
    if (code == CURLE_OK) return {Ending::Failed, "the server sent no page"};
    if (stop_ == Stop::Redirect) return {Ending::Redirect, {}};
    if (stop_ != Stop::None) return {Ending::Failed, stopped()};
    return {Ending::Failed, failed(code, url, deadline)};
}

// Why one of our own callbacks ended the request.
std::string WebTransfer::stopped() const {
    switch (stop_) {
        case Stop::HttpError: {
            const std::string code = "HTTP " + std::to_string(headers_.status);
            return headers_.reason.empty() ? code : code + " " + headers_.reason;
        }
        case Stop::NotHtml:
            return "not HTML: the server says it is " + headers_.mediaType;
        case Stop::Announced: {
            const auto [announced, bound] = sizesText(expected(), options_.maxBytes);
            return "too large: the server announces " + announced + ", and at most " + bound +
                   " can be read";
        }
        case Stop::Grew: {
            const auto [came, bound] = sizesText(received_, options_.maxBytes);
            return "too large: " + came + " came before the fetch was stopped, and at most " +
                   bound + " can be read";
        }
        case Stop::WriteFailed:
            return "the page could not be stored: " + writeError_;
        case Stop::Cancelled:
            return "cancelled";
        case Stop::Redirect:
        case Stop::None:
            break;
    }
    return "the fetch failed";
}

std::string WebTransfer::tookTooLong() const {
    return "the fetch took more than " + seconds(options_.totalTimeoutSeconds);
}

std::string WebTransfer::failed(CURLcode code, const std::string& url,
                                Clock::time_point deadline) const {
    const std::string host = WebAddress::host(url);
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "no such host (" + host + ")";
        case CURLE_COULDNT_CONNECT:
            return notConnected(url);
        case CURLE_OPERATION_TIMEDOUT:
            // Two clocks run: the whole fetch's, and the connection's. libcurl
            // counts in milliseconds from a start a little later than ours, and
            // may end a hair before the deadline by our clock.
            if (Clock::now() + std::chrono::milliseconds(100) >= deadline) return tookTooLong();
            return (options_.connectTimeoutSeconds > 0
                        ? "no answer within " + seconds(options_.connectTimeoutSeconds)
                        : std::string("no answer")) +
                   " (" + host + " port " + portOf(url) + ")";
        case CURLE_PEER_FAILED_VERIFICATION: {
            std::string detail = libraryText(code, url);
            const std::string_view redundant = "SSL certificate problem: ";
            if (startsWith(detail, redundant)) detail.erase(0, redundant.size());
            return "certificate problem with " + host + ": " + detail;
        }
        case CURLE_SSL_CACERT_BADFILE:
            return "the certificate authority's file cannot be used (" + options_.caFile +
                   "): " + libraryText(code, url);
        case CURLE_SSL_CONNECT_ERROR:
            return "the secure connection to " + host + " failed: " + libraryText(code, url);
        case CURLE_GOT_NOTHING:
            return "the server closed the connection without answering";
        case CURLE_PARTIAL_FILE:
            return "the connection closed before the whole page came";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "the connection broke off: " + libraryText(code, url);
        case CURLE_BAD_CONTENT_ENCODING:
            return "the page came compressed in a way that cannot be undone: " +
                   libraryText(code, url);
        case CURLE_WEIRD_SERVER_REPLY:
            return "the server's answer is not HTTP: " + libraryText(code, url);
        case CURLE_URL_MALFORMAT:
            return "not a valid address: " + libraryText(code, url);
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "no such proxy host: " + libraryText(code, url);
        default:
            return "the fetch failed: " + libraryText(code, url);
    }
}

std::string WebTransfer::notConnected(const std::string& url) const {
    long error = 0;
    curl_easy_getinfo(curl_, CURLINFO_OS_ERRNO, &error);
    const std::string where = "(" + WebAddress::host(url) + " port " + portOf(url) + ")";
    if (error == ECONNREFUSED) return "the server refused the connection " + where;
    if (error == ENETUNREACH || error == EHOSTUNREACH) return "no route to the server " + where;
    return "could not connect to the server " + where + ": " +
           libraryText(CURLE_COULDNT_CONNECT, url);
}

// libcurl's own words for the failure. They may quote the address, so its
// credentials are taken out.
std::string WebTransfer::libraryText(CURLcode code, const std::string& url) const {
    const std::string text = errorText_[0] ? errorText_ : curl_easy_strerror(code);
    return WebAddress::withoutCredentials(text, url);
}

}  // namespace korvelin
