#pragma once
// The record of a year's scan in flight.
//
// pendingCheck is shared (by shared pointer) between the application record's `inflight` map,
// the scan task and every task waiting for that year: the scan task writes `res` and `ok` and
// then raises `done`; waiters read them only after `done` is raised, which orders the writes
// before the reads.

#include <condition_variable>
#include <mutex>

#include "ui/drive/check_result.h"

namespace pixhaul::ui {

// A signal raised once; raising wakes every waiter, present and future.
class doneSignal {
  public:
    void raise();
    void wait();
    bool raised();

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool raised_ = false;  // guarded by mu_
};

// One scan in flight, shared by everybody waiting for the same year.
struct pendingCheck {
    doneSignal done;
    checkResult res;  // written by the scan task before done is raised
    bool ok = false;  // likewise
};

}  // namespace pixhaul::ui
