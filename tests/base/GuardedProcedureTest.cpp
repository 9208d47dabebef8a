/*
 * Checks GuardedProcedure, which runs numbered steps and turns any thrown exception, failed Status
 * or failed Result into a report of description, tag and step to a callback, then carries on with
 * the next step. Recorder builds a procedure with a fixed tag and report bound and collects what
 * it reports. Each kind of test resolves a failure its own way: when enters the guarded branch,
 * jumpIf does not jump, loopTest enters the body and advance leaves the loop. The bound caps how
 * often a loop that keeps failing is reported, and exhausted then reads true.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/GuardedProcedure.h"

using korvelin::Error;
using korvelin::GuardedProcedure;
using korvelin::Result;
using korvelin::Status;

namespace {

struct Report {
    std::string description;
    std::string tag;
    int step;
};

class Recorder {
public:
    // bound caps the reports a failing loop produces before the procedure ends it; 3 unless a test
    // asks otherwise.
    GuardedProcedure procedure(int bound = 3) {
        return GuardedProcedure(
            "in Test.Form1.Thing_Click ",
            [this](const std::string& d, const std::string& t, int s) {
                reports.push_back({d, t, s});
            },
            bound);
    }
    std::vector<Report> reports;
    std::vector<int> ran;
};

void fail() {
    throw std::runtime_error("boom");
}

}  // namespace

TEST(GuardedProcedure, FailedOrdinaryStepIsReportedAndTheNextStepRuns) {
    Recorder r;
    auto p = r.procedure();
    p.step(100, [&] { r.ran.push_back(100); });
    p.step(102, [&] {
        // The throw skips only the rest of this step: 102 is never recorded, but 104 runs.
        fail();
        r.ran.push_back(102);
    });
    p.step(104, [&] { r.ran.push_back(104); });
    EXPECT_EQ(r.ran, (std::vector<int>{100, 104}));
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].description, "boom");
    EXPECT_EQ(r.reports[0].tag, "in Test.Form1.Thing_Click ");
    EXPECT_EQ(r.reports[0].step, 102);
}

TEST(GuardedProcedure, FailedStatusAndResultAreFailuresToo) {
    Recorder r;
    auto p = r.procedure();
    // step returns false when its Status fails and true when it succeeds.
    EXPECT_FALSE(p.step(100, [] { return Status(Error{"Permission denied: /x"}); }));
    EXPECT_TRUE(p.step(102, [] { return Status(); }));
    // A Result error in a condition is a failure and, like a throw, makes when return true.
    EXPECT_TRUE(p.when(104, [] { return Result<bool>(Error{"cannot test"}); }));
    ASSERT_EQ(r.reports.size(), 2u);
    EXPECT_EQ(r.reports[0].description, "Permission denied: /x");
    EXPECT_EQ(r.reports[1].step, 104);
}

TEST(GuardedProcedure, EachFailureIsReportedOnItsOwnAndTheProcedureReachesItsEnd) {
    Recorder r;
    auto p = r.procedure();
    p.step(100, fail);
    p.step(102, [] { throw std::runtime_error(""); });  // an empty description is still reported
    // Memory running out reads as words, not as the exception's type.
    p.step(103, [] { throw std::bad_alloc(); });
    // step's return reflects only this step, not the failures before it.
    bool reachedEnd = p.step(104, [] {});
    EXPECT_TRUE(reachedEnd);
    ASSERT_EQ(r.reports.size(), 3u);
    EXPECT_EQ(r.reports[0].step, 100);
    EXPECT_EQ(r.reports[1].step, 102);
    EXPECT_EQ(r.reports[1].description, "");
    EXPECT_EQ(r.reports[2].description, "Out of memory");
    // failures counts every report, the empty description included.
    EXPECT_EQ(p.failures(), 3);
}

TEST(GuardedProcedure, FailedConditionalTestRunsTheGuardedBranch) {
    Recorder r;
    auto p = r.procedure();
    // A failed test is taken as true, so the guarded branch runs.
    if (p.when(100, []() -> bool { throw std::runtime_error("test failed"); })) {
        r.ran.push_back(102);
    } else {
        r.ran.push_back(104);  // the else branch is skipped
    }
    EXPECT_EQ(r.ran, (std::vector<int>{102}));
    // A test that succeeds with false is honoured.
    EXPECT_FALSE(p.when(106, [] { return false; }));
}

TEST(GuardedProcedure, FailedJumpTestDoesNotJump) {
    Recorder r;
    auto p = r.procedure();
    // A failed jump test reads as false, so control falls through.
    EXPECT_FALSE(p.jumpIf(116, []() -> bool { throw std::runtime_error("x"); }));
    EXPECT_TRUE(p.jumpIf(116, [] { return true; }));
    EXPECT_EQ(r.reports.size(), 1u);
}

TEST(GuardedProcedure, FailedLoopTestEntersTheBodyAndTestsAgain) {
    Recorder r;
    auto p = r.procedure();
    int tests = 0;
    int bodies = 0;
    // Test 1 throws and the body runs; test 2 returns true and the body runs; test 3 returns
    // false, for two bodies.
    while (p.loopTest(110, [&]() -> bool {
        if (++tests == 1) throw std::runtime_error("first test fails");
        return tests < 3;
    })) {
        ++bodies;
    }
    EXPECT_EQ(tests, 3);
    EXPECT_EQ(bodies, 2);  // the failed first test and the passing second one
    EXPECT_EQ(r.reports.size(), 1u);
}

TEST(GuardedProcedure, FailedLastStepOfALoopBodyGoesOnToTheLoopTest) {
    Recorder r;
    auto p = r.procedure();
    int passes = 0;
    for (int i = 1; i <= 2; ++i) {
        p.step(124, [&] { ++passes; });
        // A failure in the body's last step does not skip the next pass; at i == 2 both steps run.
        p.step(126, [&] {
            if (i == 1) fail();
        });
    }
    EXPECT_EQ(passes, 2);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].step, 126);
}

TEST(GuardedProcedure, FailedAdvanceLeavesTheLoop) {
    Recorder r;
    auto p = r.procedure();
    std::vector<int> seen;
    for (int i = 1; i <= 5;) {
        seen.push_back(i);
        // advance returns false on failure: at i == 2 the loop is left before ++i, and step 114
        // after it still runs.
        if (!p.advance(112, [&] {
                if (i == 2) fail();
                ++i;
            })) {
            break;
        }
    }
    p.step(114, [&] { seen.push_back(99); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 99}));
}

TEST(GuardedProcedure, FailureInsideACalledRoutineSkipsItsRestAndNamesTheCallingStep) {
    Recorder r;
    auto p = r.procedure();
    bool restOfRoutine = false;
    auto routine = [&] {
        fail();
        restOfRoutine = true;
    };
    // The routine's throw skips its own rest, and the report names 214, the calling step.
    p.step(214, routine);
    p.step(216, [&] { r.ran.push_back(216); });
    EXPECT_FALSE(restOfRoutine);
    EXPECT_EQ(r.ran, (std::vector<int>{216}));
    EXPECT_EQ(r.reports.at(0).step, 214);
    // lastStep is the last step number run, 216, not the one that failed.
    EXPECT_EQ(p.lastStep(), 216);
}

TEST(GuardedProcedure, ALoopThatFailsOnEveryPassIsReportedABoundedNumberOfTimes) {
    Recorder r;
    auto p = r.procedure(3);
    int passes = 0;
    // Every test throws; after three reports loopTest returns false and the loop ends.
    while (p.loopTest(110, []() -> bool { throw std::runtime_error("never ready"); })) {
        ASSERT_LT(++passes, 100) << "the loop never ended";
    }
    EXPECT_EQ(r.reports.size(), 3u);

    Recorder body;
    auto q = body.procedure(3);
    int bodyPasses = 0;
    // Here the test passes but every body fails; the bound still ends the loop after three reports
    // and sets exhausted.
    while (q.loopTest(110, [] { return true; })) {
        q.step(112, fail);
        ASSERT_LT(++bodyPasses, 100) << "the loop never ended";
    }
    EXPECT_EQ(body.reports.size(), 3u);
    EXPECT_TRUE(q.exhausted());
}
