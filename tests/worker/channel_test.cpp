/*
 * Exercises the channel that passes values between threads, both buffered and as a direct hand-off
 * when the capacity is 0, and receiveAny, which waits on two channels at once. Senders and
 * receivers run on jthreads, and where a test needs a send to be in place first it polls size().
 * After close, sends fail, buffered values can still be received, and then receive returns an
 * empty optional. Plain variables written by a thread are read only after it has been joined.
 */
#include "worker/base/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;

// Polls `cond` until it holds or a generous deadline passes.
bool eventually(const std::function<bool()>& cond) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!cond()) {
        // Returning false turns a wait that would never end into a failed ASSERT in the caller.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(Channel, BufferedKeepsOrderAndBlocksWhenFull) {
    Channel<int> ch(2);
    std::atomic<bool> allSent{false};
    // Declared after the locals it captures, so the joining destructor runs while they still
    // exist.
    std::jthread sender([&] {
        for (int i = 0; i < 3; ++i) ch.send(i);
        allSent = true;
    });
    // Values 0 and 1 fill both places, so the send of 2 blocks until the first receive below.
    ASSERT_TRUE(eventually([&] { return ch.size() == 2; }));
    EXPECT_FALSE(allSent) << "the third send must wait for room";
    for (int want = 0; want < 3; ++want) EXPECT_EQ(ch.receive(), want);
    sender.join();
    EXPECT_TRUE(allSent);
}

TEST(Channel, CloseLetsReceiversDrainThenEnds) {
    Channel<std::string> ch(4);
    ASSERT_TRUE(ch.send("a"));
    ASSERT_TRUE(ch.send("b"));
    ch.close();
    ch.close();  // a second close is harmless
    EXPECT_FALSE(ch.send("c"));
    EXPECT_EQ(ch.receive(), "a");
    EXPECT_EQ(ch.receive(), "b");
    EXPECT_EQ(ch.receive(), std::nullopt);
    EXPECT_EQ(ch.receive(), std::nullopt) << "the end stays the end";
}

TEST(Channel, CloseWakesBlockedReceiverAndSender) {
    Channel<int> empty(1);
    Channel<int> full(1);
    ASSERT_TRUE(full.send(1));
    // Both results start as the opposite of what is expected, so a call that left them unset would
    // show.
    std::optional<int> got = 99;
    bool sent = true;
    std::jthread receiver([&] { got = empty.receive(); });
    std::jthread sender([&] { sent = full.send(2); });
    // There is no wait for the threads to block first: whether close comes before or after that,
    // both calls must end the same way.
    empty.close();
    full.close();
    receiver.join();
    sender.join();
    EXPECT_EQ(got, std::nullopt);
    EXPECT_FALSE(sent);
    EXPECT_EQ(full.receive(), 1);
    EXPECT_EQ(full.receive(), std::nullopt);
}

TEST(HandOff, SendReturnsOnlyAfterTheValueWasTaken) {
    Channel<int> ch(0);
    std::atomic<bool> receiving{false};
    bool sawReceiver = false;
    std::jthread sender([&] {
        ASSERT_TRUE(ch.send(7));
        sawReceiver = receiving;
    });
    // With capacity 0, size() counts the offer of a sender that is still waiting.
    ASSERT_TRUE(eventually([&] { return ch.size() == 1; }));
    // Set before the receive, so a send that returned without a receiver could have read false.
    receiving = true;
    EXPECT_EQ(ch.receive(), 7);
    sender.join();
    EXPECT_TRUE(sawReceiver);
}

TEST(HandOff, CloseWithdrawsAnUntakenOffer) {
    Channel<int> ch(0);
    bool sent = true;
    std::jthread sender([&] { sent = ch.send(7); });
    ASSERT_TRUE(eventually([&] { return ch.size() == 1; }));
    ch.close();
    sender.join();
    EXPECT_FALSE(sent);
    EXPECT_EQ(ch.receive(), std::nullopt) << "a withdrawn offer must not be delivered";
}

