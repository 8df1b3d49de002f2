#include "worker/copying/run.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "worker/base/bytes.h"
#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/base/plural.h"
#include "worker/base/thread_priority.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/destination_claim.h"
#include "worker/copying/empty_folders.h"
#include "worker/copying/run_outlet.h"
#include "worker/copying/transfers.h"
#include "worker/planning/plan.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {

namespace {

namespace fs = std::filesystem;

std::string num(std::int64_t n) { return std::to_string(n); }

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// One line per chosen category, in table order: its files and the SKU folders they span.
void logCategories(RunOutlet& st, const planResult& p, const Config& job) {
    std::map<std::string, std::int64_t> fileCount;
    std::map<std::string, std::set<std::string>> skus;
    for (std::size_t i = 0; i < p.files.size(); ++i) {
        ++fileCount[p.categoryOf[i]];
        skus[p.categoryOf[i]].insert(p.skuOf[i]);
    }
    for (const Choice& row : Categories) {
        if (std::find(job.Categories.begin(), job.Categories.end(), row.Key) ==
            job.Categories.end())
            continue;
        const auto folders = static_cast<std::int64_t>(skus[row.Key].size());
        st.logf(row.Label + ": " + counted(fileCount[row.Key], "file", "files") + " in " +
                counted(folders, "SKU folder", "SKU folders"));
    }
}

// The free space on the drive that will hold `dest`, asked of its nearest existing folder
// (the destination itself may not exist yet); nothing when it cannot be found out.
std::optional<std::int64_t> freeSpaceFor(const std::string& dest) {
    std::error_code ec;
    for (fs::path p = pathOf(dest); !p.empty(); p = p.parent_path()) {
        if (fs::exists(longPath(p), ec)) {
            const fs::space_info space = fs::space(longPath(p), ec);
            if (ec) return std::nullopt;
            constexpr auto kMost =
                static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max());
            return static_cast<std::int64_t>(std::min(space.available, kMost));
        }
        if (p == p.parent_path()) break;
    }
    return std::nullopt;
}

// Room before the first byte: the files not already there must fit on the destination's
// drive. Only when the whole plan would not fit is each file looked at. A drive that fills
// up during the run anyway fails file by file.
Error checkRoom(const planResult& p, const std::string& destBase) {
    const std::optional<std::int64_t> free = freeSpaceFor(destBase);
    if (!free || p.totalBytes <= *free) return {};
    std::int64_t toCopy = 0;
    for (const PlannedCopy& f : p.files)
        if (!alreadyThere(f)) toCopy += f.Size;
    if (toCopy <= *free) return {};
    return Error::message("Not enough space on the Desktop's drive: " + FormatBytes(toCopy) +
                          " to copy, " + FormatBytes(*free) + " free.");
}

// The last line of a plan that found nothing to copy.
std::string nothingToCopy(const planResult& p, const Config& job) {
    const std::string prefix = trimSpace(job.SkuPrefix);
    if (p.skuCount == 0 && !prefix.empty()) return "No SKU folders start with \"" + prefix + "\".";
    return "Nothing to copy. No files matched in " +
           counted(p.skuCount, "SKU folder", "SKU folders") + ".";
}

// Saved once the copies are done, so a record names files that are there and a folder the
// run made and left without a file holds no record either; a run cut short before that loses
// only its new names, which a later run finds again by their bytes. A record that cannot be
// written is noted and costs a later run only a comparison of bytes.
void saveNameRecords(RunOutlet& st, const planResult& p) {
    for (const auto& [folder, record] : p.nameRecords) {
        std::error_code ec;
        if (!record.changed() || fs::is_empty(longPath(pathOf(folder)), ec) || ec) continue;
        if (Error err = record.save(folder))
            st.logf("Note: could not save the list of names in " + shownText(folder) + ": " +
                    failReason(err));
    }
}

// The copy phase and the run's last line.
RunResult copyAll(const std::stop_token& cancel, RunOutlet& out, const planResult& p,
                  const RunOptions& options) {
    const auto total = static_cast<std::int64_t>(p.files.size());
    out.beginCopy(total, p.totalBytes);
    const CopyPhaseEnd end = copyPlanned(cancel, out, p.files, options);
    saveNameRecords(out, p);
    const RunTally t = out.tally();
    if (end == CopyPhaseEnd::Stalled) {
        out.logf(stoppedRespondingText(t.copied));
        return {t.copied, ErrStoppedResponding};
    }
    if (end == CopyPhaseEnd::Stopped) {
        std::string line = "Stopped after " + num(t.finished) + " of " + num(total) + " " +
                           std::string(nounFor(total, "file", "files")) + ".";
        if (t.removed == 1) line += " The unfinished file was removed.";
        if (t.removed > 1) line += " The " + num(t.removed) + " unfinished files were removed.";
        out.logf(line);
        return {t.copied, ErrCancelled};
    }
    out.logf("Copied " + num(t.copied) + " of " + counted(total, "file", "files") + " (" +
             num(t.skipped) + " already there, " + num(t.failed) + " failed)");
    if (t.failed == 0) return {t.copied, {}};
    return {t.copied, Error::failed({t.copied, t.skipped, t.failed, total})};
}

}  // namespace

const Error ErrDestinationUnusable = Error::message("the destination folder cannot be used");
const Error ErrDestinationBusy = Error::message("another run is copying into the destination");

std::shared_ptr<ChunkBudget> defaultReadBudget() {
    // Room for the first chunk of each file in flight, so that the budget bounds the run's
    // memory however files come and go; what is left keeps more than a read ahead for each.
    constexpr std::int64_t kFirstsRoom =
        std::int64_t{kMostTransfers} * static_cast<std::int64_t>(kChunkSize);
    static_assert(kReadBudget >= 2 * kFirstsRoom);
    return std::make_shared<ChunkBudget>(kReadBudget, kFirstsRoom);
}

RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config, const RunOptions& options) {
    if (options.giveWay) giveWayToForeground();
    RunOutlet st(log, progress);
    const Config job = config;
    if (Error err = validate(job)) return {0, err};
    // Before planning, which reads the destination's name records.
    DestinationClaim destination;
    if (Error err = destination.claim(st, job.DestBase)) return {0, err};

    planResult p = plan(cancel, job, options.stallBound, options.planning);
    if (p.error) {
        if (p.error.is(ErrCancelled)) st.logf("Stopped before copying started.");
        return {0, p.error};
    }

    st.logf("Found " + counted(p.skuCount, "SKU folder", "SKU folders") + " under " +
            joined(p.scopes, ", "));
    for (const std::string& note : p.notes) st.logf("Note: " + note);
    logCategories(st, p, job);

    if (p.files.empty()) {
        st.logf(nothingToCopy(p, job));
        return {0, {}};
    }
    // Noted before anything is made, so whatever this run leaves empty goes again.
    const NewFolders newFolders(job.DestBase, p.files);
    if (Error err = checkRoom(p, job.DestBase)) {
        st.logf(err.text());
        newFolders.removeEmpty();
        return {0, err};
    }
    if (options.planned) options.planned(p.files);
    st.logf("Copying " + counted(static_cast<std::int64_t>(p.files.size()), "file", "files") +
            " (" + FormatBytes(p.totalBytes) + ")");
    RunResult result = copyAll(cancel, st, p, options);
    newFolders.removeEmpty();
    return result;
}

std::string stoppedRespondingText(std::int64_t copied) {
    return "LucidLink stopped responding. " + counted(copied, "file", "files") +
           (copied == 1 ? " was" : " were") + " copied; run again when it is back.";
}

}  // namespace pixhaul::worker
