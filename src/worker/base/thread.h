#pragma once
// Thread: a thread of the program that is either joined or let go, and runDetached for one
// that nobody joins.
//
// On Windows it is a native thread, not a std::thread: under mingw-w64, std::thread runs on
// a pthread emulation that now and then loses a new thread when threads are detached as
// they start or end (the new thread never runs, and whatever waits for it waits until its
// time-out: a filespace check "not responding", reads of a copy that never come). Native
// threads let go by closing their handle have no such race. Elsewhere it is a std::thread.
//
// The work is moved to the new thread and destroyed there when it returns. Work that
// throws ends the program, as it would on a std::thread.
//
// Thread-safety: one Thread object is used by one thread at a time; runDetached from any
// thread.

#include <memory>
#include <utility>

#ifndef _WIN32
#include <thread>
#endif

namespace pixhaul::worker {

namespace detail {
using ThreadEntry = void (*)(void* work) noexcept;

template <typename F>
void runOwned(void* work) noexcept {
    const std::unique_ptr<F> owned(static_cast<F*>(work));
    (*owned)();
}
}  // namespace detail

class Thread {
  public:
    Thread() = default;
    Thread(Thread&& other) noexcept;
    // Like std::thread, a Thread that still runs must be joined or let go first.
    Thread& operator=(Thread&& other) noexcept;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `work` on a new thread. False when no thread can be started: nothing runs and
    // `work` is destroyed here.
    template <typename F>
    bool start(F work) {
        auto owned = std::make_unique<F>(std::move(work));
        if (!launch(&detail::runOwned<F>, owned.get())) return false;
        owned.release();  // the new thread owns it now
        return true;
    }

    // True from a successful start until join or detach.
    bool joinable() const;
    // Waits for the thread to end.
    void join();
    // Lets the thread go: it ends on its own, or with the process.
    void detach();

  private:
    bool launch(detail::ThreadEntry entry, void* work);

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    std::thread thread_;
#endif
};

// Starts `work` on a thread that nobody joins; false when no thread can be started.
template <typename F>
bool runDetached(F work) {
    Thread thread;
    if (!thread.start(std::move(work))) return false;
    thread.detach();
    return true;
}

}  // namespace pixhaul::worker