TEST(Channel, AnOpenEmptyChannelHasNothingToReceive) {
    Channel<int> done(0);
    EXPECT_EQ(done.size(), 0u);
    EXPECT_FALSE(done.closed());
}

// Every value sent by any producer reaches exactly one consumer, for both kinds.
TEST(Channel, ManyProducersAndConsumersLoseNothing) {
    for (std::size_t capacity : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(capacity);
        Channel<int> ch(capacity);
        constexpr int kProducers = 4, kPerProducer = 500;
        // One list per consumer, so they need no lock; the outer vector is not resized while they
        // hold references into it.
        std::vector<std::vector<int>> got(2);
        {
            std::vector<std::jthread> consumers;
            for (auto& sink : got)
                consumers.emplace_back([&ch, &sink] {
                    while (auto v = ch.receive()) sink.push_back(*v);
                });
            {
                std::vector<std::jthread> producers;
                for (int p = 0; p < kProducers; ++p)
                    producers.emplace_back([&ch, p] {
                        // Producer p sends p * 500 to p * 500 + 499. Together that is 0 to 1999
                        // once each, so the sorted values must count up without a gap or repeat.
                        for (int i = 0; i < kPerProducer; ++i) ch.send(p * kPerProducer + i);
                    });
            }
            // The inner block has joined the producers, so this close refuses no send. It ends the
            // consumers' loops once the channel is drained, and the outer block can then join
            // them.
            ch.close();
        }
        std::multiset<int> all(got[0].begin(), got[0].end());
        all.insert(got[1].begin(), got[1].end());
        ASSERT_EQ(all.size(), std::size_t{kProducers * kPerProducer});
        int want = 0;
        for (int v : all) EXPECT_EQ(v, want++);
    }
}

TEST(ReceiveAny, WakesForASecondChannelValueFromAnotherThread) {
    Channel<std::string> log(4);
    Channel<int> progress(0);
    std::jthread sender([&] { progress.send(42); });
    auto got = receiveAny(log, progress);
    EXPECT_EQ(got.from, (ReceivedAny<std::string, int>::From::Second));
    EXPECT_EQ(got.second, 42);
    EXPECT_FALSE(got.first);
}

TEST(ReceiveAny, ReportsAChannelClosedWhileItWaits) {
    Channel<int> a(1), b(1);
    using From = ReceivedAny<int, int>::From;
    EXPECT_EQ(a.size() + b.size(), 0u) << "nothing to receive while both are open and empty";
    ReceivedAny<int, int> got;
    std::jthread receiver([&] { got = receiveAny(a, b); });
    b.close();
    receiver.join();
    // From names the channel that ended the wait; the missing value tells a close from a delivery.
    EXPECT_EQ(got.from, From::Second);
    EXPECT_FALSE(got.second);
}

// The window's monitor: one engine thread writes log lines (buffered) and progress
// (hand-off), then closes the log; waiting on both must see the events in the order the
// engine produced them.
TEST(ReceiveAny, KeepsTheOrderOfOneSenderAcrossBothChannels) {
    // Only 200 of the 300 events are log lines, so 256 places cannot fill up and just the hand-off
    // holds the engine back.
    Channel<std::string> log(256);
    Channel<int> progress(0);
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i)
        sent.push_back(i % 3 == 0 ? "p" + std::to_string(i) : "l" + std::to_string(i));
    std::jthread engine([&] {
        for (const std::string& e : sent) {
            if (e[0] == 'p')
                progress.send(std::stoi(e.substr(1)));
            else
                log.send(e);
        }
        log.close();
    });
    std::vector<std::string> seen;
    for (;;) {
        // A progress send holds the engine until its value is taken, so log lines waiting beside
        // an offered value are older and must come out first: l1 and l2 before p3.
        auto got = receiveAny(log, progress);
        if (got.second) {
            seen.push_back("p" + std::to_string(*got.second));
        } else if (got.first) {
            seen.push_back(*got.first);
        } else {
            // No progress value can be left behind, since the engine closes the log only after its
            // last hand-off was taken.
            break;  // the log closed
        }
    }
    EXPECT_EQ(seen, sent);
}

}  // namespace
}  // namespace pixhaul::worker
