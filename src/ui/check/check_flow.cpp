// When a filespace check runs and how it ends: start-up, Refresh and year changes start one
// (one at a time, guarded by `checking`); its task waits for the year's scan and then posts
// the ending to the screen as one unit. Also the drive state itself and the header's
// indicator that shows it.
#include "ui/check/check_flow.h"

#include <utility>

#include "ui/close/close_flow.h"
#include "ui/footer/footer_view.h"
#include "ui/form/form_view.h"
#include "ui/header/header_view.h"
#include "ui/run/run_flow.h"

namespace pixhaul::ui {

void CheckFlow::wire(Parts parts) {
    parts_ = std::move(parts);
    preview_.wire({
        .form = parts_.form,
        .footer = parts_.footer,
        .mountRoot = [this] { return mountRoot(); },
        .destBase = parts_.destBase,
        .spawn = parts_.spawn,
        .ui = parts_.ui,
    });
}

// The end of a check, on the UI thread.
void CheckFlow::endCheck(const std::string& year, std::uint64_t startEpoch,
                         const CheckOutcome& outcome) {
    // Once the close flow has closed the window or is quitting, a check's end changes
    // nothing, and `checking` stays set so that no further check starts.
    if (parts_.close->ending()) return;
    if (!outcome.ok) {
        setDrive(driveNotResponding, mountRoot());  // scan root and cache stay
    } else if (outcome.res.connected) {
        // A Refresh since the start made this result stale: show it, don't keep it.
        availCache_.store(year, outcome.res.avail, startEpoch);
        setDrive(driveConnected, outcome.res.root);
    } else {
        setDrive(driveNotConnected, outcome.res.root);
    }
    applyAvailability();
    checking_ = false;
    if (parts_.run->running()) return;  // the run owns the form now
    refreshSummary();
    parts_.setFormEnabled(true);
}

void CheckFlow::setDrive(ui::driveState state, const std::string& root) {
    filespace_.set(state, root);
    parts_.header->showDrive(state, root);
}

std::function<void()> CheckFlow::beginCheck() {
    if (!checksOn_ || parts_.run->running() || checking_ || parts_.close->ending()) return {};
    checking_ = true;
    setDrive(driveChecking, mountRoot());
    parts_.setFormEnabled(false);
    parts_.footer->setStartEnabled(false);
    preview_.stop();  // the check's end counts again
    return [this, screen = parts_.hold(), y = parts_.form->selectedYear(),
            startEpoch = availCache_.currentEpoch()] { finishCheck(y, startEpoch); };
}

void CheckFlow::spawnCheck(std::function<void()> work) { (*parts_.spawn)(std::move(work)); }

void CheckFlow::startCheck() {
    if (std::function<void()> work = beginCheck()) spawnCheck(std::move(work));
}

void CheckFlow::refresh() {
    availCache_.drop();
    if (std::function<void()> work = beginCheck()) spawnCheck(std::move(work));
}

void CheckFlow::yearChanged() {
    if (!checksOn_) return;  // the form is still being filled with its defaults
    if (availability().found && driveState() == driveConnected) {
        applyAvailability();  // known year: no probe, the status stays
        return;
    }
    if (std::function<void()> work = beginCheck()) spawnCheck(std::move(work));
}

void CheckFlow::finishCheck(const std::string& checkYear, std::uint64_t startEpoch) {
    CheckOutcome outcome = await(checkYear);  // the long wait, with no lock held
    parts_.ui->post([this, screen = parts_.hold(), checkYear, startEpoch,
                     outcome = std::move(outcome)] { endCheck(checkYear, startEpoch, outcome); });
}

CheckOutcome CheckFlow::await(const std::string& year) {
    // The scan task keeps the whole screen alive through its cache, as a waiter does.
    return awaitScan(std::shared_ptr<AvailabilityCache>(parts_.hold(), &availCache_), year,
                     *parts_.probes, *parts_.checkTimeout);
}

}  // namespace pixhaul::ui
