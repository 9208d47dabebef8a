/*
 * KeyJoin pairs the rows of two list views whose chosen key columns fold to the same text.
 * prepare() checks the key columns, then the constructor's index() groups file #2's data rows by
 * key in a hash table and attaches each file #1 row whose key file #2 also has. Each group chains
 * its row numbers through next1_ and next2_. size() and counts() walk those groups to predict
 * rows, cells and bytes without writing anything, and write() sends the chosen mode's rows to a
 * RowSink. The views are held by pointer, so they must outlive the KeyJoin and keep the rows it
 * indexed.
 */
#include "join/KeyJoin.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "base/Numbers.h"
#include "join/ResultDocument.h"

namespace korvelin {
namespace {

// The bytes each result row adds beyond its cells: its start and end markers.
constexpr std::uint64_t kRowFrame =
    ResultDocument::kRowStart.size() + ResultDocument::kRowEnd.size();

std::string describeColumn(int file, int column, int columns) {
    return "File #" + std::to_string(file) + " has no column " + std::to_string(column) +
           " to match by; its table has " + std::to_string(columns) +
           (columns == 1 ? " column." : " columns.");
}

// Keys are 1-based and must lie in 1..columns. find() searches only the keys before the current
// one, so the later copy of a repeat is reported: for {2, 3, 2} the error names the third entry.
// The first failing key ends the check.
Status checkKeys(int file, const std::vector<int>& keys, int columns) {
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        if (*key < 1 || *key > columns) return Error{describeColumn(file, *key, columns)};
        if (std::find(keys.begin(), key, *key) != key) {
            return Error{"File #" + std::to_string(file) + "'s column " + std::to_string(*key) +
                         " is chosen twice as a common column; choose another one."};
        }
    }
    return {};
}

}  // namespace

Result<KeyJoin> KeyJoin::prepare(const ListViewData& view1, std::vector<int> keys1,
                                 const ListViewData& view2, std::vector<int> keys2,
                                 KeyFolding folding) {
    // The keys are paired by position, so both lists must be the same length; an empty list is
    // refused too.
    if (keys1.empty() || keys1.size() != keys2.size()) {
        return Error{"Choose as many common columns for file #2 as for file #1: " +
                     std::to_string(keys1.size()) + " are chosen for file #1 and " +
                     std::to_string(keys2.size()) + " for file #2."};
    }
    if (Status ok = checkKeys(1, keys1, view1.columnHeaderCount()); !ok) return Error{ok.error()};
    if (Status ok = checkKeys(2, keys2, view2.columnHeaderCount()); !ok) return Error{ok.error()};
    return KeyJoin(view1, std::move(keys1), view2, std::move(keys2), folding);
}

// Example: with 5 and 4 columns and 2 keys, the inner width is 5 + (4 − 2) = 7. The anti modes
// keep one file's columns only.
std::uint64_t KeyJoin::width(KeyJoinMode mode, int columns1, int columns2, std::size_t keys) {
    if (mode == KeyJoinMode::AntiLeft) return static_cast<std::uint64_t>(columns1);
    if (mode == KeyJoinMode::AntiRight) return static_cast<std::uint64_t>(columns2);
    const auto right = static_cast<std::int64_t>(columns2) - static_cast<std::int64_t>(keys);
    return static_cast<std::uint64_t>(columns1 + std::max<std::int64_t>(right, 0));
}

KeyJoin::KeyJoin(const ListViewData& view1, std::vector<int> keys1, const ListViewData& view2,
                 std::vector<int> keys2, KeyFolding folding)
    : view1_(&view1),
      view2_(&view2),
      keys1_(std::move(keys1)),
      keys2_(std::move(keys2)),
      isKey2_(static_cast<std::size_t>(view2.columnHeaderCount()) + 1, false),
      folding_(folding),
      first1_(view1.headerRowCount() + 1),
      first2_(view2.headerRowCount() + 1) {
    // isKey2_ is indexed by 1-based column and has columns + 1 entries; prepare() has already
    // checked that every key lies in 1..columns.
    for (const int key : keys2_) isKey2_[static_cast<std::size_t>(key)] = true;
    index();
}

