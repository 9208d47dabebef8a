// The pacing of two trees built at once: the follower waits past its share
// until the leader grows or goes; the floor and cancel.
#include "html/TreePacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace korvelin;
using namespace std::chrono_literals;

TEST(TreePacer, TheFollowerWaitsPastItsShareUntilTheLeaderGrowsOrGoes) {
    TreePacer pacer(0.5, 0);
    EXPECT_EQ(pacer.join(), TreePacer::Role::Leader);
    EXPECT_EQ(pacer.join(), TreePacer::Role::Follower);
    EXPECT_EQ(pacer.join(), TreePacer::Role::None);  // a third tree is not paced
    const std::atomic<bool> never{false};

    pacer.leaderGrew(100);
    pacer.waitForRoom(50, never);  // within half: at once

    auto waiting = std::async(std::launch::async, [&] { pacer.waitForRoom(80, never); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    pacer.leaderGrew(150);  // 75 is not room for 80
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    pacer.leaderGrew(160);
    EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);

    waiting = std::async(std::launch::async, [&] { pacer.waitForRoom(1000, never); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    pacer.leaderGone();
    EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
    pacer.waitForRoom(1 << 30, never);  // no leader: never waits again
    EXPECT_GT(pacer.waitedSeconds(), 0.2);
}

TEST(TreePacer, FloorAndCancel) {
    TreePacer pacer(0.5, 1000);
    pacer.join();
    pacer.join();
    const std::atomic<bool> never{false};
    pacer.waitForRoom(1000, never);  // the floor needs no leader bytes

    std::atomic<bool> cancelled{false};
    auto waiting = std::async(std::launch::async, [&] { pacer.waitForRoom(5000, cancelled); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    cancelled = true;
    pacer.wake();
    EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
}
