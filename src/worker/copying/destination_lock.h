#pragma once
// One run per destination: a run holds an operating-system lock on a small file inside its
// destination base folder for as long as it lasts, so a second run into the same folder (a
// second window, a second double-click) is told so before it reads or writes anything there.
// The lock is the system's own (flock on POSIX, LockFileEx on Windows), so it ends with the
// process that held it, however that ends: a killed or crashed run leaves at most a lock file
// that the next run simply takes over. What is in the file is nothing; a file that only named
// a process would be synced with the Desktop and outlive it. Only where the drive keeps no
// locks (some network home folders answer "No locks available") is the file itself the lock:
// made only where none is, naming the machine and process that hold it, so that a run after a
// crash on the same machine takes it over; a record of another machine holds until that run
// removes it.
//
// Thread-safety: one object per run, taken and released on the run's own task.

#include <string>

#include "worker/base/error.h"

namespace pixhaul::worker {

class DestinationLock {
  public:
    // The lock file's name inside the destination base folder. The leading dot keeps it out
    // of sight; on Windows it is hidden as well.
    static constexpr const char* kFileName = ".pix-haul-lock";

    enum class Outcome {
        Held,    // this run has the folder to itself until release or destruction
        Busy,    // another run holds it; nothing was changed
        Failed,  // the lock file cannot be made or locked: see the error
    };

    DestinationLock() = default;
    ~DestinationLock() { release(); }
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    // Locks the existing folder `folder` (UTF-8) without waiting for anyone.
    Outcome take(const std::string& folder, Error& err);
    // Removes the lock file and lets the lock go; nothing when not held.
    void release();
    bool held() const;
    // Held with a lock file of the program's own, the drive keeping no locks.
    bool ownFile() const;

  private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    Outcome takeOwnFile(const std::string& path, Error& err);

    int fd_ = -1;
    std::string path_;
    bool ownFile_ = false;
#endif
};

}  // namespace pixhaul::worker
