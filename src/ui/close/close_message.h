#pragma once
// The words of the close confirmation, and whether a close request must ask at all.
//
// Pure functions over the run's last reported counts; safe from any thread.

#include <QString>
#include <cstdint>

namespace pixhaul::ui {

// "No files copied yet. Stop copying and quit?" before any file is planned, otherwise
// "<copied> of <total> files done, <bytes>. Stop copying and quit?" ("2 of 8 files done, 1.5
// of 2.5 GB"; "1 file" for one; the bytes left out while no byte is planned).
QString closeMessage(std::int64_t copied, std::int64_t total, std::int64_t doneBytes = 0,
                     std::int64_t totalBytes = 0);

struct CloseChoice {
    bool ask = false;
    QString message;  // empty when there is nothing to ask
};

// With no run under way the window closes without asking; during a run it asks, with the
// message for the counts.
CloseChoice closeDecision(bool running, std::int64_t copied, std::int64_t total,
                          std::int64_t doneBytes = 0, std::int64_t totalBytes = 0);

}  // namespace pixhaul::ui
