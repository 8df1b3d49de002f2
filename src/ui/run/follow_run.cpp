/*
 * Drains a run's events on the calling task, keeping the end result for the caller and passing the
 * rest on.
 */
#include "ui/run/follow_run.h"

#include <optional>
#include <utility>
#include <variant>

namespace pixhaul::ui {

RunOutcome followRun(worker::RunJob& run, const std::function<void(worker::RunEvent)>& take) {
    RunOutcome out;
    while (std::optional<worker::RunEvent> event = run.next()) {
        if (auto* end = std::get_if<worker::RunEnded>(&*event)) {
            out.result = std::move(end->result);
            break;
        }
        if (std::holds_alternative<worker::Progress>(*event)) out.progressSeen = true;
        take(std::move(*event));
    }
    // Also reached when next() yields nothing more without a RunEnded; the result then keeps its
    // default value.
    run.wait();
    return out;
}

}  // namespace pixhaul::ui