std::string_view KeyJoin::rowKey(const ListViewData& view, int row, const std::vector<int>& keys,
                                 std::string& scratch, std::string& part) const {
    // With one key, the folded text is the key as it is, possibly viewing the cell itself. With
    // several, each part is prefixed by its 4-byte length, so the parts "ab", "c" and the parts
    // "a", "bc" give different keys. `part` is the folding scratch here because `scratch` holds
    // the joined key.
    if (keys.size() == 1) return folding_.key(view.cell(row, keys[0]), scratch);
    // Each part's length ahead of it, so that no choice of texts can make
    // two different rows' parts run together into one key.
    scratch.clear();
    for (const int key : keys) {
        const std::string_view folded = folding_.key(view.cell(row, key), part);
        // One empty part empties the whole key, and a row with an empty key matches nothing.
        if (folded.empty()) return {};
        const auto length = static_cast<std::uint32_t>(folded.size());
        scratch.append(reinterpret_cast<const char*>(&length), sizeof length);
        scratch.append(folded);
    }
    return scratch;
}

void KeyJoin::index() {
    const int rows1 = view1_->itemCount();
    const int rows2 = view2_->itemCount();
    // The arrays are sized rows + 1 so that 1-based row numbers index them directly. A next value
    // of 0 ends a chain, since no row is 0.
    next1_.assign(static_cast<std::size_t>(rows1) + 1, 0);
    next2_.assign(static_cast<std::size_t>(rows2) + 1, 0);
    group1_.assign(static_cast<std::size_t>(rows1) + 1, kNoGroup);
    group2_.assign(static_cast<std::size_t>(rows2) + 1, kNoGroup);

    // A flat table of group numbers, open addressing with linear probing:
    // half a million keys stay in a few megabytes of adjacent slots instead
    // of a node per key, which is what a lookup's time goes to.
    const std::size_t slots = std::bit_ceil(static_cast<std::size_t>(rows2) * 2 + 16);
    // The slot count is a power of two at least twice file #2's row count, so the table is at most
    // half full, a probe always reaches an empty slot, and masking replaces modulo. Example: 1000
    // rows give bit_ceil(2016) = 2048 slots and mask 2047.
    const std::size_t mask = slots - 1;
    std::vector<std::int32_t> table(slots, kNoGroup);
    std::vector<std::string_view> groupKeys;
    const std::hash<std::string_view> hash;
    // Returns the key's own slot, or the first empty slot met while probing for it.
    auto slotOf = [&](std::string_view key) {
        std::size_t slot = hash(key) & mask;
        while (table[slot] != kNoGroup && groupKeys[static_cast<std::size_t>(table[slot])] != key)
            slot = (slot + 1) & mask;
        return slot;
    };
    // Appends a row to a group's chain in constant time through `last`, keeping rows in view
    // order.
    const auto chain = [](Chain& rows, std::vector<std::int32_t>& next, int row) {
        if (rows.count == 0) {
            rows.first = row;
        } else {
            next[static_cast<std::size_t>(rows.last)] = row;
        }
        rows.last = row;
        ++rows.count;
    };

    std::string scratch;
    std::string part;
    // File #2's data rows create the groups; group numbers follow the order in which each key
    // first appears.
    for (int i = first2_; i <= rows2; ++i) {
        std::string_view key = rowKey(*view2_, i, keys2_, scratch, part);
        if (key.empty()) continue;
        const std::size_t slot = slotOf(key);
        std::int32_t g = table[slot];
        if (g == kNoGroup) {
            // A key held in scratch would be overwritten by the next row's key, so it is stored in
            // keys_ before groupKeys keeps a view of it.
            if (key.data() == scratch.data()) key = keys_.store(key);
            g = static_cast<std::int32_t>(groups_.size());
            table[slot] = g;
            groupKeys.push_back(key);
            groups_.emplace_back();
        }
        chain(groups_[static_cast<std::size_t>(g)].rows2, next2_, i);
        group2_[static_cast<std::size_t>(i)] = g;
    }

    // File #1 only joins groups that already exist. A key that file #2 lacks leaves the row at
    // kNoGroup, so some groups have no file #1 rows at all.
    for (int i = first1_; i <= rows1; ++i) {
        const std::string_view key = rowKey(*view1_, i, keys1_, scratch, part);
        if (key.empty()) continue;
        const std::int32_t g = table[slotOf(key)];
        if (g == kNoGroup) continue;
        group1_[static_cast<std::size_t>(i)] = g;
        chain(groups_[static_cast<std::size_t>(g)].rows1, next1_, i);
    }
}

// File #2's non-key columns: the inner width less file #1's columns (7 − 5 = 2 in the example
// above).
std::uint64_t KeyJoin::rightColumns() const {
    return width(KeyJoinMode::Inner, view1_->columnHeaderCount(), view2_->columnHeaderCount(),
                 keys1_.size()) -
           static_cast<std::uint64_t>(view1_->columnHeaderCount());
}

