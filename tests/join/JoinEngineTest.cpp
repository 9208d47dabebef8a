#include "join/JoinEngine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ListedTables.h"
#include "platform/Files.h"
#include "support/TestFiles.h"

namespace korvelin {
namespace {

using test::fillView;
using test::namedCells;
using test::Rows;

constexpr std::string_view kHead =
    "<html><meta charset=\"utf-8\"><title>Join Results</title><body><table border=1>\r\n";
constexpr std::string_view kEnd = "</table></body></html>";
constexpr const char* kFill = "&nbsp;";  // how a filler cell reads in bodyRows()

// Everything the engine asks of the pages, in order.
class RecordingHost : public JoinEngine::Host {
public:
    void showMessage(const std::string& text, int style, const std::string& title) override {
        events.push_back("message:" + text + "|" + std::to_string(style) + "|" + title);
    }
    void showErrorReport(const std::string& description, const std::string& tag,
                         int step) override {
        events.push_back("report:" + std::to_string(step));
        reports.push_back({description, tag, step});
    }
    void setText3(std::string text) override {
        events.emplace_back("text3");
        text3 = std::move(text);
    }
    void copyText3ToText2() override {
        events.emplace_back("text2");
        text2 = text3;
    }
    void showPreviewPage() override { events.emplace_back("show3"); }
    void hideOptionsPage() override { events.emplace_back("hide2"); }

