#include <gtest/gtest.h>

#include "platform/Environment.h"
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
