// korvelin-cli store, run as the built program: its JSON, its exit statuses
// and its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/TestFiles.h"
#include "support/WebServer.h"

namespace {

using korvelin::test::CliRun;
using korvelin::test::readFile;
using korvelin::test::TempDir;

class StoreCommand : public ::testing::Test {
protected:
    CliRun run(const std::vector<std::string>& args) {
        return CliRun::of(KORVELIN_CLI, "store", args, dir);
    }

    // The refusal contract: one line on stderr, status 1 (2 is for a wrong
    // request), nothing on stdout.
    void expectRefusal(const CliRun& r, const std::string& fragment) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("korvelin-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(fragment), std::string::npos) << r.err;
    }

    TempDir dir;
};

}  // namespace

TEST_F(StoreCommand, PrintsTheStoredTablesAsJson) {
    const auto path = dir.write("t.htm",
                                "<table></table>"
                                "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><th>h</th></tr>"
                                "<tr><td>x</td><td>y</td></tr></table>");
    const auto r = run({path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"tables\":[{\"name\":\"Table 2\",\"columns\":3,\"headerRows\":0,"
              "\"names\":[\"Column 1\",\"Column 2\",\"Column 3\"],\"rows\":[[\"a\",\"b\",\"c\"],"
              "[\"h\",\"\",\"\"],[\"x\",\"y\",\"\"]]}]}\n");
}

TEST_F(StoreCommand, EscapesTextsAsJson) {
    // A quote, a backslash, a tab and a line break from the rendering, a raw
    // control character, and UTF-8 passed through.
    const auto path =
        dir.write("t.htm",
                  "<meta charset=utf-8><table><tr><td>\"q\" a\\b</td>"
                  "<td><pre>1\t2</pre>x<br>y</td><td>\x1b[0m</td><td>é ☃</td></tr></table>");
    const auto r = run({path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"tables\":[{\"name\":\"Table 1\",\"columns\":4,\"headerRows\":0,\"names\":["
        "\"Column 1\",\"Column 2\",\"Column 3\",\"Column 4\"],\"rows\":[[\"\\\"q\\\" a\\\\b\","
        "\"1\\t2\\nx\\ny\",\"\\u001b[0m\",\"é ☃\"]]}]}\n");

    // Longer texts are looked over many bytes at a time: an escape only in
    // a text's last (overlapping) word or block, or at either end of it; and
    // a row of over a megabyte of output, escaped and written a part at a
    // time, with escapes on either side of a part's end.
    const std::string longText = std::string(65535, 'a') + "\\\"" + std::string(300'000, 'b');
    const auto longPath = dir.write("long.htm",
                                    "<table><tr><td>12345678\"</td><td>0123456789abcdef\x7f</td>"
                                    "<td>\"ab\\cdefghijklmnopqrs\"</td></tr><tr><td>" +
                                        longText + "</td></tr></table>");
    const auto longRun = run({longPath});
    ASSERT_EQ(longRun.status, 0) << longRun.err;
    EXPECT_EQ(longRun.out,
              "{\"tables\":[{\"name\":\"Table 1\",\"columns\":3,\"headerRows\":0,"
              "\"names\":[\"Column 1\",\"Column 2\",\"Column 3\"],\"rows\":[["
              "\"12345678\\\"\",\"0123456789abcdef\\u007f\","
              "\"\\\"ab\\\\cdefghijklmnopqrs\\\"\"],[\"" +
                  std::string(65535, 'a') + "\\\\\\\"" + std::string(300'000, 'b') +
                  "\",\"\",\"\"]]}]}\n");
}

TEST_F(StoreCommand, FileWithoutTablesPrintsAnEmptyList) {
    const auto r = run({dir.write("t.htm", "<p>nothing</p>")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"tables\":[]}\n");
}

TEST_F(StoreCommand, RefusesMissingFoldersAndRefusedFiles) {
    expectRefusal(run({dir.file("missing.htm")}), "missing.htm");
    expectRefusal(run({dir.path()}), "directory");
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "<span>";
    expectRefusal(run({dir.write("deep.htm", deep)}), "levels deep");
}

TEST_F(StoreCommand, UsageAndArguments) {
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: korvelin-cli store"), std::string::npos);
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"a.htm", "b.htm"}).status, 2);
    EXPECT_EQ(run({"--bogus"}).status, 2);
    // "--" lets a file name start with a dash.
    const auto dashed = dir.write("-t.htm", "<table><tr><td>1</td></tr></table>");
    const auto r = run({"--", dashed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"1\""), std::string::npos);
}

// A web address reads as a file does, in the charset its server sends (a
// small page read whole, a large one mapped from its temporary file); what
// goes wrong is said with the address, never with its password.
TEST_F(StoreCommand, ReadsWebAddresses) {
    const korvelin::test::WebServer server;
    if (!server.ok()) GTEST_SKIP() << server.why();
    for (const int rows : {3, 200'000}) {
        const CliRun r = run({server.http("/rows/" + std::to_string(rows))});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '['), rows + 3) << rows;
        EXPECT_NE(r.out.find("[\"caf\u00e9 " + std::to_string(rows - 1) + "\"]"), std::string::npos)
            << r.out.substr(0, 200);
    }
    const struct {
        std::string address;
        int status;
        const char* says;
    } refused[] = {
        {server.http("/status/404", "ann:s3cret"), 1, ": HTTP 404 Not Found"},
        {server.http("/type/image%2Fpng", "ann:s3cret"), 1, "not HTML"},
        {"ftp://ann:s3cret@127.0.0.1/a.htm", 2, "only http and https addresses are read"},
    };
    for (const auto& c : refused) {
        const CliRun r = run({c.address});
        EXPECT_EQ(r.status, c.status) << c.address << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
    }
    // join reads two addresses as two files, and names them so too.
    const std::string page = server.http("/rows/2", "ann:s3cret");
    CliRun r = CliRun::of(KORVELIN_CLI, "join", {page, page, "--quiet"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("caf\xC3\xA9 1"), std::string::npos) << r.out;
    r = CliRun::of(KORVELIN_CLI, "join", {page, page, "--table2", "7"}, dir);
    EXPECT_NE(r.err.find("has no stored table"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
}
