#include "ui/state/screen_look.h"

namespace pixhaul::ui {

bool mayStartRun(ScreenState state, const ScreenResults& results) {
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
        case S::Waiting:  // Stop stays beside the status that says the run waits
            return ScreenLook{false, RunButtonFace::Stop, true, SentenceShown::StopWarning};
        case S::Quitting:
            return ScreenLook{false, RunButtonFace::Stopping, false, SentenceShown::Kept};
        case S::Closed:
            break;
    }
    return std::nullopt;
}

}  // namespace pixhaul::ui
