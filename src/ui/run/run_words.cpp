/*
 * Words a run's counts and its end as the sentences the window shows, most of them paired with a
 * color name. A finished run goes through endStatus, which picks the sentence by the kind of end
 * and then adds the folders planning could not read. The stopped, stopped-responding and waiting
 * sentences share one phrase for how far copying got, so they read alike. Everything is computed
 * from the arguments and no state is kept between calls.
 */
#include "ui/run/run_words.h"

#include <cstdint>
#include <string>
#include <vector>

#include "worker/base/bytes.h"
#include "worker/base/error.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

using worker::counted;
using worker::grouped;
using worker::Progress;
using worker::RunEnd;
using worker::RunResult;

// "2 already there, 3 failed": the counts beside the copied ones that are not 0.
std::string othersOf(std::int64_t alreadyThere, std::int64_t failed) {
    // Collected first so that the comma falls only between two parts: 0 and 3 give "3 failed". Two
    // zeros give an empty string, which callers test before adding their own separator.
    std::vector<std::string> parts;
    if (alreadyThere > 0) parts.push_back(grouped(alreadyThere) + " already there");
    if (failed > 0) parts.push_back(grouped(failed) + " failed");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// "after 5 of 11 files were copied; 3 failed", or "before any file was copied".
std::string copiedOfTotal(const Progress& c) {
    // The noun follows the total and the verb follows the copied count: 1 of 11 reads "after 1 of
    // 11 files was copied".
    std::string text = c.Copied == 0 ? "before any file was copied"
                                     : "after " + grouped(c.Copied) + " of " +
                                           counted(c.TotalFiles, "file", "files") +
                                           (c.Copied == 1 ? " was" : " were") + " copied";
    if (const std::string others = othersOf(c.AlreadyThere, c.Failed); !others.empty())
        text += "; " + others;
    return text;
}

// What a stop took back: nothing is left half-written.
std::string removedOf(std::int64_t removed) {
    // Each sentence brings its leading space, so callers append it straight after their full stop,
    // and 0 adds nothing.
    if (removed == 0) return "";
    if (removed == 1) return " The unfinished file was removed.";
    return " The " + grouped(removed) + " unfinished files were removed.";
}

StatusMessage completeStatus(const Progress& c, const std::string& dest) {
    // Failures come first because the branches below take no copies to mean that the files are
    // already there. With 3 of 3 failed they would claim that all 3 are in the destination.
    if (c.Failed > 0) {
        const std::string there =
            c.AlreadyThere > 0 ? ", " + grouped(c.AlreadyThere) + " already there" : "";
        // Nothing copied and nothing there already: the run did nothing useful at all.
        const bool allFailed = c.Copied == 0 && c.AlreadyThere == 0;
        // With 0 copied, 2 already there and 1 failed the color stays "foreground", since the
        // destination does hold files of this job; 3 failed of 3 turns it to "error".
        return {"Copied " + grouped(c.Copied) + " of " + counted(c.TotalFiles, "file", "files") +
                    there + ". " + grouped(c.Failed) + " could not be copied; see the list below.",
                allFailed ? "error" : "foreground"};
    }
    // A single file needs its own wording, as the plural sentence below would read "All 1 files
    // are".
    if (c.Copied == 0 && c.TotalFiles == 1)
        return {"Nothing new to copy. The 1 file is already in " + dest + ".", "foreground"};
    if (c.Copied == 0)
        return {"Nothing new to copy. All " + grouped(c.TotalFiles) + " files are already in " +
                    dest + ".",
                "foreground"};
    std::string text = "Copied " + counted(c.Copied, "file", "files") + " to " + dest;
    if (c.AlreadyThere > 0) text += "; " + grouped(c.AlreadyThere) + " already there";
    return {text + ".", "foreground"};
}

StatusMessage nothingToCopyStatus(const RunResult& r, const RunPlace& where) {
    // The prefix is named as the cause only when one was given and no folder matched it. If
    // folders matched but held no fitting files, the sentence counts those folders instead.
    if (r.skuFolders == 0 && !where.skuFamily.empty())
        return {"No SKU folders start with \"" + where.skuFamily + "\".", "foreground"};
    return {"Nothing to copy. No files matched in " +
                counted(r.skuFolders, "SKU folder", "SKU folders") + ".",
            "foreground"};
}

StatusMessage stoppedStatus(const Progress& c) {
    // With no total there is no "x of y" to tell, so the shared phrase is skipped.
    if (c.TotalFiles == 0) return {"Stopped before copying started.", "foreground"};
    return {"Stopped " + copiedOfTotal(c) + "." + removedOf(c.Removed), "foreground"};
}

StatusMessage stoppedRespondingStatus(const Progress& c) {
    const std::string again = " Run again when it is back.";
    if (c.TotalFiles == 0)
        return {"LucidLink stopped responding while looking for files." + again, "error"};
    return {"LucidLink stopped responding " + copiedOfTotal(c) + "." + removedOf(c.Removed) + again,
            "error"};
}

std::string destinationWhy(const RunResult& r) {
    // Only a fault with its own wording returns inside the switch; the rest leave it for the
    // general "cannot be written" sentence, which still carries the cause.
    switch (r.destinationFault) {
        case worker::DestinationFault::FileInItsPlace:
            return "a file of that name is in its place";
        case worker::DestinationFault::CannotCreate:
            return "it cannot be created (" + worker::causeInSentence(r.destinationCause) + ")";
        case worker::DestinationFault::CannotWrite:
        case worker::DestinationFault::None:
            break;
    }
    return "it cannot be written (" + worker::causeInSentence(r.destinationCause) + ")";
}

// The folders planning left out because LucidLink did not answer for them, named (the first
// few), and that a run again copies their files.
std::string notReadOf(const std::vector<std::string>& folders) {
    if (folders.empty()) return "";
    constexpr std::size_t kNamed = 5;
    if (folders.size() == 1)
        return " LucidLink did not answer for the folder " + folders[0] +
               "; run again to copy its files.";
    std::string named;
    for (std::size_t i = 0; i < folders.size() && i < kNamed; ++i)
        named += (i == 0 ? "" : ", ") + folders[i];
    const auto count = static_cast<std::int64_t>(folders.size());
    // The sentence gives the full count and the tail only the unnamed rest: 7 folders name five
    // "and 2 more", while exactly 5 are all named with no tail.
    if (folders.size() > kNamed)
        named += " and " + grouped(count - static_cast<std::int64_t>(kNamed)) + " more";
    return " LucidLink did not answer for " + counted(count, "folder", "folders") + " (" + named +
           "); run again to copy their files.";
}

StatusMessage endOf(const RunResult& r, const RunPlace& where) {
    const std::string dest = destPhraseOf(where.place);
    // An end without a sentence of its own leaves the switch and shows the error's text.
    switch (r.end) {
        case RunEnd::Complete:
            return completeStatus(r.counts, dest);
        case RunEnd::NothingToCopy:
            return nothingToCopyStatus(r, where);
        case RunEnd::Stopped:
            return stoppedStatus(r.counts);
        case RunEnd::StoppedResponding:
            return stoppedRespondingStatus(r.counts);
        case RunEnd::NotConnected:
            return {"Failed: LucidLink is not connected. Reconnect, then press Refresh.", "error"};
        case RunEnd::DestinationUnusable:
            return {"Cannot copy into " + dest + ": " + destinationWhy(r) + ".", "error"};
        case RunEnd::DestinationBusy:
            return {"Another pix-haul is copying into " + where.place.folder +
                        ". Wait until it has finished, or stop it there.",
                    "error"};
        case RunEnd::NotEnoughRoom:
            return {std::string("Not enough space on ") +
                        (where.place.onDesktop ? "the Desktop's drive: "
                                               : "the home folder's drive: ") +
                        worker::FormatBytes(r.bytesToCopy) + " to copy, " +
                        worker::FormatBytes(r.bytesFree) + " free.",
                    "error"};
        case RunEnd::PlanningFailed:
            break;
    }
    return {"Failed: " + r.error.text(), "error"};
}

}  // namespace

