// Reading the header lines a server sends, as libcurl hands them over.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/HttpHeaders.h"

namespace {

using korvelin::HttpHeaders;

HttpHeaders read(const std::vector<std::string>& lines) {
    HttpHeaders headers;
    for (const std::string& line : lines) headers.feed(line + "\r\n");
    return headers;
}

TEST(HttpHeaders, StatusLinesAndReasons) {
    struct Case {
        std::string line;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {"HTTP/1.1 404 Not Found", 404, "Not Found"},
        {"HTTP/2 200 ", 200, "OK"},  // HTTP/2 has no reason phrase
        {"HTTP/3 503", 503, "Service Unavailable"},
        {"HTTP/1.0 599", 599, ""},
        {"HTTP/1.1 200 \x1b[31mOK\x07", 200, "?[31mOK?"},
        // Not status lines: passed over.
        {"HTTP/1.1 20 short", 0, ""},
        {"HTTP/1.1 2000 long", 0, ""},
        {"HTTP/x 200 OK", 0, ""},
        {"XHTTP/1.1 200 OK", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const HttpHeaders headers = read({c.line});
        EXPECT_EQ(headers.status, c.status);
        EXPECT_EQ(headers.reason, c.reason);
    }
}

TEST(HttpHeaders, ContentTypeAndLength) {
    struct Case {
        std::string value;
        std::string mediaType;
        std::string charset;
    };
    const Case cases[] = {
        {"text/html", "text/html", ""},
        {"Text/HTML ; Charset=\"ISO-8859-1\"", "text/html", "ISO-8859-1"},
        {"text/html;charset=utf-8;x=y", "text/html", "utf-8"},
        // A quoted ';' is no separator; the first charset counts.
        {"text/html; name=\"a;charset=x\"; charset=koi8-r; charset=utf-8", "text/html", "koi8-r"},
        {"text/html; charset=\"shift\\\"jis\"", "text/html", "shift\"jis"},
        {"text/html; charset=", "text/html", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const HttpHeaders headers = read({"HTTP/1.1 200 OK", "Content-Type: " + c.value});
        EXPECT_EQ(headers.mediaType, c.mediaType);
        EXPECT_EQ(headers.charset, c.charset);
    }
    EXPECT_EQ(read({"content-length:  123 "}).contentLength, 123u);
    EXPECT_EQ(read({"Content-Length: 18446744073709551615"}).contentLength, 18446744073709551615u);
    EXPECT_EQ(read({"Content-Length: 18446744073709551616"}).contentLength, std::nullopt);
    EXPECT_EQ(read({"Content-Length: 12a"}).contentLength, std::nullopt);
    EXPECT_EQ(read({"Content-Length: -1"}).contentLength, std::nullopt);
}

// What a redirect said must not stick to the page it leads to.
TEST(HttpHeaders, AStatusLineStartsAFreshResponse) {
    HttpHeaders headers =
        read({"HTTP/1.1 301 Moved Permanently", "Location: /next page", "Content-Type: image/png",
              "Content-Length: 5", "Content-Encoding: GZIP", " folded: continuation", "no colon"});
    EXPECT_EQ(headers.location, "/next page");
    EXPECT_EQ(headers.contentEncoding, "gzip");
    headers.feed("HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(headers.status, 200);
    EXPECT_EQ(headers.location, "");
    EXPECT_EQ(headers.mediaType, "");
    EXPECT_EQ(headers.contentLength, std::nullopt);
    EXPECT_EQ(headers.contentEncoding, "");
}

}  // namespace
