#pragma once
// bounded: runs one call that may block for ever (a probe of a stalled filespace) and gives
// up on it after a time-out.
//
// The call runs on a detached thread of its own. It shares a one-value slot with the caller
// through a shared pointer, so an answer that comes after the caller gave up lands in a slot
// that is still alive and is dropped with it; the late thread then ends normally. A call
// that never returns keeps its thread blocked for the life of the process. Every call starts
// its own thread, so a stuck call never delays the start or the time-out of another.
//
// Thread-safety: callable from any thread. The function and everything it captures are
// moved to the call's thread: capture by value, never by reference to the caller's frame.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace pixhaul::ui {

template <typename T>
struct boundedResult {
    T value{};
    bool ok = false;  // false: no answer within the time-out, `value` is T's default
};

namespace detail {

// Where the call's thread leaves its answer; shared by the caller and that thread.
template <typename T>
struct answerSlot {
    std::mutex mu;
    std::condition_variable filled;
    std::optional<T> answer;  // guarded by mu
};

}  // namespace detail

template <typename F, typename T = std::invoke_result_t<F&>>
boundedResult<T> bounded(std::chrono::steady_clock::duration timeout, F f) {
    auto slot = std::make_shared<detail::answerSlot<T>>();
    try {
        std::thread([slot, f = std::move(f)]() mutable {
            T value = f();
            {
                std::lock_guard lock(slot->mu);
                slot->answer = std::move(value);
            }
            slot->filled.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return {};  // no thread to ask: the same as no answer
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(slot->mu);
    if (!slot->filled.wait_until(lock, deadline, [&] { return slot->answer.has_value(); })) {
        return {};
    }
    return {std::move(*slot->answer), true};
}

}  // namespace pixhaul::ui
