// Telling a web address from a path, and showing it without its credentials.
#include <gtest/gtest.h>

#include <string>

#include "platform/WebAddress.h"

namespace {

using korvelin::WebAddress;

TEST(WebAddress, WebOtherSchemeShownAndHost) {
    struct Case {
        std::string text;
        bool web;
        bool otherScheme;
        std::string shown;
        std::string host;
    };
    const Case cases[] = {
        {"http://example.org/x.htm", true, false, "http://example.org/x.htm", "example.org"},
        {"HTTPS://Example.org:8443/a?b#c", true, false, "HTTPS://Example.org:8443/a?b#c",
         "Example.org"},
        {"https://user:secret@example.org/x", true, false, "https://example.org/x", "example.org"},
        {"http://user@example.org", true, false, "http://example.org", "example.org"},
        // An '@' the writer did not escape stays in the password, not the host.
        {"http://user:p@ss@example.org/a@b", true, false, "http://example.org/a@b", "example.org"},
        {"http://u:pw@[::1]:8080/x", true, false, "http://[::1]:8080/x", "[::1]"},
        {"http://example.org/?next=a:b@c", true, false, "http://example.org/?next=a:b@c",
         "example.org"},
        // Malformed, but no less secret: read as a browser reads them.
        {"https:@/user:secret@example.org/x", false, false, "https:/example.org/x", ""},
        {"http://\\u:pw@example.org/x", true, false, "http://\\example.org/x", "example.org"},
        // Without a host there is nothing to fetch.
        {"http://", false, false, "http://", ""},
        {"http:///x.htm", false, false, "http:///x.htm", ""},
        {"http://:80/", false, false, "http://:80/", ""},
        {"http://user:pw@/x", false, false, "http:///x", ""},
        {"ftp://user:pw@host/x", false, true, "ftp://host/x", "host"},
        {"FTP://host/x", false, true, "FTP://host/x", "host"},
        {"gopher:x", false, true, "gopher:x", ""},
        {"mailto:someone@example.org", false, true, "mailto:someone@example.org", ""},
        // Paths, file: addresses and drive letters are read as files.
        {"file:///home/x.htm", false, false, "file:///home/x.htm", ""},
        {"C:\\tables\\x.htm", false, false, "C:\\tables\\x.htm", ""},
        {"notes:2024.htm", false, false, "notes:2024.htm", ""},
        {"/home/user:pw@x.htm", false, false, "/home/user:pw@x.htm", ""},
        {"example.org/x.htm", false, false, "example.org/x.htm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WebAddress::isWeb(c.text), c.web);
        EXPECT_EQ(WebAddress::hasOtherScheme(c.text), c.otherScheme);
        EXPECT_EQ(WebAddress::shown(c.text), c.shown);
        EXPECT_EQ(WebAddress::host(c.text), c.host);
        EXPECT_EQ(WebAddress::schemeRefusal(c.text).empty(), !c.otherScheme);
    }
}

// A library's message may quote the address, or the password on its own.
TEST(WebAddress, CredentialsLeaveFreeText) {
    EXPECT_EQ(WebAddress::withoutCredentials(
                  "Failed for https://bob:s3cr%40t@h/x and 'http://a:b@c/' (s3cr@t, s3cr%40t)",
                  "https://bob:s3cr%40t@h/x"),
              "Failed for https://h/x and 'http://c/' (***, ***)");
}

}  // namespace
