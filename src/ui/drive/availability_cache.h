#pragma once
// AvailabilityCache: what completed scans found per year, the generation counter a Refresh
// moves on, and the scans in flight that everybody asking about the same year shares.
//
// Entries are only added or overwritten; a Refresh replaces both maps with empty ones and
// adds 1 to `epoch`, so a check that started before it can still show its result but no
// longer store it.
//
// Thread-safety: every member may be called from any thread. `availMu` is a leaf lock held
// only for look-ups, insertions and removals, never while a scan runs or while waiting.
// awaitScan blocks and belongs on a background task.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/drive/check_result.h"
#include "ui/drive/drive_types.h"
#include "ui/drive/pending_check.h"
#include "worker/base/mutex.h"

namespace pixhaul::ui {

struct AvailabilityCache {
    CachedAvail lookup(const std::string& year) const;
    std::uint64_t currentEpoch() const;
    // Stores the year's result unless a Refresh has come since `startEpoch`; true if stored.
    bool store(const std::string& year, const yearAvail& avail, std::uint64_t startEpoch);
    // Refresh: empty cache and in-flight map, next generation.
    void drop();

    mutable worker::Mutex availMu;
    std::map<std::string, yearAvail> cache GUARDED_BY(availMu);
    std::uint64_t epoch GUARDED_BY(availMu) = 0;
    std::map<std::string, std::shared_ptr<pendingCheck>> inflight GUARDED_BY(availMu);
};

// Waits until the scan of `year` has ended and returns its outcome. Joins the scan in flight
// for that year, or starts one on a task of its own with those probes and that time-out;
// the task keeps `cache` alive until it has removed its entry. Results are not kept here:
// a later call scans again.
CheckOutcome awaitScan(const std::shared_ptr<AvailabilityCache>& cache, const std::string& year,
                       const probe& probes, std::chrono::steady_clock::duration timeout);

}  // namespace pixhaul::ui
