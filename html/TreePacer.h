#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace korvelin {

// Paces two parse trees that are built at the same time on two threads, so
// that both files of a join are parsed at once without both whole trees ever
// being in memory together.
//
// The first tree to join is the leader: it is read first and dropped once
// read, and it never waits. The second is the follower: while the leader
// lives, the follower may hold at most `share` times the leader's memory
// (and always `floor` bytes, so small files never wait); past that its
// parse waits until the leader grows or is dropped. With a share of one half
// both parses run side by side until the leader is done, and the peak is
// about one and a half trees instead of two. Further trees are not paced.
//
// The follower must only wait for a leader that will be dropped: whoever
// builds both has to drop the leader without waiting for the follower.
class TreePacer {
public:
    enum class Role { None, Leader, Follower };

    TreePacer(double share, std::size_t floor);
    TreePacer(const TreePacer&) = delete;
    TreePacer& operator=(const TreePacer&) = delete;

    // Gives a tree its role: the first to join leads, the second follows.
    Role join();
    // The leader now holds `bytes`; a waiting follower may go on.
    void leaderGrew(std::size_t bytes);
    // The leader's tree is gone; the follower goes on freely from now on.
    void leaderGone();
    // The follower wants to hold `bytes`: returns at once when it may, or
    // once the leader has grown enough or is gone, or `cancelled` is set
    // (see wake()).
    void waitForRoom(std::size_t bytes, const std::atomic<bool>& cancelled);
    // Makes a waiting follower look at its cancel flag again.
    void wake();

    // How long the follower has waited so far, in seconds.
    double waitedSeconds() const;

private:
    bool roomFor(std::size_t bytes) const;

    const double share_;
    const std::size_t floor_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int members_ = 0;
    bool leaderAlive_ = false;
    std::size_t leaderBytes_ = 0;
    double waited_ = 0.0;
};

}  // namespace korvelin
