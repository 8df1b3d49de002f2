#pragma once
// Channel<T>: a bounded queue between threads that can be closed, the only way a copy run
// talks to the window. A capacity of N buffers up to N values; a capacity of 0 is a
// hand-off: send returns only once a receiver has taken the value. Closing wakes every
// waiter: senders then fail, receivers drain what is buffered and then see the end.
// receiveAny waits on two channels at once.
//
// Thread-safety: every operation may be called from any thread at any time. Each channel
// has one leaf lock `mu_`; a waiting receiveAny additionally owns a private lock that is only
// ever taken after (never while waiting for) a channel's lock.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "worker/base/mutex.h"

namespace pixhaul::worker {

namespace detail {
// One receiveAny call waiting on several channels; a channel rings it when a value or the
// close arrives.
class AnyWaiter {
  public:
    void ring() {
        {
            MutexLock lock(mu_);
            rung_ = true;
        }
        cv_.notify_one();
    }
    void reset() {
        MutexLock lock(mu_);
        rung_ = false;
    }
    void wait() {
        MutexLock lock(mu_);
        while (!rung_) lock.wait(cv_);
    }

  private:
    Mutex mu_;
    std::condition_variable cv_;
    bool rung_ GUARDED_BY(mu_) = false;
};

struct ReceiveAccess;
}  // namespace detail

template <class T>
class Channel {
  public:
    explicit Channel(std::size_t capacity = 0) : capacity_(capacity) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    std::size_t capacity() const { return capacity_; }

    // Waits for room (or, with capacity 0, for a receiver to take the value). False when
    // the channel is or becomes closed before the value is delivered; the value is then
    // dropped.
    bool send(T value) {
        MutexLock lock(mu_);
        while (!closed_ && items_.size() >= std::max<std::size_t>(capacity_, 1)) lock.wait(cv_);
        if (closed_) return false;
        items_.push_back(std::move(value));
        const std::uint64_t ticket = ++pushed_;
        notifyLocked();
        if (capacity_ > 0) return true;
        while (taken_ < ticket && !closed_) lock.wait(cv_);
        if (taken_ >= ticket) return true;
        // Closed before anyone took it: withdraw the offer. Only one offer is ever pending.
        items_.pop_back();
        return false;
    }

    // The next value, or nullopt once the channel is closed and drained.
    std::optional<T> receive() {
        MutexLock lock(mu_);
        while (items_.empty() && !closed_) lock.wait(cv_);
        return takeLocked();
    }

    // Idempotent. Buffered values stay receivable; blocked senders give up.
    void close() {
        MutexLock lock(mu_);
        if (closed_) return;
        closed_ = true;
        notifyLocked();
    }

    // Values waiting to be received; a pending hand-off counts as one.
    std::size_t size() const {
        MutexLock lock(mu_);
        return items_.size();
    }

    bool closed() const {
        MutexLock lock(mu_);
        return closed_;
    }

  private:
    friend struct detail::ReceiveAccess;

    std::optional<T> takeLocked() REQUIRES(mu_) {
        if (items_.empty()) return std::nullopt;
        std::optional<T> v(std::move(items_.front()));
        items_.pop_front();
        ++taken_;
        cv_.notify_all();  // a sender waits for room or for its hand-off to be taken
        return v;
    }

    void notifyLocked() REQUIRES(mu_) {
        cv_.notify_all();
        for (detail::AnyWaiter* w : watchers_) w->ring();
    }

    const std::size_t capacity_;
    mutable Mutex mu_;
    std::condition_variable cv_;  // senders and receivers of this channel
    std::deque<T> items_ GUARDED_BY(mu_);
    bool closed_ GUARDED_BY(mu_) = false;
    // Values ever sent; a hand-off waits for taken_ to reach its own.
    std::uint64_t pushed_ GUARDED_BY(mu_) = 0;
    std::uint64_t taken_ GUARDED_BY(mu_) = 0;
    std::vector<detail::AnyWaiter*> watchers_ GUARDED_BY(mu_);
};

// Which channel a receiveAny heard from. `first`/`second` hold the value; the one named by
// `from` is nullopt when that channel is closed and drained.
template <class A, class B>
struct ReceivedAny {
    enum class From { First, Second };
    From from = From::First;
    std::optional<A> first;
    std::optional<B> second;
};

namespace detail {
struct ReceiveAccess {
    enum class Poll { Value, Closed, Empty };

    template <class T>
    static Poll poll(Channel<T>& ch, std::optional<T>& out) {
        MutexLock lock(ch.mu_);
        out = ch.takeLocked();
        if (out) return Poll::Value;
        return ch.closed_ ? Poll::Closed : Poll::Empty;
    }

    template <class T>
    static void watch(Channel<T>& ch, AnyWaiter* w) {
        MutexLock lock(ch.mu_);
        ch.watchers_.push_back(w);
    }

    template <class T>
    static void unwatch(Channel<T>& ch, AnyWaiter* w) {
        MutexLock lock(ch.mu_);
        std::erase(ch.watchers_, w);
    }

    template <class A, class B>
    static ReceivedAny<A, B> receive(Channel<A>& a, Channel<B>& b) {
        ReceivedAny<A, B> out;
        if (tryBoth(a, b, out)) return out;
        AnyWaiter waiter;
        watch(a, &waiter);
        watch(b, &waiter);
        for (;;) {
            waiter.reset();
            // Anything that arrives from here on rings the waiter, so nothing is missed.
            if (tryBoth(a, b, out)) break;
            waiter.wait();
        }
        unwatch(a, &waiter);
        unwatch(b, &waiter);
        return out;
    }

    // The first channel wins when both are ready. The second is looked at before the first
    // and taken only if the first is still empty: whatever a thread sent to the first
    // channel before it sent to the second is then certain to be seen first.
    template <class A, class B>
    static bool tryBoth(Channel<A>& a, Channel<B>& b, ReceivedAny<A, B>& out) {
        const bool secondReady = ready(b);
        if (poll(a, out.first) != Poll::Empty) {
            out.from = ReceivedAny<A, B>::From::First;
            return true;
        }
        // Another receiver may have taken the second's value meanwhile: then keep waiting.
        if (secondReady && poll(b, out.second) != Poll::Empty) {
            out.from = ReceivedAny<A, B>::From::Second;
            return true;
        }
        return false;
    }

    template <class T>
    static bool ready(Channel<T>& ch) {
        MutexLock lock(ch.mu_);
        return !ch.items_.empty() || ch.closed_;
    }
};
}  // namespace detail

// Waits until either channel has a value or is closed and drained.
template <class A, class B>
ReceivedAny<A, B> receiveAny(Channel<A>& a, Channel<B>& b) {
    return detail::ReceiveAccess::receive(a, b);
}

}  // namespace pixhaul::worker
