// When a filespace check runs and how it ends: start-up, Refresh and year changes start one
// (one at a time, guarded by `checking`); its task waits for the year's scan and then hands
// the ending to the UI thread as one unit, where it runs under stateMu.
#include <QComboBox>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPushButton>
#include <mutex>

#include "ui/app.h"
#include "ui/drive/pending_check.h"

namespace pixhaul::ui {

namespace {

// The end of a check, on the UI thread. The caller holds stateMu.
void endCheckLocked(app& a, const std::string& year, std::uint64_t startEpoch,
                    const checkOutcome& outcome) {
    // A check that outlives the window changes nothing, and `checking` stays set so that no
    // further check starts.
    if (a.closed || a.quitting) return;
    if (!outcome.ok) {
        a.setDrive(driveNotResponding, a.mountRoot());  // scan root and cache stay
    } else if (outcome.res.connected) {
        {
            std::lock_guard lock(a.availMu);
            // A Refresh since the start made this result stale: show it, don't keep it.
            if (startEpoch == a.epoch) a.cache[year] = outcome.res.avail;
        }
        a.setDrive(driveConnected, outcome.res.root);
    } else {
        a.setDrive(driveNotConnected, outcome.res.root);
    }
    a.applyAvailability();
    a.checking = false;
    if (a.running) return;  // the run owns the form now
    a.refreshSummary();
    a.setFormEnabled(true);
}

}  // namespace

std::string app::selectedYear() const {
    return year != nullptr ? year->currentText().toStdString() : std::string();
}

std::function<void()> app::startCheckLocked() {
    if (!checksOn || running || checking || closed || quitting) return {};
    checking = true;
    setDrive(driveChecking, mountRoot());
    setFormEnabled(false);
    if (runBtn != nullptr) runBtn->setEnabled(false);
    std::uint64_t startEpoch = 0;
    {
        std::lock_guard lock(availMu);
        startEpoch = epoch;
    }
    return [self = shared_from_this(), y = selectedYear(), startEpoch] {
        self->finishCheck(y, startEpoch);
    };
}

void app::spawnCheck(std::function<void()> work) { spawn(std::move(work)); }

void app::startCheck() {
    std::function<void()> work;
    {
        std::lock_guard lock(stateMu);
        work = startCheckLocked();
    }
    if (work) spawnCheck(std::move(work));
}

void app::refresh() {
    std::function<void()> work;
    {
        std::lock_guard lock(stateMu);
        {
            std::lock_guard avail(availMu);
            cache = {};
            inflight = {};
            ++epoch;
        }
        work = startCheckLocked();
    }
    if (work) spawnCheck(std::move(work));
}

void app::yearChanged() {
    if (!checksOn) return;  // the form is still being filled with its defaults
    std::function<void()> work;
    {
        std::lock_guard lock(stateMu);
        if (availability().found && driveState() == driveConnected) {
            applyAvailability();  // known year: no probe, the status stays
            return;
        }
        work = startCheckLocked();
    }
    if (work) spawnCheck(std::move(work));
}

void app::finishCheck(const std::string& checkYear, std::uint64_t startEpoch) {
    checkOutcome outcome = await(checkYear);  // the long wait, with no lock held
    QCoreApplication* ui = QCoreApplication::instance();
    if (ui == nullptr) return;  // the program is ending
    QMetaObject::invokeMethod(
        ui,
        [self = shared_from_this(), checkYear, startEpoch, outcome = std::move(outcome)] {
            std::lock_guard lock(self->stateMu);
            endCheckLocked(*self, checkYear, startEpoch, outcome);
        },
        Qt::QueuedConnection);
}

}  // namespace pixhaul::ui
