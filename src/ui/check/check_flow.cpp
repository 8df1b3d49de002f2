// When a filespace check runs and how it ends: start-up, Refresh and year changes start one
// (one at a time: the window's state says when one may begin); its task waits for the
// year's scan and then posts the ending to the screen as one unit. Also the drive state
// itself and the header's indicator that shows it.
#include "ui/check/check_flow.h"

#include <utility>

#include "ui/form/form_view.h"
#include "ui/header/header_view.h"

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
    // Once the window is closed or quitting, a check's end changes nothing: the drive state
    // stays "checking" and no further check starts.
    if (!parts_.state->allows(ScreenEvent::CheckEnded)) return;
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
    parts_.state->take(ScreenEvent::CheckEnded);  // the sentence, the button and the form follow
}

void CheckFlow::setDrive(ui::driveState state, const std::string& root) {
    filespace_.set(state, root);
    parts_.header->showDrive(state, root);
}

std::function<void()> CheckFlow::beginCheck() {
    if (!parts_.state->allows(ScreenEvent::CheckBegan)) return {};
    setDrive(driveChecking, mountRoot());
    parts_.state->take(ScreenEvent::CheckBegan);  // the form and the start button go off
    preview_.stop();                              // the check's end counts again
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
    if (!checksOn()) return;  // the form is still being filled with its defaults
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