    struct Report {
        std::string description, tag;
        int step;
    };
    std::vector<std::string> events;
    std::vector<Report> reports;
    std::string text3, text2;
};

// The document's body as rows of cell texts; a filler reads "&nbsp;".
Rows bodyRows(const std::string& document) {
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

std::string join(const ListViewData& v1, const ListViewData& v2, const JoinChoices& choices) {
    GuardedProcedure guard(std::string(JoinEngine::kLocationTag), nullptr);
    std::string text = JoinEngine::document(v1, v2, choices, guard);
    EXPECT_EQ(guard.failures(), 0);
    EXPECT_EQ(text.size(), JoinEngine::documentSize(v1, v2, choices));
    return text;
}

const JoinChoices kAppend{JoinOption::Append, -1, -1};
JoinChoices sideBySide(int common1, int common2) {
    return {JoinOption::SideBySide, common1, common2};
}

TEST(JoinEngineAppend, AllRowsOfFile1ThenFile2EachWithItsOwnCells) {
    ListViewData v1, v2;
    fillView(v1, 3, namedCells('A', 2, 3));
    fillView(v2, 2, namedCells('B', 3, 2));
    const std::string expected =
        std::string(kHead) +
        "<tr>\r\n<td>A1.1</td>\r\n<td>A1.2</td>\r\n<td>A1.3</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>A2.1</td>\r\n<td>A2.2</td>\r\n<td>A2.3</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>B1.1</td>\r\n<td>B1.2</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>B2.1</td>\r\n<td>B2.2</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>B3.1</td>\r\n<td>B3.2</td>\r\n</tr>\r\n" +
        std::string(kEnd);
    EXPECT_EQ(join(v1, v2, kAppend), expected);
    // The common-column choices play no part in appending.
    EXPECT_EQ(join(v1, v2, {JoinOption::Append, 2, 0}), expected);
}

TEST(JoinEngineAppend, EmptyViewsAddNoRows) {
    ListViewData v1, v2, empty;
    fillView(v1, 2, namedCells('A', 2, 2));
    EXPECT_EQ(bodyRows(join(v1, empty, kAppend)), namedCells('A', 2, 2));
    EXPECT_EQ(bodyRows(join(empty, v1, kAppend)), namedCells('A', 2, 2));
    const std::string nothing = std::string(kHead) + std::string(kEnd);
    EXPECT_EQ(join(empty, empty, kAppend), nothing);
    EXPECT_EQ(join(empty, empty, sideBySide(0, 0)), nothing);
}

TEST(JoinEngineSideBySide, LeavesOutFile2sCommonColumnWhereverItIs) {
    ListViewData v1, v2;
    fillView(v1, 2, namedCells('A', 3, 2));
    fillView(v2, 3, namedCells('B', 3, 3));
    const Rows first = bodyRows(join(v1, v2, sideBySide(0, 0)));
    const Rows middle = bodyRows(join(v1, v2, sideBySide(0, 1)));
    const Rows last = bodyRows(join(v1, v2, sideBySide(0, 2)));
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(middle.size(), 3u);
    ASSERT_EQ(last.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string r = std::to_string(i + 1);
        const std::string a1 = "A" + r + ".1", a2 = "A" + r + ".2";
        const std::string b1 = "B" + r + ".1", b2 = "B" + r + ".2", b3 = "B" + r + ".3";
        EXPECT_EQ(first[i], (std::vector<std::string>{a1, a2, b2, b3}));
        EXPECT_EQ(middle[i], (std::vector<std::string>{a1, a2, b1, b3}));
        EXPECT_EQ(last[i], (std::vector<std::string>{a1, a2, b1, b2}));
    }
    // File #1's common column only has to be chosen.
    EXPECT_EQ(join(v1, v2, sideBySide(1, 0)), join(v1, v2, sideBySide(0, 0)));
}

TEST(JoinEngineSideBySide, FillsTheColumnsOfTheFileThatRunsOut) {
    ListViewData shortSide, longSide;
    fillView(shortSide, 2, namedCells('A', 2, 2));
    fillView(longSide, 3, namedCells('B', 4, 3));
    // File #1 shorter: C1 fillers, then file #2 without its common column.
    EXPECT_EQ(bodyRows(join(shortSide, longSide, sideBySide(0, 0))),
              (Rows{{"A1.1", "A1.2", "B1.2", "B1.3"},
                    {"A2.1", "A2.2", "B2.2", "B2.3"},
                    {kFill, kFill, "B3.2", "B3.3"},
                    {kFill, kFill, "B4.2", "B4.3"}}));

    ListViewData four, two;
    fillView(four, 2, namedCells('A', 4, 2));
    fillView(two, 3, namedCells('B', 2, 3));
    // File #2 shorter: a filler for each of its C2 columns, the common one included.
    EXPECT_EQ(bodyRows(join(four, two, sideBySide(0, 1))),
              (Rows{{"A1.1", "A1.2", "B1.1", "B1.3"},
                    {"A2.1", "A2.2", "B2.1", "B2.3"},
                    {"A3.1", "A3.2", kFill, kFill, kFill},
                    {"A4.1", "A4.2", kFill, kFill, kFill}}));
}

TEST(JoinEngineSideBySide, PairsRowsByPositionNotByValue) {
    ListViewData v1, v2;
    fillView(v1, 2, {{"k1", "x"}, {"k2", "y"}});
    fillView(v2, 2, {{"k2", "Y"}, {"k1", "X"}});
    // Row 1 of each file is paired although "k1" sits in row 2 of file #2.
    EXPECT_EQ(bodyRows(join(v1, v2, sideBySide(0, 0))), (Rows{{"k1", "x", "Y"}, {"k2", "y", "X"}}));
}

TEST(ResultDocumentText, EscapesMarkupCharactersAndKeepsTheRest) {
    ListViewData v1, empty;
    fillView(v1, 5, {{"a<b", "&lt;script&gt;", "Tom & \"Jerry\" > 'x'", "", "line\r\nbreak"}});
    const std::string text = join(v1, empty, kAppend);
    EXPECT_EQ(text, std::string(kHead) +
                        "<tr>\r\n<td>a&lt;b</td>\r\n<td>&amp;lt;script&amp;gt;</td>\r\n"
                        "<td>Tom &amp; \"Jerry\" &gt; 'x'</td>\r\n<td></td>\r\n"
                        "<td>line\r\nbreak</td>\r\n</tr>\r\n" +
                        std::string(kEnd));
}

class JoinEngineStart : public ::testing::Test {
protected:
    void SetUp() override {
        fillView(v1, 2, namedCells('A', 2, 2));
        fillView(v2, 3, namedCells('B', 3, 3));
    }
    std::string privateFolder() const {
        return temp.path() + "/korvelin-" + std::to_string(::getuid());
    }
    std::string tmpHtm() const { return privateFolder() + "/tmp.htm"; }

    test::TempDir temp;
    test::ScopedEnv env{"TEMP", temp.path().c_str()};
    ListViewData v1, v2;
    RecordingHost host;
};

TEST_F(JoinEngineStart, HandsTheDocumentOverAndLeavesNoFileBehind) {
    // A TEMP value ending in a separator still names the same folder.
    test::ScopedEnv slash("TEMP", (temp.path() + "/").c_str());
    ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
    ASSERT_TRUE(Files::writeText(tmpHtm(), "stale document").ok());

    EXPECT_EQ(JoinEngine::start(v1, v2, sideBySide(1, 2), host), JoinEngine::Outcome::HandedOver);
    EXPECT_EQ(host.events, (std::vector<std::string>{"text3", "text2", "show3", "hide2"}));
    EXPECT_EQ(host.text3, join(v1, v2, sideBySide(1, 2)));
    EXPECT_EQ(host.text2, host.text3);
    EXPECT_FALSE(Files::exists(tmpHtm()));
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(JoinEngineStart, NonAsciiTextSurvivesTheRoundTrip) {
    fillView(v1, 1, {{"Ωμέγα — naïve 😀"}});
    ASSERT_EQ(JoinEngine::start(v1, v2, kAppend, host), JoinEngine::Outcome::HandedOver);
    EXPECT_NE(host.text2.find("<td>Ωμέγα — naïve 😀</td>"), std::string::npos);
}

TEST_F(JoinEngineStart, AMissingCommonColumnShowsItsMessageOnly) {
    const std::string title = "|48|Korvelin";
    EXPECT_EQ(JoinEngine::start(v1, v2, sideBySide(-1, -1), host),
              JoinEngine::Outcome::MissingCommon1);
    EXPECT_EQ(JoinEngine::start(v1, v2, sideBySide(-1, 0), host),
              JoinEngine::Outcome::MissingCommon1);
    EXPECT_EQ(JoinEngine::start(v1, v2, sideBySide(0, -1), host),
              JoinEngine::Outcome::MissingCommon2);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{
                  "message:You must select first common columns for file #1." + title,
                  "message:You must select first common columns for file #1." + title,
                  "message:You must select first common columns for file #2." + title}));
    EXPECT_EQ(::access(privateFolder().c_str(), F_OK), -1) << "nothing may be written";

    // Appending makes no check.
    EXPECT_EQ(JoinEngine::start(v1, v2, {JoinOption::Append, -1, -1}, host),
              JoinEngine::Outcome::HandedOver);
}

TEST_F(JoinEngineStart, AFailedWriteIsReportedAndNothingIsShown) {
    // A folder where the file should be: the write fails even for root.
    ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(tmpHtm().c_str(), 0700), 0);
    EXPECT_EQ(JoinEngine::start(v1, v2, kAppend, host), JoinEngine::Outcome::NotHandedOver);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].step, 214);
    EXPECT_EQ(host.reports[0].tag, "in Tessaline11/7/2013.Form2.PushButton6_Click ");
    EXPECT_NE(host.reports[0].description.find("tmp.htm"), std::string::npos);
    EXPECT_EQ(host.events, (std::vector<std::string>{"report:214"}));
}

