#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace korvelin {

// Converts text of one encoding to UTF-8 through iconv, all at once or a
// piece at a time: what one piece leaves open (ISO-2022-JP's shift state, a
// character cut at the piece's end) goes on in the next, so the pieces give
// what the whole gives. Bytes that cannot be decoded become U+FFFD, as a
// browser shows them.
class TextConverter {
public:
    // Fails for an encoding that iconv does not know.
    static Result<TextConverter> open(const std::string& encoding);

    // The next piece; `last` when nothing follows it. An incomplete
    // character at the end of a piece waits for the next one, and at the end
    // of the last becomes U+FFFD.
    Result<std::string> convert(std::string_view bytes, bool last);

private:
    struct Descriptor;
    TextConverter(std::string encoding, std::shared_ptr<Descriptor> descriptor);
    Result<std::string> viaIconv(std::string_view bytes, bool last);

    std::string encoding_;
    std::shared_ptr<Descriptor> descriptor_;  // none for UTF-8 and x-user-defined
    std::string pending_;                     // the start of a character the last piece cut
};

}  // namespace korvelin
