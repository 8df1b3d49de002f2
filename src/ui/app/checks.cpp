// When a filespace check runs and how it ends: start-up, Refresh and year changes start one
// (one at a time, guarded by `checking`); its task waits for the year's scan and then posts
// the ending to the screen as one unit. Also the drive state itself and the header's
// indicator that shows it.
#include "ui/app/app.h"

namespace pixhaul::ui {

namespace {

// The end of a check, on the UI thread.
void endCheck(app& a, const std::string& year, std::uint64_t startEpoch,
              const CheckOutcome& outcome) {
    // Once the close flow has closed the window or is quitting, a check's end changes
    // nothing, and `checking` stays set so that no further check starts.
    if (a.close.ending()) return;
    if (!outcome.ok) {
        a.setDrive(driveNotResponding, a.mountRoot());  // scan root and cache stay
    } else if (outcome.res.connected) {
        // A Refresh since the start made this result stale: show it, don't keep it.
        a.availCache.store(year, outcome.res.avail, startEpoch);
        a.setDrive(driveConnected, outcome.res.root);
    } else {
        a.setDrive(driveNotConnected, outcome.res.root);
    }
    a.applyAvailability();
    a.checking = false;
    if (a.run.running()) return;  // the run owns the form now
    a.refreshSummary();
    a.setFormEnabled(true);
}

}  // namespace

driveState app::driveState() const { return filespace.state(); }

std::string app::mountRoot() const { return filespace.root(); }

void app::setDrive(ui::driveState state, const std::string& root) {
    filespace.set(state, root);
    header.showDrive(state, root);
}

std::function<void()> app::beginCheck() {
    if (!checksOn || run.running() || checking || close.ending()) return {};
    checking = true;
    setDrive(driveChecking, mountRoot());
    setFormEnabled(false);
    footer.setStartEnabled(false);
    return [self = shared_from_this(), y = form.selectedYear(),
            startEpoch = availCache.currentEpoch()] { self->finishCheck(y, startEpoch); };
}

void app::spawnCheck(std::function<void()> work) { services.spawn(std::move(work)); }

void app::startCheck() {
    if (std::function<void()> work = beginCheck()) spawnCheck(std::move(work));
}

void app::refresh() {
    availCache.drop();
    if (std::function<void()> work = beginCheck()) spawnCheck(std::move(work));
}

void app::yearChanged() {
    if (!checksOn) return;  // the form is still being filled with its defaults
    if (availability().found && driveState() == driveConnected) {
        applyAvailability();  // known year: no probe, the status stays
        return;
    }
    if (std::function<void()> work = beginCheck()) spawnCheck(std::move(work));
}

void app::finishCheck(const std::string& checkYear, std::uint64_t startEpoch) {
    CheckOutcome outcome = await(checkYear);  // the long wait, with no lock held
    ui.post([self = shared_from_this(), checkYear, startEpoch, outcome = std::move(outcome)] {
        endCheck(*self, checkYear, startEpoch, outcome);
    });
}

CheckOutcome app::await(const std::string& year) {
    // The scan task keeps the whole record alive through its cache, as a waiter does.
    return awaitScan(std::shared_ptr<AvailabilityCache>(shared_from_this(), &availCache), year,
                     services.probe, services.checkTimeout);
}

}  // namespace pixhaul::ui
