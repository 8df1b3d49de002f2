/*
 * Makes a plan from a walk that already serves the config, and falls back to plan() when there is
 * none or when that walk was stopped without this caller asking for it.
 */
#include "worker/planning/joined_plan.h"

#include <memory>

#include "worker/planning/walk.h"

namespace pixhaul::worker {

namespace {

planResult ended(const Error& err) {
    planResult p;
    p.error = err;
    return p;
}

}  // namespace

planResult planJoining(const std::stop_token& cancel, const Config& config, const SharedWalk* walk,
                       std::chrono::milliseconds listingBound, const PlanProgressFn& onSku) {
    if (walk != nullptr && walk->servesFor(config)) {
        const std::shared_ptr<const SourceWalk> walked = walk->wait(cancel, onSku);
        if (!walked) return ended(ErrCancelled);
        // A walk stopped under the caller (nobody else held it) leaves it to walk itself.
        const bool stoppedUnder = walked->error.is(ErrCancelled) && !cancel.stop_requested();
        if (!stoppedUnder) {
            // Failures other than that one are handed on as they stand, without walking a second
            // time.
            if (walked->error) return ended(walked->error);
            return planFrom(cancel, config, *walked, listingBound);
        }
    }
    return plan(cancel, config, listingBound, onSku);
}

}  // namespace pixhaul::worker
