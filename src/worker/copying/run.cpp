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
#include "worker/copying/chunk_budget.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/destination_claim.h"
#include "worker/copying/empty_folders.h"
#include "worker/copying/run_hold.h"
#include "worker/copying/run_outlet.h"
#include "worker/copying/run_steps.h"
#include "worker/copying/sources_now.h"
#include "worker/copying/transfers.h"
#include "worker/planning/joined_plan.h"
#include "worker/planning/plan.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {

namespace {

namespace fs = std::filesystem;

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
struct Room {
    std::int64_t toCopy = 0;
    std::int64_t free = 0;
};
std::optional<Room> roomShort(const planResult& p, const std::string& destBase) {
    const std::optional<std::int64_t> free = freeSpaceFor(destBase);
    if (!free || p.totalBytes <= *free) return std::nullopt;
    std::int64_t toCopy = 0;
    for (const PlannedCopy& f : p.files)
        if (!alreadyThere(f)) toCopy += f.Size;
    if (toCopy <= *free) return std::nullopt;
    return Room{toCopy, *free};
}

// A run the destination folder refused before planning.
RunResult refusedEnd(DestinationRefusal refused) {
    RunResult r;
    r.error = refused.error;
    r.end = refused.error.is(ErrDestinationBusy) ? RunEnd::DestinationBusy
                                                 : RunEnd::DestinationUnusable;
    r.destinationFault = refused.fault;
    r.destinationCause = std::move(refused.cause);
    return r;
}

// A run that ended in planning, by the error planning gave.
RunResult planningEnd(const Error& err) {
    RunResult r;
    r.error = err;
    if (err.is(ErrCancelled)) {
        r.end = RunEnd::Stopped;
    } else if (err.is(ErrStoppedResponding)) {
        r.end = RunEnd::StoppedResponding;
    } else if (err.is(ErrNotConnected)) {
        r.end = RunEnd::NotConnected;
    } else {
        r.end = RunEnd::PlanningFailed;
    }
    return r;
}

// The plan of a retry: the given files, where an earlier plan put them.
planResult planOf(const std::vector<PlannedCopy>& files) {
    planResult p;
    p.files = files;
    for (const PlannedCopy& f : files) p.totalBytes += f.Size;
    return p;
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

// The copy phase, its last line and its counts.
// `files`: the plan's files, which `p` has handed over.
RunResult copyAll(const std::stop_token& cancel, RunOutlet& out, const planResult& p,
                  const std::vector<PlannedCopy>& files, const RunOptions& options,
                  const std::shared_ptr<const RunHold>& hold, const std::string& mountRoot) {
    const auto total = static_cast<std::int64_t>(files.size());
    out.beginCopy(total, p.totalBytes);
    const CopyPhaseEnd end = copyPlanned(cancel, out, files, options, hold, mountRoot);
    saveNameRecords(out, p);
    RunResult r;
    r.counts = out.counts();
    const Progress& c = r.counts;
    r.skuFolders = p.skuCount;
    for (const std::int64_t i : out.failedFiles())
        r.failedFiles.push_back(files[static_cast<std::size_t>(i)]);
    for (const std::int64_t i : out.filesLeft())
        r.filesLeft.push_back(files[static_cast<std::size_t>(i)]);
    if (end == CopyPhaseEnd::Stalled) {
        r.end = RunEnd::StoppedResponding;
        r.error = ErrStoppedResponding;
        return r;
    }
    if (end == CopyPhaseEnd::Stopped) {
        r.end = RunEnd::Stopped;
        r.error = ErrCancelled;
        return r;
    }
    out.logf("Copied " + grouped(c.Copied) + " of " + counted(total, "file", "files") + " (" +
             grouped(c.AlreadyThere) + " already there, " + grouped(c.Failed) + " failed)");
    return r;
}

}  // namespace

const Error ErrDestinationUnusable = Error::message("the destination folder cannot be used");
const Error ErrNotEnoughRoom = Error::message("not enough space on the destination's drive");
const Error ErrDestinationBusy = Error::message("another run is copying into the destination");

std::shared_ptr<ChunkBudget> defaultReadBudget() {
    // Room for the first chunk of each file in flight, so that the budget bounds the run's
    // memory however files come and go; what is left keeps more than a read ahead for each.
    constexpr std::int64_t kFirstsRoom =
        std::int64_t{kMostTransfers} * static_cast<std::int64_t>(kChunkSize);
    static_assert(kReadBudget >= 2 * kFirstsRoom);
    return std::make_shared<ChunkBudget>(kReadBudget, kFirstsRoom);
}

RunResult planAndCopy(const std::stop_token& cancel, RunEvents& events,
                      const std::shared_ptr<const RunHold>& hold, const Config& config,
                      RunOptions options) {
    if (options.giveWay) giveWayToForeground();
    RunOutlet st(events);
    const Config job = config;
    const bool retry = !options.onlyFiles.empty();
    // A run of files left that ends before it copies leaves them all for the next try.
    const auto leaving = [&](RunResult r) {
        if (retry) r.filesLeft = options.onlyFiles;
        return r;
    };
    if (Error err = validate(job)) return leaving(planningEnd(err));
    // Before planning, which reads the destination's name records.
    DestinationClaim destination;
    if (DestinationRefusal refused = destination.claim(job.DestBase); refused.error)
        return leaving(refusedEnd(std::move(refused)));
    if (destination.ownLockFile())
        st.logf("Note: the drive of " + shownText(job.DestBase) +
                " keeps no file locks; this run holds the folder with a lock file of its own");

    const PlanProgressFn planning = [&](std::int64_t planned, std::int64_t found) {
        st.tell(PlanningProgress{planned, found});
        hold->wait();  // a paused run lists no further folder
    };
    planResult p;
    if (retry) {
        SourcesNow now =
            sourcesAsTheyAreNow(cancel, options.onlyFiles, job.ScanRoot, options.stallBound);
        if (now.error) return leaving(planningEnd(now.error));
        for (std::string& line : now.lines) st.logf(std::move(line));
        p = planOf(now.files);
    } else {
        p = planJoining(cancel, job, options.walk.get(), options.stallBound, planning);
    }
    // The plan has what the copy needs of the walk; held no longer, the walk goes unless
    // someone else holds it.
    options.walk.reset();
    if (p.error) return planningEnd(p.error);
    if (!retry) {
        st.logf("Found " + counted(p.skuCount, "SKU folder", "SKU folders") + " under " +
                joined(p.scopes, ", "));
        for (const std::string& note : p.notes) st.logf("Note: " + note);
        logCategories(st, p, job);
    }

    RunResult early;
    early.counts.TotalFiles = static_cast<std::int64_t>(p.files.size());
    early.counts.TotalBytes = p.totalBytes;
    early.skuFolders = p.skuCount;
    early.foldersNotRead = p.unanswered;
    if (p.files.empty()) {
        early.end = RunEnd::NothingToCopy;
        return early;
    }
    // Noted before anything is made, so whatever this run leaves empty goes again.
    const NewFolders newFolders(job.DestBase, p.files);
    if (const std::optional<Room> room = roomShort(p, job.DestBase)) {
        newFolders.removeEmpty();
        early.end = RunEnd::NotEnoughRoom;
        early.error = ErrNotEnoughRoom;
        early.bytesToCopy = room->toCopy;
        early.bytesFree = room->free;
        if (retry) early.filesLeft = p.files;
        return early;
    }
    const auto files = std::make_shared<const std::vector<PlannedCopy>>(std::move(p.files));
    st.tell(PlanMade{files});
    st.logf("Copying " + counted(static_cast<std::int64_t>(files->size()), "file", "files") + " (" +
            FormatBytes(p.totalBytes) + ")");
    RunResult result = copyAll(cancel, st, p, *files, options, hold, job.ScanRoot);
    result.foldersNotRead = p.unanswered;
    newFolders.removeEmpty();
    return result;
}

}  // namespace pixhaul::worker
