#pragma once
// Mutex and MutexLock, and the attributes of Clang's thread-safety analysis that say which
// lock guards which data. Built with Clang and -Wthread-safety, every use of a member marked
// GUARDED_BY(mu) without mu held, and every call of a function marked REQUIRES(mu) without
// it, fails to compile; other compilers see no attributes and the same code.
//
//   GUARDED_BY(mu)       on a member: read or written only with mu held
//   PT_GUARDED_BY(mu)    on a pointer: what it points to, only with mu held
//   REQUIRES(mu)         on a function: called with mu held
//   EXCLUDES(mu)         on a function: called without mu (it takes mu itself)
//   ACQUIRED_BEFORE(mu)  on a mutex: taken before mu whenever both are held
//
// A condition variable waits through the MutexLock that holds its mutex. A wait with a
// condition is written as the loop the standard defines it to be, so that the condition is
// read where the analysis sees the lock held:
//   MutexLock lock(mu_);
//   while (!ready_) lock.wait(cv_);
//
// Thread-safety: a Mutex is used from any thread; a MutexLock by the thread that made it.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define PIXHAUL_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define PIXHAUL_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) PIXHAUL_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY PIXHAUL_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) PIXHAUL_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) PIXHAUL_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) PIXHAUL_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) PIXHAUL_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
#define REQUIRES(...) PIXHAUL_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) PIXHAUL_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PIXHAUL_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) PIXHAUL_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) PIXHAUL_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) PIXHAUL_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS PIXHAUL_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace pixhaul::worker {

// A std::mutex the analysis knows as a lock.
class CAPABILITY("mutex") Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { mu_.lock(); }
    void unlock() RELEASE() { mu_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mu_.try_lock(); }

  private:
    friend class MutexLock;
    std::mutex mu_;
};

// Holds a Mutex for its scope, as std::unique_lock does: it may be let go and taken again
// within the scope, and condition variables wait through it.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mu) ACQUIRE(mu) : lock_(mu.mu_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void unlock() RELEASE() { lock_.unlock(); }
    void lock() ACQUIRE() { lock_.lock(); }

    // std::condition_variable's waits: the mutex is let go while waiting and held again on
    // return, whether woken, timed out or woken spuriously.
    void wait(std::condition_variable& cv) { cv.wait(lock_); }
    template <class Clock, class Duration>
    std::cv_status waitUntil(std::condition_variable& cv,
                             const std::chrono::time_point<Clock, Duration>& at) {
        return cv.wait_until(lock_, at);
    }
    template <class Rep, class Period>
    std::cv_status waitFor(std::condition_variable& cv,
                           const std::chrono::duration<Rep, Period>& d) {
        return cv.wait_for(lock_, d);
    }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace pixhaul::worker
