/*
 * Keeps the names of a plan's files beside the set of indexes now being copied, and words both for
 * the window. setPlan must come before copying, since an index is taken in only if the current
 * names reach it. names() hands out a copy made under the lock, which inFlightTextOf then puts
 * into a sentence without any lock.
 */
#include "ui/activity/in_flight.h"

#include <filesystem>

#include "worker/base/paths.h"
#include "worker/base/plural.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::ui {

void InFlightFiles::setPlan(const std::vector<worker::PlannedCopy>& files) {
    // Built before the lock is taken, so other threads never wait for the path work.
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const worker::PlannedCopy& f : files)
        names.push_back(worker::shownText(worker::textOf(worker::pathOf(f.Dest).filename())));
    worker::MutexLock lock(mu_);
    names_ = std::move(names);
    // Indexes left from an earlier plan would name the wrong files or reach past names_, which
    // names() reads unchecked.
    copying_.clear();
}

void InFlightFiles::clear() {
    worker::MutexLock lock(mu_);
    names_.clear();
    copying_.clear();
}

void InFlightFiles::copying(std::int64_t index, bool on) {
    worker::MutexLock lock(mu_);
    if (!on) {
        // Erasing an absent index does nothing, so an end reported after clear() is harmless.
        copying_.erase(index);
    } else if (index >= 0 && static_cast<std::size_t>(index) < names_.size()) {
        copying_.insert(index);
    }
}

std::vector<std::string> InFlightFiles::names() const {
    worker::MutexLock lock(mu_);
    std::vector<std::string> out;
    out.reserve(copying_.size());
    for (std::int64_t i : copying_) out.push_back(names_[static_cast<std::size_t>(i)]);
    return out;
}

std::string inFlightTextOf(const std::vector<std::string>& names) {
    switch (names.size()) {
        case 0:
            return {};
        case 1:
            return "Copying " + names[0];
        case 2:
            return "Copying " + names[0] + " and " + names[1];
        default:
            return "Copying " + names[0] + ", " + names[1] + " and " +
                   worker::grouped(static_cast<std::int64_t>(names.size()) - 2) + " more";
    }
}

std::string stopWarningOf(std::int64_t copying) {
    const std::string what =
        copying > 1 ? "the " + worker::grouped(copying) + " files" : std::string("the file");
    return "Stopping removes " + what +
           " being copied right now. Everything already copied stays in pix-hauled.";
}

}  // namespace pixhaul::ui
