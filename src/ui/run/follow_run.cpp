#include "ui/run/follow_run.h"

#include <thread>
#include <utility>

#include "worker/base/channel.h"

namespace pixhaul::ui {

RunOutcome followRun(const worker::Config& job, std::vector<worker::PlannedCopy> onlyFiles,
                     std::stop_token stop, const RunFeed& feed,
                     std::shared_ptr<worker::SharedWalk> walk) {
    worker::Channel<std::string> log(256);
    worker::Channel<worker::Progress> progress(0);  // the engine waits until each is taken
    worker::Channel<worker::RunResult> results(1);
    worker::RunOptions options;
    options.planning = feed.planning;
    options.planned = feed.planned;
    options.copying = feed.copying;
    options.fileLine = feed.fileLine;
    options.giveWay = true;  // the window comes first
    options.onlyFiles = std::move(onlyFiles);
    options.walk = std::move(walk);
    std::thread engine([&] {
        results.send(worker::Run(
            stop, &log, [&](const worker::Progress& p) { progress.send(p); }, job, options));
    });

    RunOutcome out;
    for (;;) {
        auto got = worker::receiveAny(log, progress);
        using From = decltype(got)::From;
        if (got.from == From::First) {
            if (!got.first) break;  // Run has returned and closed its log
            feed.line(*got.first);
        } else if (got.from == From::Second && got.second) {
            feed.progress(*got.second);
            out.progressSeen = true;
        }
    }
    out.result = *results.receive();
    engine.join();
    return out;
}

}  // namespace pixhaul::ui