// A file #2 row counts as matched only when its group also holds file #1 rows; a row with an empty
// key has no group.
bool KeyJoin::matched2(int row) const {
    const std::int32_t g = group2_[static_cast<std::size_t>(row)];
    return g != kNoGroup && groups_[static_cast<std::size_t>(g)].rows1.count > 0;
}

std::uint64_t KeyJoin::leftBytes(int row) const {
    std::uint64_t bytes = 0;
    for (int c = 1; c <= view1_->columnHeaderCount(); ++c)
        bytes += ResultDocument::cellSize(view1_->cell(row, c));
    return bytes;
}

std::uint64_t KeyJoin::rightBytes(int row, bool withKeys) const {
    std::uint64_t bytes = 0;
    for (int c = 1; c <= view2_->columnHeaderCount(); ++c) {
        if (withKeys || !isKey2_[static_cast<std::size_t>(c)])
            bytes += ResultDocument::cellSize(view2_->cell(row, c));
    }
    return bytes;
}

// Mirrors writeUnmatched2(): a filler for each non-key column of file #1, file #2's key values in
// file #1's key positions, then file #2's non-key cells.
std::uint64_t KeyJoin::unmatched2Bytes(int row) const {
    std::uint64_t bytes = kRowFrame + rightBytes(row);
    bytes += (static_cast<std::uint64_t>(view1_->columnHeaderCount()) - keys1_.size()) *
             ResultDocument::kFiller.size();
    for (const int key : keys2_) bytes += ResultDocument::cellSize(view2_->cell(row, key));
    return bytes;
}

KeyJoin::Size KeyJoin::size(KeyJoinMode mode) const {
    Size size;
    // Every document carries its head and end, even when it has no rows.
    size.documentBytes = ResultDocument::kHead.size() + ResultDocument::kEnd.size();
    const auto add = [&size](std::uint64_t rows, std::uint64_t bytes) {
        size.rows += rows;
        size.documentBytes += bytes;
    };
    if (mode == KeyJoinMode::AntiLeft || mode == KeyJoinMode::AntiRight) {
        const bool left = mode == KeyJoinMode::AntiLeft;
        const int first = left ? first1_ : first2_;
        for (int i = first; i <= (left ? view1_ : view2_)->itemCount(); ++i) {
            if (left && groupOf1(i) == kNoGroup) add(1, kRowFrame + leftBytes(i));
            if (!left && !matched2(i)) add(1, kRowFrame + rightBytes(i, true));
        }
    } else {
        // The pairs, whichever file leads: each group's rows of one file
        // meet all of the other's, so its bytes are summed once per group.
        std::vector<std::uint64_t> bytes1(groups_.size(), 0);
        std::vector<std::uint64_t> bytes2(groups_.size(), 0);
        // Unmatched file #1 rows count only for Left and Full, each padded with one filler per
        // right-hand column.
        for (int i = first1_; i <= view1_->itemCount(); ++i) {
            const std::int32_t g = groupOf1(i);
            if (g != kNoGroup) {
                bytes1[static_cast<std::size_t>(g)] += leftBytes(i);
            } else if (mode == KeyJoinMode::Left || mode == KeyJoinMode::Full) {
                add(1, kRowFrame + leftBytes(i) + rightColumns() * ResultDocument::kFiller.size());
            }
        }
        for (int j = first2_; j <= view2_->itemCount(); ++j) {
            const std::int32_t g = group2_[static_cast<std::size_t>(j)];
            if (g != kNoGroup) bytes2[static_cast<std::size_t>(g)] += rightBytes(j);
            if ((mode == KeyJoinMode::Right || mode == KeyJoinMode::Full) && !matched2(j))
                add(1, unmatched2Bytes(j));
        }
        // Each group yields count1 × count2 rows, and each file #1 row in it is repeated count2
        // times. Example: 2 rows of file #1 and 3 of file #2 give 6 rows, 6 frames, 3 × bytes1 and
        // 2 × bytes2. A group without file #1 rows adds nothing.
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            const std::uint64_t count1 = groups_[g].rows1.count;
            const std::uint64_t count2 = groups_[g].rows2.count;
            add(count1 * count2,
                count1 * count2 * kRowFrame + count2 * bytes1[g] + count1 * bytes2[g]);
        }
    }
    // Every row of a mode has the same width, so cells are rows × width.
    size.cells = size.rows * width(mode, view1_->columnHeaderCount(), view2_->columnHeaderCount(),
                                   keys1_.size());
    return size;
}

