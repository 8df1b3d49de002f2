#pragma once
// What the form and the footer show in each of the window's states, and whether a run may
// start: pure functions of the state and the last results (the drive state, whether the
// form's job is complete). The app record applies a change of look; the summary code and
// the run flow ask whether a press may start a run.
//
// Thread-safety: plain values and pure functions; any thread.

#include <optional>

#include "ui/drive/drive_types.h"
#include "ui/state/screen_state.h"

namespace pixhaul::ui {

// The results the look depends on besides the state.
struct ScreenResults {
    driveState drive = driveChecking;  // the last check's answer, or "checking"
    bool jobComplete = false;          // the last summary sentence named a whole job
};

// The start/stop button's three faces.
enum class RunButtonFace {
    Start,     // "Start copying"
    Stop,      // "Stop copying"
    Stopping,  // "Stopping…", during stop-and-quit
};

// The pause button beside it: shown only while a run can be paused or resumed.
enum class PauseButtonFace {
    Hidden,
    Pause,   // "Pause"
    Resume,  // "Resume", while the user holds the run
};

// What the footer's sentence says.
enum class SentenceShown {
    Job,          // the summary of the form's job, the destination line under it
    StopWarning,  // what a stop removes, without the destination line
    Kept,         // whatever it said when the state began
};

struct ScreenLook {
    bool formEnabled = true;  // the form's inputs and the header's Refresh
    RunButtonFace button = RunButtonFace::Start;
    bool buttonEnabled = false;
    SentenceShown sentence = SentenceShown::Job;
    PauseButtonFace pause = PauseButtonFace::Hidden;
    bool operator==(const ScreenLook&) const = default;
};

// The look of `state`; nothing once the window is closed (nothing is shown any more).
std::optional<ScreenLook> screenLookOf(ScreenState state, const ScreenResults& results);

// Whether a run may start now: no check or run under way, the window not going and the
// filespace connected. A retry of the last run's failed files needs no more, and its button is
// enabled exactly then.
bool mayStartRun(ScreenState state, const ScreenResults& results);
// Whether a press of the start button may start the form's job: a run may start and the
// job is complete. The button is enabled exactly then.
bool mayStartJob(ScreenState state, const ScreenResults& results);

}  // namespace pixhaul::ui
