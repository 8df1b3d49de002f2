#pragma once
// The progress and log refreshes of a run on their way to the UI thread. The monitor task
// records the newest progress report and asks for a refresh; however many reports and lines
// arrive before the UI thread gets to it, one queued refresh shows the newest report and
// every line appended so far. A long run of small files thus costs the UI thread one
// refresh per turn of its event loop instead of one per file, and the panel ends exactly
// where it would have without batching.
//
// Thread-safety: setProgress, claimRefresh and beginRefresh from any thread (`mu` is a leaf
// lock around the newest report); sinceLastRefresh and markRefresh on the UI thread only.

#include <QElapsedTimer>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "worker/base/catalog.h"
#include "worker/base/mutex.h"

namespace pixhaul::ui {

class PanelFeed {
  public:
    // Milliseconds since the last refresh began (UI thread); large before the first.
    qint64 sinceLastRefresh() const {
        return sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : 1 << 30;
    }
    void markRefresh() { sinceRefresh_.start(); }

    // Keeps planning's newest counts: SKU folders planned of those found so far.
    void setPlanning(std::int64_t planned, std::int64_t found) {
        worker::MutexLock lock(mu);
        planning_ = std::pair{planned, found};
    }
    // Planning's counts not yet shown, if any.
    std::optional<std::pair<std::int64_t, std::int64_t>> takePlanning() {
        worker::MutexLock lock(mu);
        return std::exchange(planning_, std::nullopt);
    }
    // Keeps the report as the newest one to show.
    void setProgress(const worker::Progress& report) {
        worker::MutexLock lock(mu);
        progress_ = report;
    }
    // True when the caller must queue a refresh: none is queued yet.
    bool claimRefresh() { return !queued_.exchange(true); }
    // Called by the refresh itself, first: later requests queue a new one. Returns the
    // newest report not yet shown.
    std::optional<worker::Progress> beginRefresh() {
        queued_ = false;
        worker::MutexLock lock(mu);
        return std::exchange(progress_, std::nullopt);
    }

  private:
    QElapsedTimer sinceRefresh_;  // UI thread only
    worker::Mutex mu;
    std::optional<worker::Progress> progress_ GUARDED_BY(mu);
    std::optional<std::pair<std::int64_t, std::int64_t>> planning_ GUARDED_BY(mu);
    std::atomic<bool> queued_{false};
};

}  // namespace pixhaul::ui
