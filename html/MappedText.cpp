#include "html/MappedText.h"

#include <algorithm>
#include <utility>

#include "base/Utf8.h"
#include "html/ControlCharacters.h"
#include "html/TextConverter.h"
#include "html/TextDecoder.h"
#include "platform/SpoolFile.h"

namespace korvelin {
namespace {

// Where the bytes may be cut into pieces that each check, or convert,
// alone: after a byte that is a line break or a '>' in an ASCII-based
// encoding, which neither a character reference nor CR LF straddles (a
// multi-byte character that such a byte ends, in UTF-16 or ISO-2022-JP, is
// carried over by the converter). The piece is as long as `size`, or longer
// where no such byte comes sooner.
std::size_t pieceEnd(std::string_view bytes, std::size_t from, std::size_t size) {
    if (bytes.size() - from <= size) return bytes.size();
    const std::size_t at = bytes.find_last_of("\n>", from + size - 1);
    if (at != std::string_view::npos && at >= from + size / 2) return at + 1;
    const std::size_t next = bytes.find_first_of("\n>", from + size);
    return next == std::string_view::npos ? bytes.size() : next + 1;
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Look {
    TextDecoder::Decision decision;
    bool asTheyStand = true;
    // Bytes as they stand that hold no NUL and no noncharacter either: the
    // tree builder need not look for what it declines.
    bool screened = true;
};

// The encoding, and whether the bytes are the text as they stand: UTF-8 (or
// ASCII where windows-1252 is declared), with no CR and nothing
// ControlCharacters moves. Looks at the file a piece at a time, handing each
// back after, and only as far as it needs to.
Look look(MappedFile& file, const std::atomic<bool>& cancel, std::string_view transport) {
    const std::string_view bytes = file.bytes();
    std::optional<TextDecoder::Decision> declared = TextDecoder::declared(bytes, transport);
    const bool ascii = declared && declared->encoding == "windows-1252";
    if (declared && !ascii && declared->encoding != "UTF-8") return {std::move(*declared), false};
    Look seen{declared ? std::move(*declared) : TextDecoder::Decision{"UTF-8", 0}};
    for (std::size_t at = seen.decision.bomLength; at < bytes.size();) {
        const std::size_t end = pieceEnd(bytes, at, MappedText::kPiece);
        const std::string_view piece = bytes.substr(at, end - at);
        // While the bytes may be read as they stand, one pass over them tells
        // that and whether they are UTF-8.
        ControlCharacters::Found found;
        if (seen.asTheyStand) found = ControlCharacters::scan(piece);
        const bool valid = ascii              ? isAscii(piece)
                           : seen.asTheyStand ? found.valid
                                              : Utf8::isValid(piece);
        if (!valid) {
            seen.asTheyStand = false;
            // Bytes that are not UTF-8 anywhere make an undeclared file
            // windows-1252 throughout.
            if (!declared) seen.decision.encoding = "windows-1252";
            break;
        }
        if (seen.asTheyStand) {
            seen.screened = seen.screened && !found.unread;
            if (found.needed || piece.find('\r') != std::string_view::npos) {
                seen.asTheyStand = false;
                // Whether an undeclared file is UTF-8 depends on the rest still.
                if (declared) break;
            }
        }
        file.release(at, end);
        at = end;
        if (cancel.load(std::memory_order_relaxed)) {  // the caller tells
            seen.screened = false;
            break;
        }
    }
    return seen;
}

}  // namespace

MappedText::MappedText(MappedFile& file, std::string encoding, std::size_t skip)
    : file_(&file), encoding_(std::move(encoding)), skip_(skip), text_(file.bytes().substr(skip)) {}

MappedText::MappedText(MappedFile spool, std::string encoding)
    : file_(nullptr),
      spool_(std::move(spool)),
      encoding_(std::move(encoding)),
      text_(spool_->bytes()) {}

std::optional<MappedText> MappedText::of(MappedFile& file, const std::atomic<bool>& cancel,
                                         std::string_view transport) {
    Look seen = look(file, cancel, transport);
    if (seen.asTheyStand) {
        MappedText text(file, std::move(seen.decision.encoding), seen.decision.bomLength);
        text.screened_ = seen.screened;
        return text;
    }
    const std::string& encoding = seen.decision.encoding;
    auto converter = TextConverter::open(encoding);
    if (!converter || cancel.load(std::memory_order_relaxed)) return std::nullopt;
    auto spool = SpoolFile::create();
    if (!spool) return std::nullopt;
    const std::string_view bytes = file.bytes();
    // A CR at the end of a piece waits: with an LF after it, the two are one
    // line break.
    bool carriedCr = false;
    for (std::size_t at = seen.decision.bomLength; at < bytes.size();) {
        const std::size_t end = pieceEnd(bytes, at, MappedText::kPiece);
        const bool last = end == bytes.size();
        auto text = converter.value().convert(bytes.substr(at, end - at), last);
        if (!text) return std::nullopt;
        std::string& piece = text.value();
        if (carriedCr && !piece.starts_with('\n') && !spool.value().append("\n"))
            return std::nullopt;
        carriedCr = !last && piece.ends_with('\r');
        if (carriedCr) piece.pop_back();
        TextDecoder::normalizeLineBreaks(piece);
        ControlCharacters::protect(piece);
        if (!spool.value().append(piece)) return std::nullopt;
        file.release(at, end);
        at = end;
        if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
    }
    // An empty text maps to nothing; read whole, it is as quickly read.
    if (spool.value().size() == 0) return std::nullopt;
    auto mapped = std::move(spool).value().map();
    if (!mapped) return std::nullopt;
    return MappedText(std::move(mapped).value(), encoding);
}

void MappedText::release(std::size_t begin, std::size_t end) {
    if (spool_) return spool_->release(begin, end);
    file_->release(skip_ + begin, skip_ + end);
}

}  // namespace korvelin
