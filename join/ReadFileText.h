#pragma once
#include <string>
#include <string_view>

#include "base/Result.h"

namespace korvelin {

// The whole content of a file as text (UTF-8). A file whose first byte is 255
// or 254 (the first byte of a UTF-16 byte-order mark) is UTF-16 text, taken
// from its very first byte so that the mark comes back as U+FEFF; it is read
// as little-endian, except that a file starting with the big-endian mark
// FE FF is read as big-endian. Any other file is in the system code page,
// which is UTF-8 here, so its bytes come back unchanged. An empty file gives
// "". Failures (missing file, a folder, no permission) come back as errors.
Result<std::string> ReadFileText(const std::string& path);

// UTF-16 bytes as UTF-8. An unpaired surrogate, or an odd byte at the end,
// becomes U+FFFD rather than ill-formed UTF-8.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace korvelin
