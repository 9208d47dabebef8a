#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Result.h"
#include "platform/SpoolFile.h"

namespace korvelin {

// Fetches a page over http or https (libcurl underneath) into a SpoolFile,
// as it comes. Redirects are followed here, one hop at a time, so that each
// can be checked: only http and https, never from https down to http, and
// no more than the options allow. Safe to call from several threads at
// once; nothing in it raises a signal.
//
// Every error message starts with the address as shown (WebAddress::shown)
// and never holds the password the address may carry.
class WebFetch {
public:
    struct Options {
        // A bound on the decoded body; 0 is none. A Content-Length over it
        // is refused before the body comes (when the body is not
        // compressed); a body that grows past it is cut off and refused.
        std::uint64_t maxBytes = 0;
        int connectTimeoutSeconds = 15;  // per connection; 0 or less: only the total bound
        int totalTimeoutSeconds = 600;   // the whole fetch, all redirects included; 0: none
        int maxRedirects = 10;
        // Trust this authority's certificate file instead of the system's
        // store (for tests). Verification itself is never switched off.
        std::string caFile;
        // Set by another thread: the fetch stops soon, with "cancelled".
        const std::atomic<bool>* cancel = nullptr;
        // Decoded bytes received so far, and the size the server announced
        // (0 when unknown, or when the body comes compressed).
        std::function<void(std::uint64_t received, std::uint64_t expected)> progress;
    };
    struct Page {
        SpoolFile body;         // the decoded body (gzip, deflate, br undone)
        std::string charset;    // from Content-Type, "" when none
        std::string mediaType;  // lower case, "" when none
        std::string address;    // the final address after redirects, in its shown form
    };

    static Result<Page> fetch(const std::string& address, const Options& options);
    // "Korvelin/<version>".
    static std::string userAgent();
};

}  // namespace korvelin
