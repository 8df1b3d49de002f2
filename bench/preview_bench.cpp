// What the footer's preview costs beside the plan it is built on: 2,000 SKU folders of two
// small renders each, on the local disk, with a fresh destination (argument 0) and one that
// a run has filled (1, so every file is looked at there). The reported time is Preview's;
// plan_seconds is planning alone in the same repetition, and of_plan Preview's over it.
// Medians over the repetitions are the figures to quote.

#include <benchmark/benchmark.h>

#include <stop_token>
#include <string>

#include "bench_support.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/copying/preview.h"
#include "worker/copying/run.h"
#include "worker/planning/plan.h"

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

}  // namespace
}  // namespace pixhaul
