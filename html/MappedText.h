#pragma once
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MappedFile.h"

namespace korvelin {

// The text of a large file, read without holding all of it: the file's own
// bytes where they are its text as they stand, or else its conversion to
// UTF-8 (line breaks as a parser's input has them, control characters
// protected) made a piece at a time into a spool file. Either way a mapped
// file whose pages the reader hands back as it passes them, and which come
// back from the disk if it reads them again.
class MappedText {
public:
    // How much of a mapped file is looked at, converted or copied before it
    // is handed back.
    static constexpr std::size_t kPiece = std::size_t{8} << 20;

    // None when the file has to be read whole: no temporary file is to be
    // had, or the conversion fails (reading it whole tells why). `file` must outlive the
    // text; its pages are handed back as they are looked at.
    // `transport` is the charset a web server sent with the page, if any.
    static std::optional<MappedText> of(MappedFile& file, const std::atomic<bool>& cancel,
                                        std::string_view transport = {});

    std::string_view text() const { return text_; }
    const std::string& encoding() const { return encoding_; }
    // Whether the text holds none of the characters the compact tree
    // builder declines, as it was found to while it was looked at.
    bool screened() const { return screened_; }
    // Hands back the pages of the text from `begin` to `end`.
    void release(std::size_t begin, std::size_t end);

private:
    MappedText(MappedFile& file, std::string encoding, std::size_t skip);
    MappedText(MappedFile spool, std::string encoding);

    MappedFile* file_;
    std::optional<MappedFile> spool_;
    std::string encoding_;
    std::size_t skip_ = 0;  // bytes before the text: a byte order mark
    bool screened_ = false;
    std::string_view text_;
};

}  // namespace korvelin
