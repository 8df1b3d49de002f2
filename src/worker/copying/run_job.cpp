/*
 * Runs planAndCopy either on a thread of its own, with the events queued for a reader, or on the
 * calling thread, with each event passed to callbacks as it is told.
 */
#include "worker/copying/run_job.h"

#include <utility>
#include <variant>

#include "worker/copying/run_hold.h"
#include "worker/copying/run_steps.h"

namespace pixhaul::worker {

RunJob::RunJob(const Config& config, RunOptions options) : hold_(std::make_shared<RunHold>()) {
    // The config is captured by value because the thread can outlive the caller's reference.
    engine_ = std::thread([this, config, options = std::move(options)]() mutable {
        result_ = planAndCopy(stop_.get_token(), events_, hold_, config, std::move(options));
        hold_->end();  // a pause after the end holds nothing
        events_.send(RunEnded{result_});
        events_.close();
    });
}

RunJob::~RunJob() {
    stop();
    events_.close();  // a sender waiting for room gives up
    if (engine_.joinable()) engine_.join();
}

void RunJob::stop() {
    stop_.request_stop();
    hold_->end();
}

void RunJob::pause() {
    // Uses tell because the pausing thread may also be the reader, which would wait for room that
    // it alone makes.
    if (!stopRequested() && hold_->pause()) events_.tell(Paused{});
}

void RunJob::resume() {
    if (hold_->resume()) events_.tell(Resumed{});
}

RunResult RunJob::wait() {
    // Draining comes before the join: with a full queue the run's thread waits for room and would
    // not end.
    while (events_.next()) {
    }
    if (engine_.joinable()) engine_.join();
    return result_;
}

RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config, const RunOptions& options, const RunEventFn& onEvent) {
    RunEvents events([&](RunEvent& event) {
        if (onEvent) onEvent(event);
        // Comes after onEvent, since the line's text is moved out here.
        if (auto* line = std::get_if<LogLine>(&event); line && log) {
            log->send(std::move(line->text));
        } else if (const auto* report = std::get_if<Progress>(&event); report && progress) {
            progress(*report);
        }
    });
    const RunResult result =
        planAndCopy(cancel, events, std::make_shared<RunHold>(), config, options);
    if (log) log->close();
    return result;
}

}  // namespace pixhaul::worker
