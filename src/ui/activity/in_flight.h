#pragma once
// InFlightFiles: the files a run is copying right now, as the engine tells when each begins
// and ends, by its index in the plan; their names come from the plan, in the words the log
// uses for them. With several files copying at once the log shows only files that have
// ended, so this is what shows that the run is moving while large files are under way.
//
// Thread-safety: every member may be called from any thread; `mu_` is a leaf lock. The
// words below are pure functions.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/mutex.h"

namespace pixhaul::ui {

class InFlightFiles {
  public:
    // A new plan: no file is being copied yet.
    void setPlan(const std::vector<worker::PlannedCopy>& files);
    void clear();
    // File `index` of the plan began (true) or ended (false).
    void copying(std::int64_t index, bool on);
    // The names of the files being copied, in plan order.
    std::vector<std::string> names() const;

  private:
    mutable worker::Mutex mu_;
    std::vector<std::string> names_ GUARDED_BY(mu_);  // every planned file's name
    std::set<std::int64_t> copying_ GUARDED_BY(mu_);
};

// "Copying big1.tif", "Copying big1.tif and big2.tif", "Copying big1.tif, big2.tif and 6
// more"; empty when nothing is being copied.
std::string inFlightTextOf(const std::vector<std::string>& names);

// The warning beside the stop button, for `copying` files being copied right now.
std::string stopWarningOf(std::int64_t copying);

}  // namespace pixhaul::ui
