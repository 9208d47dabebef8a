#pragma once
#include <string>
#include <string_view>

namespace korvelin {

// Addresses as the user types them where a file path goes. Nothing here
// resolves, fetches or fully validates an address: these only tell a web
// address from a path, and make it safe to show.
class WebAddress {
public:
    // An http:// or https:// address (scheme in any case) with at least one
    // character of host.
    static bool isWeb(std::string_view text);
    // Text that names a scheme other than file:, http: and https:, to be
    // refused rather than read as a path: "ftp://x", "gopher:x". A drive
    // letter ("C:\x") is no scheme, and neither is a file name such as
    // "notes:2024.htm": without "//" only the schemes people write so are
    // taken for one.
    static bool hasOtherScheme(std::string_view text);
    // For text that hasOtherScheme(), the message it is refused with,
    // "ftp://host/x: only http and https addresses are read"; else "".
    static std::string schemeRefusal(std::string_view text);
    // The address as it may be shown in any message, title or setting:
    // without "user:password@" or a bare "user@". Everything else is kept.
    static std::string shown(std::string_view address);
    // The host name, for messages: no user, no port; the brackets of an IPv6
    // literal are kept. "" for text that is no address.
    static std::string host(std::string_view address);
    // `text`, such as a library's error message, with the user information
    // of every address in it removed, and the password of `address`
    // (as typed and percent-decoded) masked wherever else it appears.
    static std::string withoutCredentials(std::string_view text, std::string_view address);
};

}  // namespace korvelin
