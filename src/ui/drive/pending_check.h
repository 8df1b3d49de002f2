#pragma once
// The record of a year's scan in flight.
//
// pendingCheck is shared (by shared pointer) between the availability cache's `inflight`
// map, the scan task and every task waiting for that year. The scan task writes `res` and
// `ok`, then fulfils `raise` once; `done` becomes ready for every waiter, present and future,
// and the promise orders those writes before their reads.

#include <future>

#include "ui/drive/check_result.h"

namespace pixhaul::ui {

struct pendingCheck {
    std::promise<void> raise;  // fulfilled once, by the scan task, after res and ok
    std::shared_future<void> done = raise.get_future().share();
    checkResult res;  // written by the scan task before done is raised
    bool ok = false;  // likewise
};

}  // namespace pixhaul::ui
