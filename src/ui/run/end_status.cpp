/*
 * Chooses the closing sentence and colour of a run from its error, its counts and its last log
 * line. Errors are tested by kind, with the error's own text as the fallback; a run without an
 * error is then worded by how many files it copied. The destination phrase used in the success
 * sentences is built separately and passed in by the caller.
 */
#include "ui/run/end_status.h"

#include <string>

#include "worker/base/plural.h"
#include "worker/copying/run.h"

namespace pixhaul::ui {
namespace {

// With 3 copied, 2 failed, none skipped and a total of 5, this gives "Copied 3 of 5 files. 2 could
// not be copied; see the list below." in the foreground colour. Only when Failed equals Total does
// it turn to the error colour.
StatusMessage failedStatus(const worker::FailedError& f) {
    const std::string extra =
        f.Skipped > 0 ? ", " + std::to_string(f.Skipped) + " already there" : "";
    // Nothing copied and nothing there already: the run did nothing useful at all.
    const bool allFailed = f.Failed == f.Total;
    return {"Copied " + std::to_string(f.Copied) + " of " +
                worker::counted(f.Total, "file", "files") + extra + ". " +
                std::to_string(f.Failed) + " could not be copied; see the list below.",
            allFailed ? "error" : "foreground"};
}

}  // namespace

StatusMessage endStatus(std::int64_t copied, const worker::Error& err, std::int64_t lastTotal,
                        bool progressSeen, const std::string& lastLine, const std::string& dest) {
    if (err) {
        // The pointer is null for other kinds of error, which fall through to the tests below.
        if (const worker::FailedError* f = err.asFailed()) return failedStatus(*f);
        if (err.is(worker::ErrStoppedResponding))
            return {worker::stoppedRespondingText(copied), "error"};
        if (err.is(worker::ErrDestinationUnusable)) return {lastLine, "error"};
        if (err.is(worker::ErrDestinationBusy))
            return {worker::destinationBusyText(worker::kDestFolderName), "error"};
        if (err.is(worker::ErrNotConnected))
            return {"Failed: LucidLink is not connected. Reconnect, then press Refresh.", "error"};
        // A stop is not coloured as an error. Without a progress report there are no counts to
        // tell, so a fixed sentence replaces the last log line.
        if (err.is(worker::ErrCancelled))
            return {progressSeen ? lastLine : "Stopped before copying started.", "foreground"};
        return {"Failed: " + err.text(), "error"};
    }
    // This must come before the tests of copied: with no report, lastTotal cannot back a claim
    // about files already there.
    if (!progressSeen) return {lastLine, "foreground"};
    if (copied == 0 && lastTotal == 1)
        return {"Nothing new to copy. The 1 file is already in " + dest + ".", "foreground"};
    if (copied == 0)
        return {"Nothing new to copy. All " + std::to_string(lastTotal) + " files are already in " +
                    dest + ".",
                "foreground"};
    if (copied == 1) return {"Copied 1 file to " + dest + ".", "foreground"};
    return {"Copied " + std::to_string(copied) + " files to " + dest + ".", "foreground"};
}

std::string destPhraseOf(const worker::DestinationPlace& place) {
    return place.folder + (place.onDesktop ? " on your Desktop" : " in your home folder");
}

}  // namespace pixhaul::ui
