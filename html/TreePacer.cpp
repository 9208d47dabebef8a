/*
 * Gives concurrent tree builds their roles and, under one mutex and condition variable, blocks the
 * follower until its size fits within share times the leader's last reported size, or the leader
 * is gone. The leader's growth and departure reports each wake every waiter, which checks roomFor
 * again.
 */
#include "html/TreePacer.h"

#include <chrono>

namespace korvelin {

TreePacer::TreePacer(double share, std::size_t floor) : share_(share), floor_(floor) {}

TreePacer::Role TreePacer::join() {
    std::lock_guard lock(mutex_);
    ++members_;
    if (members_ == 1) {
        leaderAlive_ = true;
        return Role::Leader;
    }
    return members_ == 2 ? Role::Follower : Role::None;
}

void TreePacer::leaderGrew(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // Sizes only rise: a report no larger than the last changes nothing and wakes nobody.
        if (bytes <= leaderBytes_) return;
        leaderBytes_ = bytes;
    }
    changed_.notify_all();
}

void TreePacer::leaderGone() {
    {
        std::lock_guard lock(mutex_);
        leaderAlive_ = false;
    }
    changed_.notify_all();
}

void TreePacer::wake() {
    // Taking the lock orders the caller's cancel flag before the waiter's
    // next look at it, so the wake-up cannot slip in between.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

bool TreePacer::roomFor(std::size_t bytes) const {
    if (!leaderAlive_ || bytes <= floor_) return true;
    // Example: with share 0.5 and a 100 MB leader, the follower may hold up to 50 MB.
    return static_cast<double>(bytes) <= share_ * static_cast<double>(leaderBytes_);
}

void TreePacer::waitForRoom(std::size_t bytes, const std::atomic<bool>& cancelled) {
    std::unique_lock lock(mutex_);
    if (roomFor(bytes)) return;
    const auto start = std::chrono::steady_clock::now();
    changed_.wait(lock, [&] { return roomFor(bytes) || cancelled.load(); });
    waited_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TreePacer::waitedSeconds() const {
    std::lock_guard lock(mutex_);
    return waited_;
}

}  // namespace korvelin