// matched1 counts file #1 rows with a partner. unmatched2 counts file #2 rows with none, including
// rows whose key was empty.
KeyJoin::Counts KeyJoin::counts() const {
    Counts counts;
    for (int i = first1_; i <= view1_->itemCount(); ++i)
        ++(groupOf1(i) == kNoGroup ? counts.unmatched1 : counts.matched1);
    for (int j = first2_; j <= view2_->itemCount(); ++j) {
        if (!matched2(j)) ++counts.unmatched2;
    }
    return counts;
}

Status KeyJoin::checkLimit(const Size& size, std::uint64_t tableCells) {
    // A result of up to twice the given table cells is always allowed, even when that is above
    // kMaxCells.
    const std::uint64_t most = std::max(kMaxCells, 2 * tableCells);
    if (size.cells <= most) return {};
    return Error{"The joined table would have " + Numbers::grouped(size.cells) + " cells in " +
                 Numbers::grouped(size.rows) + " rows; at most " + Numbers::grouped(most) +
                 " cells can be joined. Choose other common columns or the join of matching "
                 "rows only."};
}

void KeyJoin::writeLeft(RowSink& sink, int row) const {
    for (int c = 1; c <= view1_->columnHeaderCount(); ++c) sink.cell(view1_->cell(row, c));
}

void KeyJoin::writeRight(RowSink& sink, int row, bool withKeys) const {
    for (int c = 1; c <= view2_->columnHeaderCount(); ++c) {
        if (withKeys || !isKey2_[static_cast<std::size_t>(c)]) sink.cell(view2_->cell(row, c));
    }
}

// File #1's key columns carry this row's key values, taken from the paired position in keys2_, so
// the keys still appear under file #1's columns; file #1's other columns get fillers.
void KeyJoin::writeUnmatched2(RowSink& sink, int row) const {
    sink.rowStart();
    for (int c = 1; c <= view1_->columnHeaderCount(); ++c) {
        const auto key = std::find(keys1_.begin(), keys1_.end(), c);
        if (key == keys1_.end()) {
            sink.filler();
        } else {
            sink.cell(view2_->cell(row, keys2_[static_cast<std::size_t>(key - keys1_.begin())]));
        }
    }
    writeRight(sink, row);
    sink.rowEnd();
}

// Inner, Left and Full run in file #1's row order, each row followed by its partners in file #2's
// order. Right runs in file #2's order, so its unmatched rows stay where they were read.
void KeyJoin::write(KeyJoinMode mode, RowSink& sink) const {
    const auto pair = [&](int i, int j) {
        sink.rowStart();
        writeLeft(sink, i);
        writeRight(sink, j);
        sink.rowEnd();
    };
    if (mode == KeyJoinMode::AntiLeft) {
        for (int i = first1_; i <= view1_->itemCount(); ++i) {
            if (groupOf1(i) != kNoGroup) continue;
            sink.rowStart();
            writeLeft(sink, i);
            sink.rowEnd();
        }
        return;
    }
    // AntiRight writes file #2's unmatched rows whole, key columns included, since no file #1
    // columns precede them.
    if (mode == KeyJoinMode::AntiRight || mode == KeyJoinMode::Right) {
        for (int j = first2_; j <= view2_->itemCount(); ++j) {
            if (!matched2(j)) {
                if (mode == KeyJoinMode::Right) {
                    writeUnmatched2(sink, j);
                } else {
                    sink.rowStart();
                    writeRight(sink, j, true);
                    sink.rowEnd();
                }
            } else if (mode == KeyJoinMode::Right) {
                const Group& group =
                    groups_[static_cast<std::size_t>(group2_[static_cast<std::size_t>(j)])];
                for (std::int32_t i = group.rows1.first; i != 0;
                     i = next1_[static_cast<std::size_t>(i)])
                    pair(i, j);
            }
        }
        return;
    }
    // Unmatched file #1 rows in Left and Full are padded to the full width.
    const std::uint64_t fillers = rightColumns();
    for (int i = first1_; i <= view1_->itemCount(); ++i) {
        const std::int32_t g = groupOf1(i);
        if (g == kNoGroup) {
            if (mode == KeyJoinMode::Inner) continue;
            sink.rowStart();
            writeLeft(sink, i);
            for (std::uint64_t c = 0; c < fillers; ++c) sink.filler();
            sink.rowEnd();
            continue;
        }
        for (std::int32_t j = groups_[static_cast<std::size_t>(g)].rows2.first; j != 0;
             j = next2_[static_cast<std::size_t>(j)])
            pair(i, j);
    }
    // Full ends with file #2's unmatched rows, after every row of file #1.
    if (mode != KeyJoinMode::Full) return;
    for (int j = first2_; j <= view2_->itemCount(); ++j) {
        if (!matched2(j)) writeUnmatched2(sink, j);
    }
}

}  // namespace korvelin
