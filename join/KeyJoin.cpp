#include "join/KeyJoin.h"

#include <bit>
#include <functional>

#include "base/Numbers.h"
#include "base/SpaceFolding.h"
#include "join/ResultDocument.h"

namespace korvelin {
namespace {

constexpr std::uint64_t kRowFrame =
    ResultDocument::kRowStart.size() + ResultDocument::kRowEnd.size();

std::string describeColumn(int file, int column, int columns) {
    return "File #" + std::to_string(file) + " has no column " + std::to_string(column) +
           " to match by; its table has " + std::to_string(columns) +
           (columns == 1 ? " column." : " columns.");
}

}  // namespace

std::string_view KeyJoin::keyOf(std::string_view cell, std::string& scratch) {
    return SpaceFolding::folded(cell, scratch);
}

Result<KeyJoin> KeyJoin::prepare(const ListViewData& view1, int common1, const ListViewData& view2,
                                 int common2) {
    const int columns1 = view1.columnHeaderCount();
    const int columns2 = view2.columnHeaderCount();
    if (common1 < 1 || common1 > columns1) return Error{describeColumn(1, common1, columns1)};
    if (common2 < 1 || common2 > columns2) return Error{describeColumn(2, common2, columns2)};
    return KeyJoin(view1, common1, view2, common2);
}

KeyJoin::KeyJoin(const ListViewData& view1, int common1, const ListViewData& view2, int common2)
    : view1_(&view1),
      view2_(&view2),
      common1_(common1),
      common2_(common2),
      first1_(view1.headerRowCount() + 1),
      first2_(view2.headerRowCount() + 1) {
    const int rows1 = view1.itemCount();
    const int rows2 = view2.itemCount();
    next2_.assign(static_cast<std::size_t>(rows2) + 1, 0);
    group2_.assign(static_cast<std::size_t>(rows2) + 1, kNoGroup);
    group1_.assign(static_cast<std::size_t>(rows1) + 1, kNoGroup);

    // A flat table of group numbers, open addressing with linear probing:
    // half a million keys stay in a few megabytes of adjacent slots instead
    // of a node per key, which is what a lookup's time goes to.
    const std::size_t slots = std::bit_ceil(static_cast<std::size_t>(rows2) * 2 + 16);
    const std::size_t mask = slots - 1;
    std::vector<std::int32_t> table(slots, kNoGroup);
    std::vector<std::string_view> groupKeys;
    const std::hash<std::string_view> hash;
    auto slotOf = [&](std::string_view key) {
        std::size_t slot = hash(key) & mask;
        while (table[slot] != kNoGroup && groupKeys[static_cast<std::size_t>(table[slot])] != key)
            slot = (slot + 1) & mask;
        return slot;
    };

    std::string scratch;
    for (int i = first2_; i <= rows2; ++i) {
        std::string_view key = keyOf(view2.cell(i, common2), scratch);
        if (key.empty()) continue;
        const std::size_t slot = slotOf(key);
        std::int32_t g = table[slot];
        if (g == kNoGroup) {
            if (key.data() == scratch.data()) key = keys_.store(key);
            g = static_cast<std::int32_t>(groups_.size());
            table[slot] = g;
            groupKeys.push_back(key);
            groups_.push_back({i, i, 0, false});
        } else {
            Group& group = groups_[static_cast<std::size_t>(g)];
            next2_[static_cast<std::size_t>(group.last)] = i;
            group.last = i;
        }
        ++groups_[static_cast<std::size_t>(g)].count;
        group2_[static_cast<std::size_t>(i)] = g;
    }

    for (int i = first1_; i <= rows1; ++i) {
        const std::string_view key = keyOf(view1.cell(i, common1), scratch);
        if (key.empty()) continue;
        const std::int32_t g = table[slotOf(key)];
        if (g == kNoGroup) continue;
        group1_[static_cast<std::size_t>(i)] = g;
        groups_[static_cast<std::size_t>(g)].matched = true;
    }
}

std::uint64_t KeyJoin::leftBytes(int row) const {
    std::uint64_t bytes = 0;
    for (int c = 1; c <= view1_->columnHeaderCount(); ++c)
        bytes += ResultDocument::cellSize(view1_->cell(row, c));
    return bytes;
}

std::uint64_t KeyJoin::rightBytes(int row) const {
    std::uint64_t bytes = 0;
    for (int c = 1; c <= view2_->columnHeaderCount(); ++c) {
        if (c != common2_) bytes += ResultDocument::cellSize(view2_->cell(row, c));
    }
    return bytes;
}

KeyJoin::Size KeyJoin::size(KeyJoinMode mode) const {
    const std::uint64_t columns1 = static_cast<std::uint64_t>(view1_->columnHeaderCount());
    const std::uint64_t columns2 = static_cast<std::uint64_t>(view2_->columnHeaderCount());
    const std::uint64_t filler = ResultDocument::kFiller.size();
    // The right-hand bytes of each group, summed once rather than per match.
    std::vector<std::uint64_t> groupBytes(groups_.size(), 0);
    for (int j = first2_; j <= view2_->itemCount(); ++j) {
        const std::int32_t g = group2_[static_cast<std::size_t>(j)];
        if (g != kNoGroup) groupBytes[static_cast<std::size_t>(g)] += rightBytes(j);
    }
    Size size;
    size.documentBytes = ResultDocument::kHead.size() + ResultDocument::kEnd.size();
    for (int i = first1_; i <= view1_->itemCount(); ++i) {
        const std::int32_t g = group1_[static_cast<std::size_t>(i)];
        if (g == kNoGroup) {
            if (mode == KeyJoinMode::Inner) continue;
            size.rows += 1;
            size.documentBytes += kRowFrame + leftBytes(i) + (columns2 - 1) * filler;
            continue;
        }
        const Group& group = groups_[static_cast<std::size_t>(g)];
        size.rows += group.count;
        size.documentBytes +=
            group.count * (kRowFrame + leftBytes(i)) + groupBytes[static_cast<std::size_t>(g)];
    }
    if (mode == KeyJoinMode::Full) {
        for (int i = first2_; i <= view2_->itemCount(); ++i) {
            const std::int32_t g = group2_[static_cast<std::size_t>(i)];
            if (g != kNoGroup && groups_[static_cast<std::size_t>(g)].matched) continue;
            size.rows += 1;
            size.documentBytes += kRowFrame + (columns1 - 1) * filler +
                                  ResultDocument::cellSize(view2_->cell(i, common2_)) +
                                  rightBytes(i);
        }
    }
    size.cells = size.rows * (columns1 + columns2 - 1);
    return size;
}

KeyJoin::Counts KeyJoin::counts() const {
    Counts counts;
    for (int i = first1_; i <= view1_->itemCount(); ++i)
        ++(group1_[static_cast<std::size_t>(i)] == kNoGroup ? counts.unmatched1 : counts.matched1);
    for (int j = first2_; j <= view2_->itemCount(); ++j) {
        const std::int32_t g = group2_[static_cast<std::size_t>(j)];
        if (g == kNoGroup || !groups_[static_cast<std::size_t>(g)].matched) ++counts.unmatched2;
    }
    return counts;
}

Status KeyJoin::checkLimit(const Size& size) {
    if (size.cells <= kMaxCells) return {};
    return Error{"The joined table would have " + Numbers::grouped(size.cells) + " cells in " +
                 Numbers::grouped(size.rows) + " rows; at most " + Numbers::grouped(kMaxCells) +
                 " cells can be joined. Choose other common columns or the join of matching "
                 "rows only."};
}

void KeyJoin::writeLeft(RowSink& sink, int row) const {
    for (int c = 1; c <= view1_->columnHeaderCount(); ++c) sink.cell(view1_->cell(row, c));
}

void KeyJoin::writeRight(RowSink& sink, int row) const {
    for (int c = 1; c <= view2_->columnHeaderCount(); ++c) {
        if (c != common2_) sink.cell(view2_->cell(row, c));
    }
}

void KeyJoin::write(KeyJoinMode mode, RowSink& sink) const {
    const int columns1 = view1_->columnHeaderCount();
    const int columns2 = view2_->columnHeaderCount();
    for (int i = first1_; i <= view1_->itemCount(); ++i) {
        const std::int32_t g = group1_[static_cast<std::size_t>(i)];
        if (g == kNoGroup) {
            if (mode == KeyJoinMode::Inner) continue;
            sink.rowStart();
            writeLeft(sink, i);
            for (int c = 2; c <= columns2; ++c) sink.filler();
            sink.rowEnd();
            continue;
        }
        for (std::int32_t j = groups_[static_cast<std::size_t>(g)].first; j != 0;
             j = next2_[static_cast<std::size_t>(j)]) {
            sink.rowStart();
            writeLeft(sink, i);
            writeRight(sink, j);
            sink.rowEnd();
        }
    }
    if (mode != KeyJoinMode::Full) return;
    for (int j = first2_; j <= view2_->itemCount(); ++j) {
        const std::int32_t g = group2_[static_cast<std::size_t>(j)];
        if (g != kNoGroup && groups_[static_cast<std::size_t>(g)].matched) continue;
        sink.rowStart();
        for (int c = 1; c <= columns1; ++c) {
            if (c == common1_) {
                sink.cell(view2_->cell(j, common2_));
            } else {
                sink.filler();
            }
        }
        writeRight(sink, j);
        sink.rowEnd();
    }
}

}  // namespace korvelin
