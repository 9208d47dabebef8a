#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {

// The calls a walk made, to be played into a renderer again. Calls that
// change nothing are merged as they come (runs of line breaks, of spaces, of
// atoms), so a recording grows with the text and not with the markup: a
// million empty elements record as one run of line breaks.
class LayoutRecording {
public:
    void space() {
        if (!events_.empty() && events_.back().kind == Kind::Space) return;
        events_.push_back({Kind::Space, 0, 0});
    }
    void word(std::string_view word) { addText(Kind::Word, word); }
    void preserved(std::string_view text) {
        if (!text.empty()) addText(Kind::Preserved, text);
    }
    void literal(char c) { events_.push_back({Kind::Literal, static_cast<std::uint8_t>(c), 0}); }
    void atomic() {
        if (!events_.empty() && events_.back().kind == Kind::Atomic) return;
        events_.push_back({Kind::Atomic, 0, 0});
    }
    void requireBreaks(int count) {
        // Line breaks drop a pending space, and adjacent runs keep the larger.
        while (!events_.empty() && events_.back().kind == Kind::Space) events_.pop_back();
        if (!events_.empty() && events_.back().kind == Kind::Breaks) {
            events_.back().value =
                std::max<std::uint8_t>(events_.back().value, static_cast<std::uint8_t>(count));
            return;
        }
        events_.push_back({Kind::Breaks, static_cast<std::uint8_t>(count), 0});
    }

    // The place of a nested cell's own recording (an entry of the memo).
    void nested(std::size_t entry) {
        events_.push_back({Kind::Nested, 0, static_cast<std::uint32_t>(entry)});
    }

    // Plays the calls into `sink`; `playNested` plays a nested cell's entry.
    template <class Sink, class PlayNested>
    void playInto(Sink& sink, PlayNested&& playNested) const {
        std::size_t at = 0;  // the texts follow each other in text_
        for (const Event& e : events_) {
            const bool hasText = e.kind == Kind::Word || e.kind == Kind::Preserved;
            const std::string_view text(text_.data() + at, hasText ? e.size : 0);
            at += text.size();
            switch (e.kind) {
                case Kind::Space:
                    sink.space();
                    break;
                case Kind::Word:
                    sink.word(text);
                    break;
                case Kind::Preserved:
                    sink.preserved(text);
                    break;
                case Kind::Literal:
                    sink.literal(static_cast<char>(e.value));
                    break;
                case Kind::Atomic:
                    sink.atomic();
                    break;
                case Kind::Breaks:
                    sink.requireBreaks(e.value);
                    break;
                case Kind::Nested:
                    playNested(e.size);
                    break;
            }
        }
    }

private:
    enum class Kind : std::uint8_t { Space, Word, Preserved, Literal, Atomic, Breaks, Nested };
    struct Event {
        Kind kind;
        std::uint8_t value;  // the character of a literal, the count of line breaks
        std::uint32_t size;  // of a text, in text_; a nested cell's entry
    };

    void addText(Kind kind, std::string_view text) {
        // Adjacent words (or preserved pieces) play as one, up to what a
        // size holds.
        const auto size = static_cast<std::uint32_t>(text.size());
        if (!events_.empty() && events_.back().kind == kind &&
            events_.back().size <= UINT32_MAX - size) {
            events_.back().size += size;
        } else {
            events_.push_back({kind, 0, size});
        }
        text_ += text;
    }

    std::vector<Event> events_;
    std::string text_;
};

}  // namespace korvelin
