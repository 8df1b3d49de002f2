// app::await: one scan per year at a time, shared by everybody who asks for that year while
// it runs. Results are not kept here; the availability cache keeps completed ones.
#include <memory>
#include <system_error>
#include <thread>

#include "ui/app.h"
#include "ui/drive/pending_check.h"
#include "ui/drive/scan.h"

namespace pixhaul::ui {

namespace {

// Drops the year's entry only when it is still this scan's: a Refresh may have replaced the
// map, or a later scan may own the entry by now.
void forget(app& a, const std::string& year, const std::shared_ptr<pendingCheck>& pending) {
    std::lock_guard lock(a.availMu);
    const auto it = a.inflight.find(year);
    if (it != a.inflight.end() && it->second == pending) a.inflight.erase(it);
}

void finish(app& a, const std::string& year, const std::shared_ptr<pendingCheck>& pending,
            checkOutcome outcome) {
    pending->res = std::move(outcome.res);
    pending->ok = outcome.ok;
    forget(a, year, pending);
    pending->done.raise();  // after the result is stored: waiters wake to a complete result
}

}  // namespace

checkOutcome app::await(const std::string& year) {
    std::shared_ptr<pendingCheck> pending;
    bool started = true;
    {
        std::lock_guard lock(availMu);
        if (const auto it = inflight.find(year); it != inflight.end()) {
            pending = it->second;
        } else {
            pending = std::make_shared<pendingCheck>();
            inflight[year] = pending;
            try {
                std::thread([self = shared_from_this(), year, pending, p = probe,
                             timeout = checkTimeout] {
                    finish(*self, year, pending, scan(p, year, timeout));
                }).detach();
            } catch (const std::system_error&) {
                started = false;
            }
        }
    }
    // Without a scan task nobody would ever answer: the check counts as not completed.
    if (!started) finish(*this, year, pending, {});
    pending->done.wait();
    return {pending->res, pending->ok};
}

}  // namespace pixhaul::ui
