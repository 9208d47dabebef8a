#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "join/RowSink.h"

namespace korvelin {

// Hands the rows of a join on to another sink and tells how far it got: a
// long save can show its progress and be stopped. Once `keepGoing` answers
// false, the rows that follow are dropped and cancelled() is true; the
// caller then discards what the sink below received.
class ProgressSink final : public RowSink {
public:
    // Asked with the number of rows passed on so far, every `every` rows.
    using KeepGoing = std::function<bool(std::uint64_t rows)>;

    ProgressSink(RowSink& next, KeepGoing keepGoing, std::uint64_t every = 256)
        : next_(next), keepGoing_(std::move(keepGoing)), every_(every ? every : 1) {}

    bool cancelled() const { return cancelled_; }

    void width(std::size_t columns) override { next_.width(columns); }
    void headerRow(const std::vector<std::string>& names) override {
        if (!cancelled_) next_.headerRow(names);
    }
    void rowStart() override {
        if (!cancelled_ && rows_ % every_ == 0) cancelled_ = !keepGoing_(rows_);
        if (!cancelled_) next_.rowStart();
    }
    void cell(std::string_view text) override {
        if (!cancelled_) next_.cell(text);
    }
    void filler() override {
        if (!cancelled_) next_.filler();
    }
    void rowEnd() override {
        if (cancelled_) return;
        next_.rowEnd();
        ++rows_;
    }

private:
    RowSink& next_;
    KeepGoing keepGoing_;
    std::uint64_t every_;
    std::uint64_t rows_ = 0;
    bool cancelled_ = false;
};

}  // namespace korvelin
