#include "ui/run/run_words.h"

#include <cstdint>
#include <string>
#include <vector>

#include "worker/base/bytes.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

using worker::counted;
using worker::RunEnd;
using worker::RunResult;

std::string num(std::int64_t n) { return std::to_string(n); }

// "2 already there, 3 failed": the counts beside the copied ones that are not 0.
std::string othersOf(std::int64_t alreadyThere, std::int64_t failed) {
    std::vector<std::string> parts;
    if (alreadyThere > 0) parts.push_back(num(alreadyThere) + " already there");
    if (failed > 0) parts.push_back(num(failed) + " failed");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// "after 5 of 11 files were copied; 3 failed", or "before any file was copied".
std::string copiedOfTotal(const RunResult& r) {
    std::string text = r.copied == 0
                           ? "before any file was copied"
                           : "after " + num(r.copied) + " of " + counted(r.total, "file", "files") +
                                 (r.copied == 1 ? " was" : " were") + " copied";
    if (const std::string others = othersOf(r.alreadyThere, r.failed); !others.empty())
        text += "; " + others;
    return text;
}

// What a stop took back: nothing is left half-written.
std::string removedOf(std::int64_t removed) {
    if (removed == 0) return "";
    if (removed == 1) return " The unfinished file was removed.";
    return " The " + num(removed) + " unfinished files were removed.";
}

StatusMessage completeStatus(const RunResult& r, const std::string& dest) {
    if (r.failed > 0) {
        const std::string there =
            r.alreadyThere > 0 ? ", " + num(r.alreadyThere) + " already there" : "";
        // Nothing copied and nothing there already: the run did nothing useful at all.
        const bool allFailed = r.copied == 0 && r.alreadyThere == 0;
        return {"Copied " + num(r.copied) + " of " + counted(r.total, "file", "files") + there +
                    ". " + num(r.failed) + " could not be copied; see the list below.",
                allFailed ? "error" : "foreground"};
    }
    if (r.copied == 0 && r.total == 1)
        return {"Nothing new to copy. The 1 file is already in " + dest + ".", "foreground"};
    if (r.copied == 0)
        return {"Nothing new to copy. All " + num(r.total) + " files are already in " + dest + ".",
                "foreground"};
    std::string text = "Copied " + counted(r.copied, "file", "files") + " to " + dest;
    if (r.alreadyThere > 0) text += "; " + num(r.alreadyThere) + " already there";
    return {text + ".", "foreground"};
}

StatusMessage nothingToCopyStatus(const RunResult& r, const RunPlace& where) {
    if (r.skuFolders == 0 && !where.skuFamily.empty())
        return {"No SKU folders start with \"" + where.skuFamily + "\".", "foreground"};
    return {"Nothing to copy. No files matched in " +
                counted(r.skuFolders, "SKU folder", "SKU folders") + ".",
            "foreground"};
}

StatusMessage stoppedStatus(const RunResult& r) {
    if (r.total == 0) return {"Stopped before copying started.", "foreground"};
    return {"Stopped " + copiedOfTotal(r) + "." + removedOf(r.removed), "foreground"};
}

StatusMessage stoppedRespondingStatus(const RunResult& r) {
    const std::string again = " Run again when it is back.";
    if (r.total == 0)
        return {"LucidLink stopped responding while looking for files." + again, "error"};
    return {"LucidLink stopped responding " + copiedOfTotal(r) + "." + removedOf(r.removed) + again,
            "error"};
}

std::string destinationWhy(const RunResult& r) {
    switch (r.destinationFault) {
        case worker::DestinationFault::FileInItsPlace:
            return "a file of that name is in its place";
        case worker::DestinationFault::CannotCreate:
            return "it cannot be created (" + r.destinationCause + ")";
        case worker::DestinationFault::CannotWrite:
        case worker::DestinationFault::None:
            break;
    }
    return "it cannot be written (" + r.destinationCause + ")";
}

}  // namespace

StatusMessage endStatus(const RunResult& r, const RunPlace& where) {
    const std::string dest = destPhraseOf(where.place);
    switch (r.end) {
        case RunEnd::Complete:
            return completeStatus(r, dest);
        case RunEnd::NothingToCopy:
            return nothingToCopyStatus(r, where);
        case RunEnd::Stopped:
            return stoppedStatus(r);
        case RunEnd::StoppedResponding:
            return stoppedRespondingStatus(r);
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

StatusMessage noHomeFolderStatus() { return {"Failed: no home folder to save into", "error"}; }

std::string progressSoFar(const worker::Progress& p) {
    if (p.TotalFiles == 0) return "No files copied yet";
    std::string text = num(p.Copied) + " of " + counted(p.TotalFiles, "file", "files") + " copied";
    if (const std::string others = othersOf(p.AlreadyThere, p.Failed); !others.empty())
        text += ", " + others;
    text += " so far";
    if (p.TotalBytes > 0) text += " (" + worker::FormatBytesOf(p.DoneBytes, p.TotalBytes) + ")";
    return text;
}

std::string destPhraseOf(const worker::DestinationPlace& place) {
    return place.folder + (place.onDesktop ? " on your Desktop" : " in your home folder");
}

}  // namespace pixhaul::ui
