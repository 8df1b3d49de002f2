// What the footer's preview costs beside the plan it is built on: 2,000 SKU folders of two
// small renders each, on the local disk, with a fresh destination (argument 0) and one that
// a run has filled (1, so every file is looked at there). The reported time is Preview's;
// plan_seconds is planning alone in the same repetition, and of_plan Preview's over it.
// Medians over the repetitions are the figures to quote.
//
// Beside it, Start right after a finished preview on a slow mount: 1,002 SKU folders of
// three renders each, every metadata call answering after 10 ms (names and attributes kept
// by the kernel for 1 s), the preview walked and counted, then a run of the same job; the
// reported time is from the run's start to its first copied byte, with the preview's walk
// taken up (walk:1) or walked again (walk:0). preview_s is the preview's own time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "bench_support.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/copying/preview.h"
#include "worker/copying/run_job.h"
#include "worker/planning/plan.h"
#include "worker/planning/shared_walk.h"

namespace pixhaul {
namespace {

constexpr int kSkus = 2000;
constexpr int kRepetitions = 5;

void BM_PreviewBesidePlan(benchmark::State& state) {
    testing::TempTree tree;
    bench::addSkus(tree, kSkus, 2, 1000);
    const worker::Config job = bench::renderJob(tree.path("vault"), tree.path("dest"));
    const bool filled = state.range(0) == 1;
    if (filled) worker::Run(std::stop_token{}, nullptr, {}, job);
    for (auto _ : state) {
        double planSeconds = 0;
        worker::planResult planned;
        planSeconds = bench::secondsOf([&] { planned = worker::plan(std::stop_token{}, job); });
        worker::PreviewResult preview;
        const double previewSeconds =
            bench::secondsOf([&] { preview = worker::Preview(std::stop_token{}, job); });
        const std::int64_t want = 2 * kSkus;
        if (preview.error ||
            (filled ? preview.counts.AlreadyThere : worker::filesLeft(preview.counts)) != want) {
            state.SkipWithError(
                ("the preview did not count every file: " + preview.error.text()).c_str());
            break;
        }
        state.SetIterationTime(previewSeconds);
        state.counters["plan_seconds"] = planSeconds;
        state.counters["of_plan"] = previewSeconds / planSeconds;
    }
}
BENCHMARK(BM_PreviewBesidePlan)
    ->ArgName("filled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kSlowSkus = 1002;

void BM_FirstByteAfterPreview(benchmark::State& state) {
    using namespace std::chrono_literals;
    const bool takeUp = state.range(0) == 1;
    testing::TempTree tree;
    bench::addSkus(tree, kSlowSkus, 3, 1000);
    for (auto _ : state) {
        testing::StallFs::Latency slow = bench::filespaceLatency();
        slow.metadata = 10ms;
        const auto mount = bench::mountLatency(state, tree.root() / "vault", slow);
        if (!mount) break;
        const worker::Config job =
            bench::renderJob(mount->mountPoint().string(), tree.path("dest"));
        std::shared_ptr<worker::SharedWalk> walk;
        worker::PreviewResult counts;
        const double previewSeconds = bench::secondsOf([&] {
            walk = worker::SharedWalk::start(job);
            counts = worker::Preview(std::stop_token{}, *walk);
        });
        if (counts.error || worker::filesLeft(counts.counts) != 3 * kSlowSkus) {
            state.SkipWithError(
                ("the preview did not count every file: " + counts.error.text()).c_str());
            break;
        }
        worker::RunOptions options;
        if (takeUp) options.walk = walk;
        std::stop_source stop;
        std::optional<double> firstByte;
        const auto start = std::chrono::steady_clock::now();
        // The first byte is all this measures: the run stops there.
        const auto reported = [&](const worker::Progress& p) {
            if (firstByte || p.DoneBytes == 0) return;
            firstByte =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            stop.request_stop();
        };
        worker::Run(stop.get_token(), nullptr, reported, job, options);
        if (!firstByte) {
            state.SkipWithError("the run copied no byte");
            break;
        }
        state.SetIterationTime(*firstByte);
        state.counters["preview_s"] = previewSeconds;
        mount->unmount();
        bench::removeTree(tree.path("dest"));
    }
}
BENCHMARK(BM_FirstByteAfterPreview)
    ->ArgName("walk")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixhaul
