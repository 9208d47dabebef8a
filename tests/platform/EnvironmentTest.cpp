#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/Memory.h"
#include "support/TestFiles.h"

using korvelin::Environment;
using korvelin::test::ScopedEnv;

TEST(Environment, UnsetVariableIsEmpty) {
    ScopedEnv unset("KORVELIN_SURELY_UNSET", nullptr);
    EXPECT_EQ(Environment::get("KORVELIN_SURELY_UNSET"), "");
}

TEST(Environment, NamesMatchWithoutRegardToCase) {
    ScopedEnv lower("korvelin_mixed_case", "/some/where");
    EXPECT_EQ(Environment::get("KORVELIN_MIXED_CASE"), "/some/where");
    EXPECT_EQ(Environment::get("Korvelin_Mixed_Case"), "/some/where");
}

TEST(Environment, ExactNameWinsOverFoldedOne) {
    ScopedEnv upper("KORVELIN_TWICE", "upper");
    ScopedEnv lower("korvelin_twice", "lower");
    EXPECT_EQ(Environment::get("korvelin_twice"), "lower");
    EXPECT_EQ(Environment::get("KORVELIN_TWICE"), "upper");
}

// The free memory that decides whether a large file is read at all: a
// misread figure either refuses every large file or lets one eat the machine.
TEST(Memory, AvailableIsTheKernelsEstimateBoundedByTheGroupsLimit) {
    const std::string meminfo =
        "MemTotal:       24000000 kB\nMemFree:         1000000 kB\n"
        "MemAvailable:   20000000 kB\nBuffers:          100 kB\n";
    struct Case {
        std::string_view meminfo, groupMax, groupCurrent;
        std::uint64_t expected;
    } const cases[] = {
        {meminfo, "", "", 20000000ull * 1024},
        {meminfo, "max\n", "123456\n", 20000000ull * 1024},     // no limit of its own
        {meminfo, "4294967296\n", "1073741824\n", 3ull << 30},  // the group leaves less
        {meminfo, "1073741824\n", "2147483648\n", 0},           // the group is past it
        {"MemTotal: 100 kB\n", "", "", 0},                      // an old kernel: not told
        {"MemTotal: 100 kB\n", "2147483648\n", "1073741824\n", 1ull << 30},
        {"MemAvailable: many kB\n", "", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(korvelin::Memory::availableFrom(c.meminfo, c.groupMax, c.groupCurrent),
                  c.expected)
            << c.meminfo << "|" << c.groupMax << "|" << c.groupCurrent;
    }
    EXPECT_GT(korvelin::Memory::available(), 0u);  // this machine says
}
