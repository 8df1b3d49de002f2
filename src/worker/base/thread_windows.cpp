/*
 * Runs an entry function on a Windows thread and owns the thread's handle, where null means there
 * is nothing to join; a move, join or detach leaves null behind, so a handle is closed once.
 */
#include <process.h>

#include <cstdint>
#include <exception>
#include <utility>

#include "worker/base/thread.h"
#include "worker/base/windows_api.h"

namespace pixhaul::worker {

namespace {

struct Launch {
    detail::ThreadEntry entry;
    void* work;
};

unsigned __stdcall runLaunch(void* arg) {
    const Launch launch = *static_cast<Launch*>(arg);
    delete static_cast<Launch*>(arg);
    launch.entry(launch.work);
    return 0;
}

}  // namespace

Thread::Thread(Thread&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (joinable()) std::terminate();
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
}

Thread::~Thread() {
    if (joinable()) std::terminate();  // as std::thread does
}

bool Thread::launch(detail::ThreadEntry entry, void* work) {
    // On the heap because the new thread may read it after this call has returned. runLaunch frees
    // it, or this function when no thread started.
    auto* launch = new Launch{entry, work};
    // _beginthreadex, not CreateThread: the C runtime sets itself up for the thread.
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, &runLaunch, launch, 0, nullptr);
    if (handle == 0) {
        delete launch;
        return false;
    }
    handle_ = reinterpret_cast<void*>(handle);
    return true;
}

bool Thread::joinable() const { return handle_ != nullptr; }

void Thread::join() {
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(std::exchange(handle_, nullptr));
}

// Closing the handle does not stop the thread, which runs on until its entry returns.
void Thread::detach() { CloseHandle(std::exchange(handle_, nullptr)); }

}  // namespace pixhaul::worker