TEST_F(JoinEngineStart, AMissingTemporaryFolderIsReportedAtItsStep) {
    test::ScopedEnv missing("TEMP", (temp.path() + "/no/such/folder").c_str());
    EXPECT_EQ(JoinEngine::start(v1, v2, kAppend, host), JoinEngine::Outcome::NotHandedOver);
    ASSERT_GE(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].step, 110);
    EXPECT_EQ(host.reports.back().step, 214);
    EXPECT_TRUE(host.text3.empty());
}

TEST_F(JoinEngineStart, APartialWriteIsNeverHandedOn) {
    auto files = JoinEngine::standardFileAccess();
    files.write = [](const std::string& path, std::string_view text) -> Status {
        (void)Files::writeText(path, text.substr(0, text.size() / 2));
        return Error{"No space left on device: " + path};
    };
    host.text3 = host.text2 = "earlier result";
    EXPECT_EQ(JoinEngine::start(v1, v2, kAppend, host, files), JoinEngine::Outcome::NotHandedOver);
    EXPECT_EQ(host.events, (std::vector<std::string>{"report:214"}));
    EXPECT_EQ(host.text2, "earlier result");
    EXPECT_FALSE(Files::exists(tmpHtm()));
}

TEST_F(JoinEngineStart, AFailedReadBackKeepsTheEarlierResult) {
    auto files = JoinEngine::standardFileAccess();
    files.read = [](const std::string& path) -> Result<std::string> {
        return Error{"Input/output error: " + path};
    };
    host.text3 = host.text2 = "earlier result";
    EXPECT_EQ(JoinEngine::start(v1, v2, kAppend, host, files), JoinEngine::Outcome::NotHandedOver);
    EXPECT_EQ(host.events, (std::vector<std::string>{"report:218"}));
    EXPECT_EQ(host.text2, "earlier result");
    EXPECT_FALSE(Files::exists(tmpHtm()));
}

}  // namespace
}  // namespace korvelin
