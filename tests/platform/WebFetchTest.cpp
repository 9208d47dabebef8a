// Fetching pages from a real server on 127.0.0.1 (tests/support/web_server.py),
// over http and over https with a test authority: what comes, what is
// refused, what a failure says, and that no message ever shows a password.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/WebFetch.h"
#include "support/ScratchMount.h"
#include "support/TestFiles.h"
#include "support/WebServer.h"

namespace {

using korvelin::WebFetch;
using korvelin::test::ScopedEnv;
using korvelin::test::ScratchMount;
using korvelin::test::TempDir;
using korvelin::test::WebServer;
using Options = WebFetch::Options;

// Appends text the given number of times; zero or a negative count gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// What the server's plain page holds; its gzip and br forms decode to it.
const std::string kPage = repeated("<table><tr><td>caf\xC3\xA9</td><td>42</td></tr></table>\n", 40);

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// For a path segment: all but letters, digits and "-._" percent-encoded.
std::string escaped(const std::string& text) {
    // The high four bits pick the first hex digit and the low four the second, so a space (0x20)
    // becomes "%20" and byte 0xC3 becomes "%C3".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The byte is cast to unsigned char first, because std::isalnum with a negative char is
        // undefined behaviour.
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_') {
            out += c;
        } else {
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

// Moves the body out of the page, so it can be read only once. A failed map returns its error in
// angle brackets, so the body comparison fails and shows the reason.
std::string bodyOf(WebFetch::Page& page) {
    auto mapped = std::move(page.body).map();
    return mapped ? std::string(mapped.value().bytes()) : "<" + mapped.error() + ">";
}

// A listening socket on 127.0.0.1 that is closed again: connecting to its
// port is refused. Or, kept open with its one-place queue filled, one that
// never answers.
class LocalPort {
public:
    // Port zero in the address lets the system choose a free port, and getsockname reads the
    // chosen one back into the same address.
    explicit LocalPort(bool keepListening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        ::bind(fd_, any, sizeof address);
        ::listen(fd_, 0);
        ::getsockname(fd_, any, &length);
        port_ = ntohs(address.sin_port);
        // Closing right after the port is learned leaves nothing listening there, so a later
        // connect is refused.
        if (!keepListening) {
            ::close(std::exchange(fd_, -1));
            return;
        }
        // This connection takes the backlog place and is never accepted, so a fetch to the port
        // waits without any answer.
        queued_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(queued_, any, sizeof address);
    }
    // A descriptor of -1 marks one that was never opened or is already closed.
    ~LocalPort() {
        if (queued_ >= 0) ::close(queued_);
        if (fd_ >= 0) ::close(fd_);
    }
    // Copies are deleted because two owners would close the same descriptors twice.
    LocalPort(const LocalPort&) = delete;
    LocalPort& operator=(const LocalPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int queued_ = -1;
    int port_ = 0;
};

class WebFetchTest : public ::testing::Test {
protected:
    // One server is started for the whole suite and shared by every test, so tests must not rely
    // on state a previous test left on it.
    static void SetUpTestSuite() { server_ = new WebServer; }
    static void TearDownTestSuite() { delete server_; }
    // A server that did not start skips the test when the Python brotli module or openssl is
    // missing. Otherwise the test fails with the server's own reason.
    void SetUp() override {
        if (server_->ok()) return;
        const bool toolsMissing =
            std::system("/usr/bin/python3 -c 'import brotli' 2>/dev/null") != 0 ||
            std::system("openssl version >/dev/null 2>&1") != 0;
        if (toolsMissing) GTEST_SKIP() << server_->why();
        FAIL() << server_->why();
    }

    // Options that trust the server's test authority, so its https pages verify. Tests change
    // further fields on the copy they get.
    static Options trusting() {
        Options options;
        options.caFile = server_->authority();
        return options;
    }

    static inline WebServer* server_ = nullptr;
};

TEST_F(WebFetchTest, PagesComeWholeAndDecodedOverHttpAndHttps) {
    // finalPath is where redirects end. compressed marks pages whose announced total is expected
    // as 0. maxRedirects is the bound given to the fetch.
    struct Case {
        std::string path;
        std::string body;
        std::string mediaType;
        std::string charset;
        std::string finalPath;
        bool compressed = false;
        int maxRedirects = 10;
    };
    const Case cases[] = {
        {"/page.htm", kPage, "text/html", "", "/page.htm"},
        {"/latin1.htm", "<table><tr><td>caf\xE9</td></tr></table>\n", "text/html", "ISO-8859-1",
         "/latin1.htm"},
        {"/gzip.htm", kPage, "text/html", "", "/gzip.htm", true},
        {"/br.htm", kPage, "text/html", "", "/br.htm", true},
        // Every redirect status, relative Locations, and exactly the bound.
        {"/chain/5", kPage, "text/html", "", "/chain/0", false, 5},
        {"/agent", WebFetch::userAgent(), "text/plain", "", "/agent"},
        // Typed as people type them: a space and letters beyond ASCII.
        {"/page.htm?a b=\xC3\xBC", kPage, "text/html", "", "/page.htm?a%20b=%C3%BC"},
    };
    // Every case runs once over http and once over https, and the trace names which.
    for (const bool secure : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((secure ? "https " : "http ") + c.path);
            Options options = trusting();
            options.maxRedirects = c.maxRedirects;
            // Starting values that no correct report leaves behind: a progress callback that never
            // runs fails both checks below.
            std::uint64_t received = 0, expected = 1;
            options.progress = [&](std::uint64_t r, std::uint64_t e) {
                received = r, expected = e;
            };
            const auto at = [&](const std::string& path) {
                return secure ? server_->https(path) : server_->http(path);
            };
            auto page = WebFetch::fetch(at(c.path), options);
            ASSERT_TRUE(page.ok()) << page.error();
            EXPECT_EQ(bodyOf(page.value()), c.body);
            EXPECT_EQ(page.value().mediaType, c.mediaType);
            EXPECT_EQ(page.value().charset, c.charset);
            // The address is the one after all redirects. For the last case it shows the space and
            // the bytes beyond ASCII percent-encoded.
            EXPECT_EQ(page.value().address, at(c.finalPath));
            EXPECT_EQ(received, c.body.size());
            // A gzip or br page reports 0 as its total, because only the decoded byte count is
            // known. An uncompressed page reports its length.
            EXPECT_EQ(expected, c.compressed ? 0 : c.body.size());
        }
    }
}

TEST_F(WebFetchTest, FailuresSayWhatHappenedAndNeverThePassword) {
    const std::string user = "user:secret";
    // closed gives a refused connection and silent one that never answers; both live until the end
    // of the test.
    const LocalPort closed(false), silent(true);
    const auto local = [&](int port) {
        return "http://" + user + "@127.0.0.1:" + std::to_string(port) + "/";
    };
    const auto http = [&](const std::string& path) { return server_->http(path, user); };
    struct Case {
        std::string address;
        std::string says;
        // Cases that leave this out run with the trusting options unchanged.
        std::function<void(Options&)> set = [](Options&) {};
    };
    // Sizes are counted in units of 1024 bytes and cut, not rounded: 100000 / 1024 = 97.66 shows
    // as 97.6, and 1000000 / 1024 = 976.56 as 976.5. The certificate and invalid-address cases
    // check only the start of the reason.
    const Case cases[] = {
        {http("/status/404"), ": HTTP 404 Not Found"},
        {http("/status/500"), ": HTTP 500 Internal Server Error"},
        {http("/to-missing"),
         " (redirected to " + server_->http("/status/404") + "): HTTP 404 Not Found"},
        {http("/type/image%2Fpng"), ": not HTML: the server says it is image/png"},
        {http("/loop"), ": more than 10 redirects (the last to " + server_->http("/loop") + ")"},
        {http("/chain/5"),
         ": more than 4 redirects (the last to " + server_->http("/chain/0") + ")",
         [](Options& o) { o.maxRedirects = 4; }},
        {server_->https("/to-http", user),
         ": redirected from https to http (" + server_->http("/page.htm") + "), which is refused"},
        {http("/to-ftp"),
         ": redirected to ftp://127.0.0.1/page.htm, and only http and https addresses are read"},
        {http("/no-location"), ": HTTP 302 Found, without the address it leads to"},
        {http("/big"),
         ": too large: the server announces 292.9 kB, and at most 97.6 kB can be read",
         [](Options& o) { o.maxBytes = 100000; }},
        {http("/big-chunked"),
         " came before the fetch was stopped, and at most 97.6 kB can be read",
         [](Options& o) { o.maxBytes = 100000; }},
        // Sixteen megabytes of zeros in sixteen kilobytes of gzip.
        {http("/bomb"), " came before the fetch was stopped, and at most 976.5 kB can be read",
         [](Options& o) { o.maxBytes = 1000000; }},
        {http("/slow"), ": the fetch took more than 1 s",
         [](Options& o) { o.totalTimeoutSeconds = 1; }},
        {local(silent.port()),
         ": no answer within 1 s (127.0.0.1 port " + std::to_string(silent.port()) + ")",
         [](Options& o) { o.connectTimeoutSeconds = 1; }},
        {local(closed.port()), ": the server refused the connection (127.0.0.1 port " +
                                   std::to_string(closed.port()) + ")"},
        {server_->https("/page.htm", user), ": certificate problem with 127.0.0.1: ",
         [](Options& o) { o.caFile = server_->otherAuthority(); }},
        {"http://" + user + "@no-such-host.invalid/x.htm", ": no such host (no-such-host.invalid)"},
        {"http://" + user + "@127.0.0.1:99999/", ": not a valid address: "},
        {"ftp://" + user + "@127.0.0.1/x.htm", ": only http and https addresses are read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Options options = trusting();
        c.set(options);
        const auto page = WebFetch::fetch(c.address, options);
        // ASSERT returns from the whole test, so a case that unexpectedly succeeds stops the
        // remaining cases.
        ASSERT_FALSE(page.ok());
        std::string shown = c.address;
        shown.erase(shown.find(user), user.size() + 1);
        EXPECT_EQ(page.error().rfind(shown, 0), 0u) << page.error();
        EXPECT_TRUE(contains(page.error(), c.says)) << page.error();
        EXPECT_FALSE(contains(page.error(), "secret")) << page.error();
    }
}

// Pictures, sound, film, archives and data are no page; text, XHTML, no type
// at all, and the types servers send for anything are read.
TEST_F(WebFetchTest, PlainlyNotAPageIsRefusedAndEverythingElseRead) {
    const std::pair<std::string, bool> cases[] = {
        {"image/png", true},
        {"video/mp4", true},
        {"audio/mpeg", true},
        {"application/pdf", true},
        {"application/zip", true},
        {"application/json", true},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", true},
        {"", false},
        {"text/plain", false},
        {"Text/HTML; charset=utf-8", false},
        {"application/xhtml+xml", false},
        {"application/octet-stream", false},
        {"application/vnd.ms-excel", false},
    };
    for (const auto& [type, refused] : cases) {
        SCOPED_TRACE(type);
        // The type is escaped so it travels as one path segment: "image/png" becomes
        // "image%2Fpng".
        const auto page = WebFetch::fetch(server_->http("/type/" + escaped(type)), trusting());
        EXPECT_EQ(page.ok(), !refused) << (page.ok() ? "read" : page.error());
        // The message is checked only for a refusal that did happen; a wrong acceptance is already
        // reported by the line above.
        if (refused && !page.ok()) {
            EXPECT_TRUE(contains(page.error(), ": not HTML: the server says it is " + type));
        }
    }
}

TEST_F(WebFetchTest, CancelFromAnotherThreadStopsATrickle) {
    std::atomic<bool> cancel{false}, started{false};
    std::uint64_t received = 0, expected = 0;
    Options options = trusting();
    options.cancel = &cancel;
    // The first progress report means bytes are flowing, so the cancel lands in the middle of the
    // transfer.
    options.progress = [&](std::uint64_t r, std::uint64_t e) {
        received = r, expected = e;
        started = true;
    };
    std::thread canceller([&] {
        while (!started) std::this_thread::yield();
        cancel = true;
    });
    // The address carries credentials, yet the expected message below is the address without them.
    const auto page = WebFetch::fetch(server_->http("/slow", "user:secret"), options);
    canceller.join();
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), server_->http("/slow") + ": cancelled");
    // The announced total is the whole trickle, and fewer bytes received proves the fetch stopped
    // early.
    EXPECT_EQ(expected, 50000u);
    EXPECT_LT(received, 50000u) << "the whole trickle came";
}

TEST_F(WebFetchTest, AFullDiskIsAnErrorThatSaysSo) {
    TempDir dir;
    ScratchMount disk(dir.file("disk"), 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    // TEMP points at the 64 KiB scratch mount, so the temporary copy of /big runs out of space
    // there.
    ScopedEnv temp("TEMP", disk.path().c_str());
    const auto page = WebFetch::fetch(server_->http("/big"), trusting());
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), server_->http("/big") +
                                ": the page could not be stored: No space left on device: "
                                "the temporary file of the page");
}

}  // namespace
