/*
 * Sorts planned copies into those kept, with fresh sizes and times where a stamp could be read,
 * and those missing; one look at the mount after the loop then decides whether the missing ones
 * are dropped or the whole call fails.
 */
#include "worker/copying/sources_now.h"

#include <optional>

#include "worker/base/file_stamp.h"
#include "worker/base/paths.h"
#include "worker/copying/filespace_gone.h"
#include "worker/copying/run.h"
#include "worker/planning/bounded_listing.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {

namespace {

std::string leftOutLine(const PlannedCopy& file) {
    return "Left out " + shownText(textOf(pathOf(file.Dest).filename())) +
           ": it is no longer on LucidLink";
}

}  // namespace

SourcesNow sourcesAsTheyAreNow(const std::stop_token& cancel, const std::vector<PlannedCopy>& files,
                               const std::string& mountRoot, std::chrono::milliseconds bound) {
    SourcesNow now;
    std::vector<PlannedCopy> gone;
    BoundedListing reads(cancel, bound, mountRoot, {});
    bool answering = true;
    for (const PlannedCopy& file : files) {
        PathStamp stamp;
        if (answering) {
            if (Error err = reads.stampOf(file.Src, stamp)) {
                // A stop discards the files already gathered.
                if (err.is(ErrCancelled)) return {err, {}, {}};
                answering = false;  // this file and the rest as planned
            }
        }
        if (!answering || stamp.kind == PathKind::Other) {
            now.files.push_back(file);
        } else if (stamp.kind == PathKind::Missing) {
            // No line yet: a vanished mount makes sources look missing too.
            gone.push_back(file);
        } else {
            PlannedCopy taken = file;
            // A file planned at 10 bytes and now 12 goes on as 12; its destination stays as
            // planned.
            taken.Size = stamp.stamp.size;
            taken.Modified = stamp.stamp.modified;
            now.files.push_back(std::move(taken));
        }
    }
    if (gone.empty()) return now;
    const std::optional<bool> filespaceAway = filespaceGone(cancel, mountRoot, kMountLookBound);
    if (cancel.stop_requested()) return {ErrCancelled, {}, {}};
    // A look without an answer counts as the mount still being there, so the missing files are
    // left out.
    if (filespaceAway.value_or(false)) return {ErrNotConnected, {}, {}};
    for (const PlannedCopy& file : gone) now.lines.push_back(leftOutLine(file));
    return now;
}

}  // namespace pixhaul::worker
