/*
 * Derives the whole look of the form and footer from the state and the last results, holding
 * nothing between calls. mayStartJob builds on mayStartRun, and screenLookOf enables the Start
 * face through mayStartJob, so the button and the press test cannot disagree. The results count
 * only in Opening and Idle; the other looks follow from the state alone.
 */
#include "ui/state/screen_look.h"

namespace pixhaul::ui {

bool mayStartRun(ScreenState state, const ScreenResults& results) {
    // Opening counts as idle here because the transition table also lets a run begin from it.
    const bool idle = state == ScreenState::Opening || state == ScreenState::Idle;
    return idle && results.drive == driveConnected;
}

bool mayStartJob(ScreenState state, const ScreenResults& results) {
    return mayStartRun(state, results) && results.jobComplete;
}

std::optional<ScreenLook> screenLookOf(ScreenState state, const ScreenResults& results) {
    using S = ScreenState;
    switch (state) {
        case S::Opening:
        case S::Idle:
            return ScreenLook{true, RunButtonFace::Start, mayStartJob(state, results),
                              SentenceShown::Job};
        case S::Checking:
            return ScreenLook{false, RunButtonFace::Start, false, SentenceShown::Kept};
        case S::Running:
            return ScreenLook{false, RunButtonFace::Stop, true, SentenceShown::StopWarning,
                              PauseButtonFace::Pause};
        case S::Waiting:  // Stop alone beside the status that says the run waits by itself
            return ScreenLook{false, RunButtonFace::Stop, true, SentenceShown::StopWarning};
        case S::Paused:
            // A stop while paused removes the unfinished files as any stop does: the warning
            // stays.
            return ScreenLook{false, RunButtonFace::Stop, true, SentenceShown::StopWarning,
                              PauseButtonFace::Resume};
        case S::Quitting:
            return ScreenLook{false, RunButtonFace::Stopping, false, SentenceShown::Kept};
        case S::Closed:
            // Closed falls out to nullopt, so callers must test the result before applying it.
            break;
    }
    return std::nullopt;
}

}  // namespace pixhaul::ui
