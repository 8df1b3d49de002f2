#pragma once
// The words of the close confirmation, and whether a close request must ask at all.
//
// Pure functions over the run's last reported counts; safe from any thread.

#include <QString>
#include <cstdint>

namespace pixhaul::ui {

// "No files copied yet. Stop copying and quit?" before any file is planned, otherwise
// "<copied> of <total> files done. Stop copying and quit?".
QString closeMessage(std::int64_t copied, std::int64_t total);

struct CloseChoice {
    bool ask = false;
    QString message;  // empty when there is nothing to ask
};

// With no run under way the window closes without asking; during a run it asks, with the
// message for the counts.
CloseChoice closeDecision(bool running, std::int64_t copied, std::int64_t total);

}  // namespace pixhaul::ui
