#include "worker/base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;

// Records on which thread it was destroyed: the work of a Thread is destroyed on that
// thread once it returns, so what it holds is gone before anyone is told it ended.
struct DestroyedOn {
    std::shared_ptr<std::promise<std::thread::id>> where =
        std::make_shared<std::promise<std::thread::id>>();
    DestroyedOn() = default;
    DestroyedOn(DestroyedOn&&) = default;
    ~DestroyedOn() {
        if (where) where->set_value(std::this_thread::get_id());
    }
};

TEST(Thread, JoinWaitsForTheWorkAndTheWorkEndsOnItsOwnThread) {
    std::atomic<bool> ran{false};
    DestroyedOn mark;
    std::future<std::thread::id> destroyedOn = mark.where->get_future();
    std::promise<std::thread::id> ranOn;
    std::future<std::thread::id> ranOnFuture = ranOn.get_future();
    Thread thread;
    ASSERT_TRUE(thread.start([&ran, &ranOn, mark = std::move(mark)] {
        ran = true;
        ranOn.set_value(std::this_thread::get_id());
    }));
    EXPECT_TRUE(thread.joinable());
    thread.join();
    EXPECT_FALSE(thread.joinable());
    EXPECT_TRUE(ran);
    ASSERT_EQ(destroyedOn.wait_for(0s), std::future_status::ready);
    const std::thread::id worker = ranOnFuture.get();
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(destroyedOn.get(), worker);
}

TEST(Thread, AMovedThreadIsJoinedThroughItsNewOwner) {
    std::atomic<int> runs{0};
    Thread first;
    ASSERT_TRUE(first.start([&runs] { ++runs; }));
    Thread second = std::move(first);
    EXPECT_FALSE(first.joinable());
    ASSERT_TRUE(second.joinable());
    second.join();
    EXPECT_EQ(runs, 1);
}

// Work that only moves (a promise) is accepted, and a thread let go still runs it.
TEST(Thread, DetachedWorkRunsToItsEnd) {
    std::promise<int> answer;
    std::future<int> answered = answer.get_future();
    ASSERT_TRUE(runDetached([answer = std::move(answer)]() mutable { answer.set_value(7); }));
    ASSERT_EQ(answered.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answered.get(), 7);
}

// Many threads let go as they start, from several threads at once, as the checks, reads and
// copies of a run do: every one of them runs. (mingw-w64's std::thread lost one now and then
// under Wine.)
TEST(Thread, EveryThreadLetGoFromSeveralThreadsAtOnceRuns) {
    constexpr int kStarters = 4;
    constexpr int kEach = 250;
    std::vector<Thread> starters(kStarters);
    std::atomic<int> lost{0};
    for (Thread& starter : starters) {
        ASSERT_TRUE(starter.start([&lost] {
            for (int i = 0; i < kEach; ++i) {
                auto ran = std::make_shared<std::promise<void>>();
                std::future<void> done = ran->get_future();
                if (!runDetached([ran] { ran->set_value(); }) ||
                    done.wait_for(30s) != std::future_status::ready)
                    ++lost;
            }
        }));
    }
    for (Thread& starter : starters) starter.join();
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace pixhaul::worker