StatusMessage endStatus(const RunResult& r, const RunPlace& where) {
    // Added whatever the end was, so even a complete run tells that some folders were left out.
    // The color stays that of the end itself.
    StatusMessage m = endOf(r, where);
    m.text += notReadOf(r.foldersNotRead);
    return m;
}

StatusMessage waitingStatus(const Progress& atLoss) {
    // Not colored as an error, because the run is still under way and goes on once the filespace
    // is back.
    return {"LucidLink disconnected " + copiedOfTotal(atLoss) + ". Waiting for it to come back…",
            "foreground"};
}

std::string retryWords(std::int64_t left, std::int64_t failed) {
    // Equal counts mean that every file left is a failed one. With 8 left and 3 failed, some were
    // never tried, so the button speaks of the 8 remaining files.
    if (failed == left)
        return "Try the " + counted(failed, "failed file", "failed files") + " again";
    return "Copy the " + counted(left, "remaining file", "remaining files");
}

StatusMessage noHomeFolderStatus() { return {"Failed: no home folder to save into", "error"}; }

std::string progressSoFar(const worker::Progress& p) {
    if (p.TotalFiles == 0) return "No files copied yet";
    std::string text =
        grouped(p.Copied) + " of " + counted(p.TotalFiles, "file", "files") + " copied";
    if (const std::string others = othersOf(p.AlreadyThere, p.Failed); !others.empty())
        text += ", " + others;
    text += " so far";
    // The byte part needs a known total; without one the sentence ends at "so far".
    if (p.TotalBytes > 0) text += " (" + worker::FormatBytesOf(p.DoneBytes, p.TotalBytes) + ")";
    return text;
}

std::string destPhraseOf(const worker::DestinationPlace& place) {
    return place.folder + (place.onDesktop ? " on your Desktop" : " in your home folder");
}

}  // namespace pixhaul::ui
