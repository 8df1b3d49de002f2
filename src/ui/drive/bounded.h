#pragma once
// bounded: runs one call that may block for ever (a probe of a stalled filespace) and gives
// up on it after a time-out.
//
// The call runs on a detached thread of its own and hands its answer over through a
// promise. The promise's shared state lives as long as either side holds it, so an answer
// that comes after the caller gave up lands in a state that is still alive and is dropped
// with it; the late thread then ends normally. A call that never returns keeps its thread
// blocked for the life of the process. Every call starts its own thread, so a stuck call
// never delays the start or the time-out of another.
//
// Thread-safety: callable from any thread. The function and everything it captures are
// moved to the call's thread: capture by value, never by reference to the caller's frame.

#include <chrono>
#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

#include "ui/widgets/background_tasks.h"

namespace pixhaul::ui {

template <typename T>
struct BoundedResult {
    T value{};
    bool ok = false;  // false: no answer within the time-out, `value` is T's default
};

template <typename F, typename T = std::invoke_result_t<F&>>
BoundedResult<T> bounded(std::chrono::steady_clock::duration timeout, F f) {
    std::promise<T> answer;
    std::future<T> answered = answer.get_future();
    try {
        startDetached(
            [answer = std::move(answer), f = std::move(f)]() mutable { answer.set_value(f()); });
    } catch (const std::system_error&) {
        return {};  // no thread to ask: the same as no answer
    }
    // The time-out runs from the call's start on its thread.
    if (answered.wait_until(std::chrono::steady_clock::now() + timeout) !=
        std::future_status::ready)
        return {};
    return {answered.get(), true};
}

}  // namespace pixhaul::ui
