#pragma once
// The check flow: the filespace checks (start-up, Refresh, a new year), the drive state the
// header shows, what the per-year availability cache says about the selected year (the
// brands the picker greys out, whether "Fans" is offered) and the summary sentence beside
// the start button, which depends on both the form and the drive state.
//
// The flow owns the drive state, the availability cache and the last summary's answer
// (whether the form names a whole job); a check's start and end are events it takes on the
// window's state (ui/state), which says whether one may start. It also owns the preview
// flow (what a press would copy, under the sentence), which follows every redraw of the
// sentence. `app` wires it as the record is made, before the bands are built (the form's
// defaults already ask for the summary); the services and the screen's context it uses are
// the record's own, read where they are as each check starts.
//
// Threads (the rule is in ui/widgets/ui_thread.h): UI thread, except `await`, which blocks
// and runs on a check's task only. A check's task holds the screen alive through
// `Parts::hold` and posts the check's end through the screen's UiContext as one unit;
// the cache guards itself.

#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/drive/availability_cache.h"
#include "ui/drive/check_result.h"
#include "ui/drive/drive_status.h"
#include "ui/drive/drive_types.h"
#include "ui/preview/preview_flow.h"
#include "ui/state/screen_look.h"
#include "ui/state/screen_state.h"
#include "ui/summary/summary_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

struct FooterView;
struct FormView;
struct HeaderView;

class CheckFlow {
  public:
    // What the flow works on, all owned by the screen.
    struct Parts {
        FormView* form = nullptr;      // the year, brands and product types; the sentence's input
        HeaderView* header = nullptr;  // the drive status and Refresh
        FooterView* footer = nullptr;  // the sentence and the start button
        // The services' probes and time-out, read as each check starts.
        const probe* probes = nullptr;
        const std::chrono::milliseconds* checkTimeout = nullptr;
        const std::function<void(std::function<void()>)>* spawn = nullptr;  // a check's task
        const UiContext* ui = nullptr;  // the screen's, where that task posts; set with the root
        // A strong reference to the screen, which a check's task and a scan hold while they
        // run. Any thread.
        std::function<std::shared_ptr<const void>()> hold;
        const std::string* destBase = nullptr;  // where a previewed job would copy to
        WindowState* state = nullptr;           // the window's state: checks begin and end there
    };

    void wire(Parts parts);

    // Lets checks start once the form holds its starting values; until then none may.
    void allowChecks() { parts_.state->take(ScreenEvent::ChecksAllowed); }
    // Start-up's check; Refresh (drops the cache first); a new year without a usable entry.
    void startCheck();
    void refresh();
    void yearChanged();
    // A run has ended: the preview rests until the job changes.
    void runEnded() { preview_.restAfterRun(); }
    // Blocks until the year's scan, shared with every other waiter for it, has ended.
    // Background tasks only.
    CheckOutcome await(const std::string& year);

    // Drive state and scan root, and the header's status indicator that shows them.
    void setDrive(ui::driveState state, const std::string& root);
    ui::driveState driveState() const { return filespace_.state(); }
    std::string mountRoot() const { return filespace_.root(); }

    // The cache's entry for the selected year; pushing it into the brands and product types.
    CachedAvail availability();
    void applyAvailability();
    void refreshProductTypes();

    // The summary sentence. summaryParts reads the form; setSummary shows parts, even ones
    // muted and odd ones in the foreground colour, without the preview line; refreshSummary
    // redraws the sentence from the form, keeps whether it names a whole job, shows the
    // destination line, enables the start button exactly when a run could start and lets
    // the preview follow; updateSummary does that where the state shows the job's sentence.
    SummaryResult summaryParts() const;
    void setSummary(const QStringList& parts);
    void refreshSummary();
    void updateSummary();
    // What the window's look depends on besides its state: the drive state and whether the
    // last sentence named a whole job.
    ScreenResults results() const { return {driveState(), jobComplete_}; }

    bool checksOn() const { return parts_.state->now() != ScreenState::Opening; }
    // A check's answer is awaited: the drive state reads "checking" (from the window's
    // opening, and from each check's start until its end is taken in).
    bool checking() const { return driveState() == driveChecking; }
    // The per-year cache, which guards itself; tests look inside.
    AvailabilityCache& cache() { return availCache_; }
    // What a press would copy, under the sentence.
    PreviewFlow& preview() { return preview_; }

  private:
    // Marks the check started and returns its task, or nothing when none may start now.
    std::function<void()> beginCheck();
    void spawnCheck(std::function<void()> work);
    // On the check's task: waits for the year's scan, then posts the check's end.
    void finishCheck(const std::string& checkYear, std::uint64_t startEpoch);
    void endCheck(const std::string& year, std::uint64_t startEpoch, const CheckOutcome& outcome);

    Parts parts_;
    DriveStatus filespace_;     // UI thread
    bool jobComplete_ = false;  // the last sentence named a whole job; UI thread
    AvailabilityCache availCache_;
    PreviewFlow preview_;
};

}  // namespace pixhaul::ui
