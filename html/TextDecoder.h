#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace korvelin {

// Turns the bytes of an HTML file into UTF-8 the way a browser picks the
// encoding of a local file: a byte order mark decides first, then a charset
// declared by a meta element near the top of the file, then UTF-8 if the bytes
// are valid UTF-8, and windows-1252 otherwise. A page from a web server may
// come with a charset of the server's ("transport"): it decides after the
// byte order mark and before the meta element, as browsers have it. Conversion goes through iconv;
// bytes that cannot be decoded become U+FFFD, as a browser shows them.
class TextDecoder {
public:
    // Canonical encoding names as browsers report them ("UTF-8",
    // "windows-1252", "Shift_JIS", …).
    struct Decision {
        std::string encoding;
        std::size_t bomLength = 0;  // bytes of byte order mark to skip
    };

    // Picks the encoding of `bytes` without converting anything.
    static Decision detect(std::string_view bytes, std::string_view transport = {});
    // The encoding that a byte order mark, the transport's charset (when it
    // names an encoding browsers know) or a meta element declares, looking
    // at the start of `bytes` only; none when the bytes decide.
    static std::optional<Decision> declared(std::string_view bytes,
                                            std::string_view transport = {});

    // The encoding that a meta element in the first 1024 bytes declares, or ""
    // when there is none (or it names no encoding a browser knows).
    static std::string prescan(std::string_view bytes);

    // Maps an encoding label ("latin1", " UTF8 ", "x-sjis") to its canonical
    // name, or "" for a label browsers don't know.
    static std::string canonicalName(std::string_view label);

    // Converts `bytes` (without BOM) from `encoding` to UTF-8.
    static Result<std::string> toUtf8(std::string_view bytes, const std::string& encoding);

    // Detects and converts in one go. When the text is UTF-8 already the
    // result is `bytes` without BOM; `bytes` is moved from.
    static Result<std::string> decode(std::string&& bytes, std::string* encodingUsed = nullptr,
                                      std::string_view transport = {});

    // Line breaks as an HTML parser's input stream has them: CR LF and a
    // lone CR become LF, in place.
    static void normalizeLineBreaks(std::string& text);
};

}  // namespace korvelin
