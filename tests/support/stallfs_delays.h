#pragma once
// The latency of the stalling filesystem's server: each filesystem call of a delayed kind
// waits its set time before it is served, the way a network filespace answers late. Calls
// wait on their own worker threads, so concurrent calls overlap as on the real mount. The
// server counts the calls (in total, waiting now, most waiting at once) and, once watched,
// publishes every change to the `published` sink, under the lock, in order. Given a most
// at once, it serves no more delayed calls than that together, the others waiting their
// turn in the order they came, as a real mount's limited queue does. Given a spread, each
// call waits a further time drawn at random below it, so calls made together answer in a
// shuffled order.
//
// Thread-safety: the durations are fixed at construction; every member may be called from
// any thread. A quit cuts every wait short so that nothing keeps the server from ending.

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <utility>

#include "support/stallfs_protocol.h"

namespace pixhaul::testing::stallproto {

class Delays {
  public:
    struct Counts {
        std::size_t now = 0;    // calls waiting at this moment
        std::size_t calls = 0;  // calls delayed since the mount
        std::size_t peak = 0;   // most calls waiting at once
    };
    using Durations = std::array<std::chrono::microseconds, std::size(kDelays)>;
    using Sink = std::function<void(Delay kind, const Counts& counts)>;

    // `mostAtOnce` 0: every delayed call is served at once.
    Delays(Durations durations, std::size_t mostAtOnce, std::chrono::microseconds spread,
           Sink published)
        : durations_(durations),
          mostAtOnce_(mostAtOnce),
          spread_(spread),
          published_(std::move(published)) {}

    // Holds the calling filesystem call for its kind's time, after its turn has come; at
    // once when that time is zero. `served`, if given, runs once that time is up, still in
    // the call's place among those served at once (the lock not held).
    void wait(Delay kind, const std::function<void()>& served = {}) {
        const auto duration = durations_[index(kind)];
        if (duration.count() <= 0) {
            if (served) served();
            return;
        }
        std::unique_lock lock(mu_);
        if (cut_) return;
        const std::uint64_t ticket = nextTicket_++;
        ended_.wait(lock, [&] { return cut_ || mayServe(ticket); });
        if (cut_) return;
        ++serving_;
        ++servedTickets_;
        ended_.notify_all();  // the next in line may be let in too
        const auto until = std::chrono::steady_clock::now() + duration + further();
        Counts& c = counts_[index(kind)];
        ++c.now;
        ++c.calls;
        c.peak = std::max(c.peak, c.now);
        publish(kind);
        ended_.wait_until(lock, until, [&] { return cut_; });
        if (served && !cut_) {
            lock.unlock();
            served();
            lock.lock();
        }
        --c.now;
        --serving_;
        ended_.notify_all();
        publish(kind);
    }

    // Publishes the current counts of every kind now and every change from now on.
    void watch() {
        std::lock_guard lock(mu_);
        watched_ = true;
        for (Delay kind : kDelays) publish(kind);
    }

    // Ends every wait now; later calls are not delayed at all.
    void cutShort() {
        std::lock_guard lock(mu_);
        cut_ = true;
        ended_.notify_all();
    }

  private:
    static std::size_t index(Delay kind) { return static_cast<std::size_t>(kind); }

    // Caller holds mu_. The first in line, with room to serve it.
    bool mayServe(std::uint64_t ticket) const {
        return ticket == servedTickets_ && (mostAtOnce_ == 0 || serving_ < mostAtOnce_);
    }

    // Caller holds mu_.
    std::chrono::microseconds further() {
        if (spread_.count() <= 0) return {};
        return std::chrono::microseconds(static_cast<std::int64_t>(random_() % spread_.count()));
    }

    // Caller holds mu_.
    void publish(Delay kind) {
        if (watched_) published_(kind, counts_[index(kind)]);
    }

    const Durations durations_;
    const std::size_t mostAtOnce_;
    const std::chrono::microseconds spread_;
    const Sink published_;
    std::mutex mu_;
    std::condition_variable ended_;
    // guarded by mu_
    std::array<Counts, std::size(kDelays)> counts_{};
    std::minstd_rand random_{std::random_device{}()};
    std::uint64_t nextTicket_ = 0;     // handed to each delayed call as it comes
    std::uint64_t servedTickets_ = 0;  // the calls let in so far, in the order they came
    std::size_t serving_ = 0;          // calls waiting out their delay now
    bool watched_ = false;
    bool cut_ = false;
};

}  // namespace pixhaul::testing::stallproto
