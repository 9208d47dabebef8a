#pragma once
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/HttpHeaders.h"
#include "platform/SpoolFile.h"
#include "platform/WebFetch.h"

namespace korvelin {

// One request of a fetch, over one libcurl handle that the hops of a
// redirect chain share (so a connection can serve the next hop). The
// response is judged when its headers are complete: a redirect, an HTTP
// error, a type that is plainly no page or an announced size over the bound
// ends the request there, before any body comes. A page's body goes to the
// spool as it arrives, decoded, and counted against the bound.
class WebTransfer {
public:
    enum class Ending { Page, Redirect, Failed };
    struct Hop {
        Ending ending = Ending::Failed;
        std::string failure;  // what happened, in plain words, without the address
    };
    using Clock = std::chrono::steady_clock;

    // libcurl's global set-up, once per process whichever thread asks first.
    static bool initialise();

    WebTransfer(const WebFetch::Options& options, SpoolFile& body);
    ~WebTransfer();
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    // Requests `url` (normalised, credentials and all), to end by `deadline`
    // (Clock::time_point::max() for none).
    Hop run(const std::string& url, Clock::time_point deadline);
    // Of the last request.
    const HttpHeaders& headers() const { return headers_; }

    // Whether a response of this media type is refused as plainly no page.
    static bool refusesMediaType(const std::string& mediaType);
    // The fetch's time bound as its message says it.
    std::string tookTooLong() const;

private:
    enum class Stop { None, Redirect, HttpError, NotHtml, Announced, Grew, WriteFailed, Cancelled };

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    void configure();
    void prepare(const std::string& url, Clock::time_point deadline);
    bool judge();
    bool take(std::string_view bytes);
    bool cancelled() const;
    std::uint64_t expected() const;
    void reportProgress();
    Hop ending(CURLcode code, const std::string& url, Clock::time_point deadline);
    std::string stopped() const;
    std::string failed(CURLcode code, const std::string& url, Clock::time_point deadline) const;
    std::string notConnected(const std::string& url) const;
    std::string libraryText(CURLcode code, const std::string& url) const;

    const WebFetch::Options& options_;
    SpoolFile& body_;
    CURL* curl_ = nullptr;
    char errorText_[CURL_ERROR_SIZE] = {};
    std::string userAgent_;
    HttpHeaders headers_;
    Stop stop_ = Stop::None;
    bool accepted_ = false;
    std::uint64_t received_ = 0;
    std::uint64_t reported_ = 0;
    std::string writeError_;
};

}  // namespace korvelin
