#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "join/RowSink.h"

namespace korvelin {

// A receiver of rows that writes them as text: kept whole in one string, or,
// once told where to spill, handed on in pieces as it grows, so that a result
// of gigabytes goes to its file without being held in memory.
class TextSink : public RowSink {
public:
    // Called with each piece of text in order; false stops the spilling,
    // and the failure is kept for the caller.
    using Spill = std::function<bool(std::string_view piece)>;
    static constexpr std::size_t kSpillBytes = std::size_t{1} << 22;

    void spillTo(Spill spill) { spill_ = std::move(spill); }
    // Hands on what is left; false when a piece could not be written.
    bool flush() {
        spillNow();
        return !spillFailed_;
    }
    bool spillFailed() const { return spillFailed_; }

    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

protected:
    // After each row: a piece is handed on once it is large enough.
    void rowDone() {
        if (spill_ && text_.size() >= kSpillBytes) spillNow();
    }
    std::string text_;

private:
    void spillNow() {
        if (!spill_ || text_.empty()) return;
        if (!spillFailed_ && !spill_(text_)) spillFailed_ = true;
        text_.clear();
    }
    Spill spill_;
    bool spillFailed_ = false;
};

}  // namespace korvelin
