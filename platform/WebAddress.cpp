#include "platform/WebAddress.h"

#include <algorithm>
#include <optional>

#include "base/Ascii.h"

namespace korvelin {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the scheme that starts `text` ("http" of "http://x"): a
// letter, then letters, digits, '+', '-' or '.', then ':'. 0 when none.
std::size_t schemeLength(std::string_view text) {
    if (text.empty() || !Ascii::isAlpha(text[0])) return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return i;
        if (!Ascii::isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

bool isHttp(std::string_view scheme) {
    return Ascii::equalsNoCase(scheme, "http") || Ascii::equalsNoCase(scheme, "https");
}

// The part of an address that names the server, "user:password@host:port".
struct Authority {
    std::size_t begin = 0;
    std::size_t hostBegin = 0;  // past the last '@', or `begin` when there is none
    std::size_t end = 0;
};

// Up to the first '/', '?' or '#' after "scheme://"; a password may hold
// an '@' that its writer did not escape, so the user information runs to
// the last '@'. A single letter before ':' is a drive. Where credentials
// are to be taken out, any number of slashes, even none for http and https,
// is read as a browser reads it ("http:/user:pw@host"): cutting less would
// show them.
std::optional<Authority> authorityOf(std::string_view text, bool lenient) {
    const std::size_t scheme = schemeLength(text);
    if (scheme < 2) return std::nullopt;
    std::size_t at = scheme + 1;
    if (!lenient) {
        if (text.substr(at, 2) != "//") return std::nullopt;
        at += 2;
    }
    while (lenient && at < text.size() && (text[at] == '/' || text[at] == '\\')) ++at;
    if (at == scheme + 1 && !isHttp(text.substr(0, scheme))) return std::nullopt;
    Authority authority;
    authority.begin = at;
    authority.end = std::min(text.find_first_of("/?#", at), text.size());
    const std::size_t lastAt = text.substr(at, authority.end - at).rfind('@');
    authority.hostBegin = lastAt == std::string_view::npos ? at : at + lastAt + 1;
    return authority;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    const char lower = Ascii::lower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The password of the address's user information, as typed; "" when none.
std::string_view passwordOf(std::string_view address) {
    const auto authority = authorityOf(address, true);
    if (!authority || authority->hostBegin == authority->begin) return {};
    const std::string_view user =
        address.substr(authority->begin, authority->hostBegin - 1 - authority->begin);
    const std::size_t colon = user.find(':');
    return colon == std::string_view::npos ? std::string_view() : user.substr(colon + 1);
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

bool endsAddress(char c) {
    return Ascii::isSpace(c) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`';
}

// Every "scheme://..." in free text, in its shown form.
std::string addressesShown(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t mark = text.find("://"); mark != std::string_view::npos;
         mark = text.find("://", mark + 3)) {
        std::size_t begin = mark;
        while (begin > copied &&
               (Ascii::isAlpha(text[begin - 1]) || isDigit(text[begin - 1]) ||
                text[begin - 1] == '+' || text[begin - 1] == '-' || text[begin - 1] == '.')) {
            --begin;
        }
        std::size_t end = mark + 3;
        while (end < text.size() && !endsAddress(text[end])) ++end;
        out.append(text.substr(copied, begin - copied));
        out += WebAddress::shown(text.substr(begin, end - begin));
        copied = end;
        mark = end - 3;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

bool WebAddress::isWeb(std::string_view text) {
    const std::size_t scheme = schemeLength(text);
    if (!isHttp(text.substr(0, scheme))) return false;
    return !host(text).empty();
}

bool WebAddress::hasOtherScheme(std::string_view text) {
    const std::size_t length = schemeLength(text);
    if (length < 2) return false;
    const std::string scheme = Ascii::lowerCase(text.substr(0, length));
    if (scheme == "file" || scheme == "http" || scheme == "https") return false;
    if (text.substr(length + 1, 2) == "//") return true;
    static constexpr std::string_view kWrittenWithoutSlashes[] = {
        "about",  "blob", "data", "ftp", "ftps", "gopher", "irc", "javascript", "ldap", "magnet",
        "mailto", "news", "sftp", "smb", "ssh",  "tel",    "urn", "ws",         "wss"};
    for (const std::string_view known : kWrittenWithoutSlashes) {
        if (scheme == known) return true;
    }
    return false;
}

std::string WebAddress::schemeRefusal(std::string_view text) {
    return hasOtherScheme(text) ? shown(text) + ": only http and https addresses are read"
                                : std::string();
}

// Again until nothing is left to take: in a malformed address such as
// "https:@/user:pw@host", what follows the first user information is read
// as an authority in its turn.
std::string WebAddress::shown(std::string_view address) {
    std::string out(address);
    for (auto authority = authorityOf(out, true);
         authority && authority->hostBegin > authority->begin; authority = authorityOf(out, true)) {
        out.erase(authority->begin, authority->hostBegin - authority->begin);
    }
    return out;
}

std::string WebAddress::host(std::string_view address) {
    const auto authority = authorityOf(address, false);
    if (!authority) return {};
    std::string_view hostAndPort =
        address.substr(authority->hostBegin, authority->end - authority->hostBegin);
    // Browsers read a backslash before the host as a slash.
    while (!hostAndPort.empty() && hostAndPort.front() == '\\') hostAndPort.remove_prefix(1);
    if (!hostAndPort.empty() && hostAndPort.front() == '[') {
        const std::size_t close = hostAndPort.find(']');
        return std::string(close == std::string_view::npos ? hostAndPort
                                                           : hostAndPort.substr(0, close + 1));
    }
    return std::string(hostAndPort.substr(0, hostAndPort.find(':')));
}

std::string WebAddress::withoutCredentials(std::string_view text, std::string_view address) {
    std::string out = addressesShown(text);
    const std::string_view password = passwordOf(address);
    const std::string decoded = percentDecoded(password);
    replaceAll(out, password, "***");
    replaceAll(out, decoded, "***");
    // A password the mask itself spells, or that masking put together again
    // from what stood around it: then none of the text is shown.
    const bool left = !password.empty() && (out.find(password) != std::string::npos ||
                                            out.find(decoded) != std::string::npos);
    return left ? std::string() : out;
}

}  // namespace korvelin
