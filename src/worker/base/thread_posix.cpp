/*
 * Backs Thread with std::thread: launch runs the entry with its work pointer on a new thread and
 * turns a failed start into false.
 */
#include <exception>
#include <system_error>

#include "worker/base/thread.h"

namespace pixhaul::worker {

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
    // Replacing a thread that is still joinable ends the program, as std::thread's own assignment
    // does.
    if (joinable()) std::terminate();
    thread_ = std::move(other.thread_);
    return *this;
}

Thread::~Thread() = default;  // std::thread ends the program if it still runs

bool Thread::launch(detail::ThreadEntry entry, void* work) {
    try {
        thread_ = std::thread([entry, work] { entry(work); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool Thread::joinable() const { return thread_.joinable(); }

void Thread::join() { thread_.join(); }

void Thread::detach() { thread_.detach(); }

}  // namespace pixhaul::worker
