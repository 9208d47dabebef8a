#include "html/TextConverter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Utf8.h"

namespace korvelin {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// glibc's names for the encodings a browser knows. Browsers decode the
// Japanese, Korean and Chinese legacy encodings with Microsoft's supersets,
// so those are used.
std::string iconvName(const std::string& encoding) {
    if (encoding == "IBM866") return "CP866";
    if (encoding == "ISO-8859-8-I") return "ISO-8859-8";
    if (encoding == "macintosh") return "MACINTOSH";
    if (encoding == "x-mac-cyrillic") return "MAC-CYRILLIC";
    if (encoding == "windows-874") return "CP874";
    if (encoding == "Big5") return "BIG5-HKSCS";
    if (encoding == "Shift_JIS") return "WINDOWS-31J";
    if (encoding == "EUC-KR") return "CP949";
    if (encoding == "gb18030") return "GB18030";
    if (encoding.starts_with("windows-125")) return "CP" + encoding.substr(8);
    return encoding;
}

// Valid UTF-8 passes through; each maximal invalid sequence becomes one
// U+FFFD, as a browser shows it.
std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80                 ? 1
                             : c >= 0xC2 && c <= 0xDF ? 2
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xF0 && c <= 0xF4 ? 4
                                                      : 0;
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t good = 1;
        while (good < length && i + good < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + good]);
            unsigned lo = 0x80, hi = 0xBF;
            if (good == 1) {
                if (c == 0xE0) lo = 0xA0;
                if (c == 0xED) hi = 0x9F;
                if (c == 0xF0) lo = 0x90;
                if (c == 0xF4) hi = 0x8F;
            }
            if (next < lo || next > hi) break;
            ++good;
        }
        if (good == length) {
            out.append(bytes.substr(i, length));
        } else {
            out += kReplacement;
        }
        i += good;
    }
    return out;
}

// How many bytes at the end of `bytes` start a character that the next
// bytes may complete: from its lead byte on, when fewer than its length
// follow. A lead byte is never a continuation, so a decoder meets it at the
// start of a sequence either way.
std::size_t incompleteTail(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c < 0x80) return 0;
        if (c < 0xC0) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? back : 0;
    }
    return 0;
}

std::string fromUserDefined(std::string_view bytes) {
    std::string out;
    // Bytes 0x80–0xFF map to U+F780–U+F7FF.
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        Utf8::append(out, c < 0x80 ? c : 0xF700u + c);
    }
    return out;
}

}  // namespace

struct TextConverter::Descriptor {
    explicit Descriptor(iconv_t handle) : cd(handle) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { iconv_close(cd); }
    iconv_t cd;
};

TextConverter::TextConverter(std::string encoding, std::shared_ptr<Descriptor> descriptor)
    : encoding_(std::move(encoding)), descriptor_(std::move(descriptor)) {}

Result<TextConverter> TextConverter::open(const std::string& encoding) {
    if (encoding == "UTF-8" || encoding == "x-user-defined")
        return TextConverter(encoding, nullptr);
    iconv_t cd = iconv_open("UTF-8", iconvName(encoding).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return Error{"The text encoding " + encoding + " is not supported here"};
    }
    return TextConverter(encoding, std::make_shared<Descriptor>(cd));
}

Result<std::string> TextConverter::convert(std::string_view piece, bool last) {
    // A character the last piece cut goes on here: its start is put before
    // this piece (a few bytes at most, so the copy is rare).
    std::string joined;
    std::string_view bytes = piece;
    if (!pending_.empty()) {
        joined = std::move(pending_) + std::string(piece);
        pending_.clear();
        bytes = joined;
    }
    if (encoding_ == "x-user-defined") return fromUserDefined(bytes);
    if (encoding_ == "UTF-8") {
        if (!last) {
            const std::size_t cut = incompleteTail(bytes);
            pending_.assign(bytes.substr(bytes.size() - cut));
            bytes.remove_suffix(cut);
        }
        if (Utf8::isValid(bytes)) return std::string(bytes);
        return repairUtf8(bytes);
    }
    return viaIconv(bytes, last);
}

Result<std::string> TextConverter::viaIconv(std::string_view bytes, bool last) {
    iconv_t cd = descriptor_->cd;
    const bool singleByte1252 = encoding_ == "windows-1252";
    const std::size_t unit = encoding_.starts_with("UTF-16") ? 2 : 1;
    std::string out(bytes.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        if (out.size() - used < 16) out.resize(out.size() * 2);
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (rc != static_cast<std::size_t>(-1)) break;
        const int error = errno;
        if (error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (error == EINVAL && !last) {
            pending_.assign(in, inLeft);
            break;
        }
        if (error == EILSEQ || error == EINVAL) {
            // windows-1252 leaves five bytes undefined; browsers give them the
            // C1 control of the same number. Anything else undecodable is U+FFFD.
            std::string replacement(kReplacement);
            if (singleByte1252) {
                replacement.clear();
                Utf8::append(replacement, static_cast<unsigned char>(*in));
            }
            if (out.size() - used < replacement.size() + 16) out.resize(out.size() * 2);
            std::memcpy(out.data() + used, replacement.data(), replacement.size());
            used += replacement.size();
            const std::size_t skip = std::min(inLeft, error == EINVAL ? inLeft : unit);
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        return Error{"Cannot convert the text from " + encoding_ + ": " + std::strerror(error)};
    }
    if (last) {
        // What a shift state still holds (ISO-2022-JP) comes out at the end.
        if (out.size() - used < 16) out.resize(out.size() + 16);
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        used = out.size() - dstLeft;
    }
    out.resize(used);
    return out;
}

}  // namespace korvelin
