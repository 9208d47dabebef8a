#pragma once
// Helpers for the tests of the result document: the joined document of two
// list views, and its body read back as rows of cell texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/GuardedProcedure.h"
#include "join/JoinEngine.h"
#include "join/ListedTables.h"

namespace korvelin::test {

inline constexpr std::string_view kHead =
    "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n";
inline constexpr std::string_view kEnd = "</table></body></html>";
inline constexpr const char* kFill = "&nbsp;";  // how a filler cell reads in bodyRows()

// The document's body as rows of cell texts; a filler reads "&nbsp;".
inline Rows bodyRows(const std::string& document) {
    EXPECT_TRUE(document.starts_with(kHead));
    EXPECT_TRUE(document.ends_with(kEnd));
    Rows rows;
    std::size_t at = kHead.size();
    const std::size_t stop = document.size() - kEnd.size();
    while (at < stop) {
        const std::size_t eol = document.find("\r\n", at);
        const std::string line = document.substr(at, eol - at);
        at = eol + 2;
        if (line == "<tr>") {
            rows.emplace_back();
        } else if (line == "</tr>") {
        } else if (line.starts_with("<td>") && line.ends_with("</td>") && !rows.empty()) {
            rows.back().push_back(line.substr(4, line.size() - 9));
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    return rows;
}

inline std::string join(const ListViewData& v1, const ListViewData& v2,
                        const JoinChoices& choices) {
    // The same statements as plain code and as the numbered steps of
    // "Start Joining": the two must make the same document.
    GuardedProcedure guard("join test", nullptr);
    std::string text = JoinEngine::document(v1, v2, choices, guard, nullptr, 0);
    EXPECT_EQ(guard.failures(), 0);
    EXPECT_EQ(text, JoinEngine::document(v1, v2, choices));
    EXPECT_EQ(text.size(), JoinEngine::documentSize(v1, v2, choices));
    return text;
}

inline const JoinChoices kAppend{JoinOption::Append, -1, -1};
inline JoinChoices sideBySide(int common1, int common2) {
    return {JoinOption::SideBySide, common1, common2};
}

}  // namespace korvelin::test
