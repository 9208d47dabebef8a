// Bytes of a file → ReadFileText.
//
// A file whose first byte is 255 or 254 is UTF-16 text: the result must be
// well-formed UTF-8 that gives back, unit for unit, every code unit and valid
// surrogate pair of the file, with U+FFFD only where the file held an
// unpaired surrogate, a U+FFFD of its own, or an odd last byte. A leading
// byte-order mark comes back as U+FEFF. Any other file comes back byte for
// byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Check.h"
#include "Utf8.h"
#include "join/ReadFileText.h"

using korvelin::fuzz::check;

namespace {

std::string gFolder;
std::string gPath;

void removeScratch() {
    if (!gPath.empty()) ::unlink(gPath.c_str());
    if (!gFolder.empty()) ::rmdir(gFolder.c_str());
}

void writeScratch(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(gPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0, "cannot open the scratch file");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        check(n > 0, "cannot write the scratch file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

char32_t unitAt(std::string_view bytes, std::size_t i, bool bigEndian) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? char32_t{a} << 8 | b : char32_t{b} << 8 | a;
}

bool isHigh(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Walks the file's code units beside the result's code points.
void checkUtf16(std::string_view bytes, const std::u32string& text) {
    const bool bigEndian = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                           static_cast<unsigned char>(bytes[1]) == 0xFF;
    const std::size_t units = bytes.size() / 2;
    std::size_t u = 0;
    std::size_t p = 0;
    while (u < units) {
        check(p < text.size(), "UTF-16 result ends before the file does");
        const char32_t unit = unitAt(bytes, u, bigEndian);
        const char32_t point = text[p++];
        if (isHigh(unit) && u + 1 < units && isLow(unitAt(bytes, u + 1, bigEndian))) {
            const char32_t pair =
                0x10000 + ((unit - 0xD800) << 10) + (unitAt(bytes, u + 1, bigEndian) - 0xDC00);
            check(point == pair, "surrogate pair not joined into its code point");
            u += 2;
        } else if (isHigh(unit) || isLow(unit)) {
            check(point == 0xFFFD, "unpaired surrogate not replaced by U+FFFD");
            ++u;
        } else {
            check(point == unit, "UTF-16 code unit changed");
            ++u;
        }
    }
    if (bytes.size() % 2 != 0) {
        check(p < text.size() && text[p] == 0xFFFD, "odd last byte not shown as U+FFFD");
        ++p;
    }
    check(p == text.size(), "UTF-16 result holds more than the file");
    if (units > 0 && unitAt(bytes, 0, bigEndian) == 0xFEFF) {
        check(!text.empty() && text[0] == 0xFEFF, "byte-order mark not kept as U+FEFF");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvelin-fuzz-XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
    gFolder = pattern;
    gPath = gFolder + "/input.htm";
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeScratch(data, size);
    auto result = korvelin::ReadFileText(gPath);
    check(result.ok(), "ReadFileText failed on a readable file");
    const std::string& text = result.value();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (size == 0) {
        check(text.empty(), "empty file gave text");
        return 0;
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first != 0xFF && first != 0xFE) {
        check(text == bytes, "non-UTF-16 file not returned byte for byte");
        return 0;
    }
    const auto points = korvelin::fuzz::Utf8::decode(text);
    check(points.has_value(), "UTF-16 file gave ill-formed UTF-8");
    checkUtf16(bytes, *points);
    // The direct conversion and the file route agree.
    check(korvelin::Utf16ToUtf8(bytes, first == 0xFE && size >= 2 &&
                                           static_cast<unsigned char>(bytes[1]) == 0xFF) == text,
          "Utf16ToUtf8 and ReadFileText disagree");
    return 0;
}
