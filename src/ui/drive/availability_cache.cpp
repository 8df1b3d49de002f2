#include "ui/drive/availability_cache.h"

#include <system_error>
#include <utility>

#include "ui/drive/scan.h"
#include "ui/widgets/background_tasks.h"

namespace pixhaul::ui {

namespace {

// Drops the year's entry only when it is still this scan's: a Refresh may have replaced the
// map, or a later scan may own the entry by now.
void forget(AvailabilityCache& c, const std::string& year,
            const std::shared_ptr<pendingCheck>& pending) {
    worker::MutexLock lock(c.availMu);
    const auto it = c.inflight.find(year);
    if (it != c.inflight.end() && it->second == pending) c.inflight.erase(it);
}

void finish(AvailabilityCache& c, const std::string& year,
            const std::shared_ptr<pendingCheck>& pending, CheckOutcome outcome) {
    pending->res = std::move(outcome.res);
    pending->ok = outcome.ok;
    forget(c, year, pending);
    pending->raise.set_value();  // after the result is stored: waiters wake to all of it
}

}  // namespace

CachedAvail AvailabilityCache::lookup(const std::string& year) const {
    worker::MutexLock lock(availMu);
    const auto it = cache.find(year);
    if (it == cache.end()) return {};
    return {it->second, true};
}

std::uint64_t AvailabilityCache::currentEpoch() const {
    worker::MutexLock lock(availMu);
    return epoch;
}

bool AvailabilityCache::store(const std::string& year, const yearAvail& avail,
                              std::uint64_t startEpoch) {
    worker::MutexLock lock(availMu);
    if (startEpoch != epoch) return false;
    cache[year] = avail;
    return true;
}

void AvailabilityCache::drop() {
    worker::MutexLock lock(availMu);
    cache = {};
    inflight = {};
    ++epoch;
}

CheckOutcome awaitScan(const std::shared_ptr<AvailabilityCache>& cache, const std::string& year,
                       const probe& probes, std::chrono::steady_clock::duration timeout) {
    std::shared_ptr<pendingCheck> pending;
    bool started = true;
    {
        worker::MutexLock lock(cache->availMu);
        if (const auto it = cache->inflight.find(year); it != cache->inflight.end()) {
            pending = it->second;
        } else {
            pending = std::make_shared<pendingCheck>();
            cache->inflight[year] = pending;
            try {
                startDetached([cache, year, pending, probes, timeout] {
                    finish(*cache, year, pending, scan(probes, year, timeout));
                });
            } catch (const std::system_error&) {
                started = false;
            }
        }
    }
    // Without a scan task nobody would ever answer: the check counts as not completed.
    if (!started) finish(*cache, year, pending, {});
    const std::shared_future<void> done = pending->done;
    done.wait();
    return {pending->res, pending->ok};
}

}  // namespace pixhaul::ui
