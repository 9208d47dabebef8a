/*
 * Works out, by plain loops over two small tables, the rows each join must produce, as cells
 * holding either a text or a filler mark. Appending and side-by-side joins go by row position
 * alone. A match turns every key cell into a key with keyOf, compares each row of one table with
 * each row of the other, and pads rows without a partner to the width matchWidth gives. Key
 * building goes through utf8proc and the local UTF-8 reader, and check stops the model with a
 * message on text it cannot handle.
 */
#include "JoinModel.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "Check.h"
#include "Utf8.h"
#include "base/Utf8.h"

namespace korvelin::fuzz::join_model {

// The output is every row of file #1, then every row of file #2, each cell carried as its text.
// Rows keep their own widths and nothing is padded, so two rows in one and one row in two give
// three rows.
Rows expectAppend(const Table& one, const Table& two) {
    Rows rows;
    for (const Table* t : {&one, &two}) {
        for (const auto& row : *t) {
            std::vector<Expected> cells;
            for (const auto& text : row) cells.push_back({text});
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

// The result has as many rows as the longer table. With columns1 = 2, columns2 = 3, skip = 1, one
// row in file #1 and two in file #2, row 0 is a0 a1 b0 b2 and row 1 is two fillers, then b0 b2. A
// skip outside 0 to columns2 - 1 keeps every column. Rows are read at their first columns1 or
// columns2 cells, so they must be at least that wide.
Rows expectSideBySide(const Table& one, int columns1, const Table& two, int columns2, int skip) {
    Rows rows(std::max(one.size(), two.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < columns1; ++c)
            rows[i].push_back(i < one.size() ? Expected{one[i][static_cast<std::size_t>(c)]}
                                             : Expected{{}, true});
        // The common column of file #2 is left out of its rows, but a
        // missing row gets a filler for every one of its columns.
        for (int c = 0; c < columns2; ++c) {
            if (i >= two.size()) {
                rows[i].push_back(Expected{{}, true});
            } else if (c != skip) {
                rows[i].push_back(Expected{two[i][static_cast<std::size_t>(c)]});
            }
        }
    }
    return rows;
}

namespace {

using NormalForm = utf8proc_uint8_t* (*)(const utf8proc_uint8_t*);

// Encodes the points as UTF-8 and hands them to a utf8proc normal form as a NUL-terminated string.
// That call returns a malloc'd buffer, which the unique_ptr frees with std::free. The result is
// then decoded back into code points.
std::u32string normalised(const std::u32string& points, NormalForm form) {
    std::string text;
    for (const char32_t c : points) korvelin::Utf8::append(text, c);
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> out(
        form(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str())), &std::free);
    check(out != nullptr, "a key text that could not be normalised");
    const auto decoded = fuzz::Utf8::decode(reinterpret_cast<const char*>(out.get()));
    check(decoded.has_value(), "a normalised key text that is not UTF-8");
    return *decoded;
}

// Full case folding, one code point at a time.
std::u32string caseFolded(const std::u32string& points) {
    // Each point is decomposed with only the case-folding option, into at most four points. A
    // negative count is utf8proc's error, and a larger count would not fit the buffer, so check
    // stops on both. U+00DF, for one, becomes 's' 's'.
    std::u32string folded;
    for (const char32_t c : points) {
        std::array<utf8proc_int32_t, 4> mapped{};
        int boundary = UTF8PROC_BOUNDCLASS_START;
        const utf8proc_ssize_t n = utf8proc_decompose_char(
            static_cast<utf8proc_int32_t>(c), mapped.data(),
            static_cast<utf8proc_ssize_t>(mapped.size()), UTF8PROC_CASEFOLD, &boundary);
        check(n >= 0 && n <= static_cast<utf8proc_ssize_t>(mapped.size()),
              "a code point without a case folding");
        for (utf8proc_ssize_t k = 0; k < n; ++k)
            folded.push_back(static_cast<char32_t>(mapped[static_cast<std::size_t>(k)]));
    }
    return folded;
}

}  // namespace

// A key as the match documents it, by the definitions rather than the
// product's single pass: the characters that show nothing dropped, the text
// normalised (NFC, or NFKC for compatibility forms) and, when case is
// ignored, folded as Unicode defines a caseless match; then its words, split
// at ASCII white space and the space separators, joined by single spaces.
std::u32string keyOf(const std::string& text, korvelin::KeyFolding folding) {
    const auto points = fuzz::Utf8::decode(text);
    check(points.has_value(), "a cell text that is not UTF-8");
    std::u32string shown;
    // Code points with utf8proc's ignorable property go before any normalising.
    for (const char32_t c : *points) {
        if (!utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->ignorable) shown.push_back(c);
    }
    const NormalForm form = folding.compatible ? utf8proc_NFKC : utf8proc_NFC;
    // Without ignoring case, the key is the plain NFC or NFKC form. Ignoring case replaces it: the
    // decomposed text is folded and then recomposed. For compatibility keys it is folded and
    // normalised once more, so whatever the compatibility mapping produces is folded too.
    std::u32string normal = normalised(shown, form);
    if (folding.ignoreCase) {
        normal = normalised(caseFolded(normalised(shown, utf8proc_NFD)), form);
        if (folding.compatible) normal = normalised(caseFolded(normal), form);
    }
    std::u32string key;
    bool space = false;
    // A separator only sets a pending space, which is written before the next visible point and
    // never while the key is still empty. So leading and trailing runs vanish and inner runs
    // shrink to one space: space, a, tab, no-break space, b, space gives "a b".
    for (const char32_t c : normal) {
        if (c == ' ' || (c >= '\t' && c <= '\r') ||
            (c > 0x7F &&
             utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS)) {
            space = !key.empty();
            continue;
        }
        if (space) key.push_back(' ');
        space = false;
        key.push_back(c);
    }
    return key;
}

// The result's width for the match's kind, from its documented layout.
std::size_t matchWidth(int columns1, int columns2, std::size_t keys, korvelin::KeyJoinMode mode) {
    // Anti joins keep one side's rows whole. Every other kind has both sides less file #2's key
    // columns, so 3 and 4 columns with one key pair give 6.
    if (mode == korvelin::KeyJoinMode::AntiLeft) return static_cast<std::size_t>(columns1);
    if (mode == korvelin::KeyJoinMode::AntiRight) return static_cast<std::size_t>(columns2);
    return static_cast<std::size_t>(columns1 + columns2) - keys;
}

// Key parts are paired by position, so keys2 must be at least as long as keys1, and every key cell
// is folded once up front. Right and AntiRight walk file #2 in order and scan file #1 for each of
// its rows, so their output follows file #2. The other kinds walk file #1. A row with several
// partners gives one paired row for each, in the partners' order.
Rows expectMatch(const Table& one, int columns1, const Table& two, int columns2,
                 const KeyColumns& k, korvelin::KeyJoinMode mode) {
    using Mode = korvelin::KeyJoinMode;
    const auto isKey2 = [&](int c) {
        return std::find(k.keys2.begin(), k.keys2.end(), c) != k.keys2.end();
    };
    const auto keysOf = [&](const Table& table, const std::vector<int>& keys) {
        std::vector<std::vector<std::u32string>> rowKeys;
        for (const auto& row : table) {
            auto& parts = rowKeys.emplace_back();
            for (const int key : keys)
                parts.push_back(keyOf(row[static_cast<std::size_t>(key)], k.folding));
        }
        return rowKeys;
    };
    const auto keys1 = keysOf(one, k.keys1);
    const auto keys2 = keysOf(two, k.keys2);
    // A row with an empty key part matches nothing.
    const auto matches = [&](std::size_t i, std::size_t j) {
        for (std::size_t p = 0; p < k.keys1.size(); ++p) {
            // Equal parts where the left one is empty means both are empty, so this one test shuts
            // out empty keys on either side.
            if (keys1[i][p].empty() || keys1[i][p] != keys2[j][p]) return false;
        }
        return true;
    };
    const auto left = [&](std::size_t i, std::vector<Expected>& row) {
        for (const auto& text : one[i]) row.push_back({text});
    };
    const auto right = [&](std::size_t j, std::vector<Expected>& row) {
        for (int c = 0; c < columns2; ++c) {
            if (!isKey2(c)) row.push_back({two[j][static_cast<std::size_t>(c)]});
        }
    };
    Rows rows;
    const auto pair = [&](std::size_t i, std::size_t j) {
        auto& row = rows.emplace_back();
        left(i, row);
        right(j, row);
    };
    // File #2's row without a partner: its key cells in file #1's key
    // columns they pair with, fillers in file #1's other columns.
    const auto alone2 = [&](std::size_t j) {
        // With keys1 = {2}, keys2 = {0} and columns1 = 3, the row is filler, filler, two[j][0],
        // then file #2's non-key cells.
        auto& row = rows.emplace_back();
        for (int c = 0; c < columns1; ++c) {
            const auto at = std::find(k.keys1.begin(), k.keys1.end(), c);
            row.push_back(at == k.keys1.end()
                              ? Expected{{}, true}
                              : Expected{two[j][static_cast<std::size_t>(
                                    k.keys2[static_cast<std::size_t>(at - k.keys1.begin())])]});
        }
        right(j, row);
    };

    if (mode == Mode::Right || mode == Mode::AntiRight) {
        for (std::size_t j = 0; j < two.size(); ++j) {
            bool any = false;
            for (std::size_t i = 0; i < one.size(); ++i) {
                if (!matches(i, j)) continue;
                any = true;
                if (mode == Mode::Right) pair(i, j);
            }
            if (any) continue;
            if (mode == Mode::Right) {
                alone2(j);
            } else {
                // An AntiRight row is file #2's row whole, key columns included.
                auto& row = rows.emplace_back();
                for (const auto& text : two[j]) row.push_back({text});
            }
        }
        return rows;
    }
    // Marks the file #2 rows that found any partner, for the Full pass at the end.
    std::vector<bool> matched(two.size(), false);
    for (std::size_t i = 0; i < one.size(); ++i) {
        bool any = false;
        for (std::size_t j = 0; j < two.size(); ++j) {
            if (!matches(i, j)) continue;
            any = matched[j] = true;
            if (mode != Mode::AntiLeft) pair(i, j);
        }
        // Inner drops an unpartnered file #1 row. AntiLeft keeps it at its own width. The
        // remaining kinds pad it with fillers to matchWidth.
        if (any || mode == Mode::Inner) continue;
        auto& row = rows.emplace_back();
        left(i, row);
        if (mode != Mode::AntiLeft)
            row.resize(matchWidth(columns1, columns2, k.keys1.size(), mode), Expected{{}, true});
    }
    if (mode != Mode::Full) return rows;
    // Full appends file #2's unpartnered rows in their own order, only after all of file #1's
    // rows.
    for (std::size_t j = 0; j < two.size(); ++j) {
        if (!matched[j]) alone2(j);
    }
    return rows;
}

}  // namespace korvelin::fuzz::join_model
