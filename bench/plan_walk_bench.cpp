// The walk alone, the first walk of the day: planning over 300 SKU folders with three
// category folders each (three small renders in each), on the test filesystem's latency mode
// at 10 ms per metadata call, beside a parallel lister, `rclone lsf -R --checkers 16`, and a
// serial `find` of the same product type folder. Every measurement gets a fresh mount.
//
// The reported time is planning's; the counters give the tools' times in the same
// repetition (rclone_seconds, find_seconds), planning's time over theirs (of_rclone,
// of_find: below 1 planning is faster), and what planning asked of the filespace:
// metadata_calls (lookups, attributes, listings) in all, per SKU folder (calls_per_sku),
// and the most of them waiting at once (peak_in_flight). Medians over the repetitions are
// the figures to quote. BM_WalkAlone times the filespace side alone (walkFilespace, with
// "Published only", so each category also asks for its "_published" folder), with the same
// counters of the filespace's calls. rclone comes with bench/netfs/run (which installs it) or
// Debian's rclone package; without it the benchmark is skipped and says so.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/planning/plan.h"
#include "worker/planning/walk.h"

namespace {

namespace fs = std::filesystem;
namespace bench = pixhaul::bench;
namespace worker = pixhaul::worker;
using pixhaul::testing::StallFs;
using pixhaul::testing::TempTree;

constexpr int kSkus = 300;
constexpr int kRendersPerFolder = 3;
constexpr int kRepetitions = 3;

// Three categories the job chooses, by key and by their folder below a SKU folder.
const std::vector<std::pair<std::string, std::string>>& categories() {
    static const std::vector<std::pair<std::string, std::string>> all = {
        {"renders", "product_images/images/renders"},
        {"light_expression", "product_images/images/light_expression"},
        {"photography", "product_images/images/versions"}};
    return all;
}

void addSkusWithCategories(const fs::path& root) {
    const std::string bytes(1000, 'x');
    for (int s = 0; s < kSkus; ++s) {
        char sku[16];
        std::snprintf(sku, sizeof sku, "SKU%04d", s);
        for (const auto& [key, rel] : categories()) {
            const fs::path dir = root / (bench::productTypeRel() + "/" + sku + "/" + rel);
            fs::create_directories(dir);
            for (int f = 0; f < kRendersPerFolder; ++f) {
                std::ofstream out(dir / ("render_" + std::to_string(f) + ".tif"), std::ios::binary);
                out << bytes;
            }
        }
    }
}

// The copy benchmarks' filespace with 10 ms per metadata call.
StallFs::Latency walkLatency() {
    using namespace std::chrono_literals;
    StallFs::Latency latency = bench::filespaceLatency();
    latency.metadata = 10ms;
    return latency;
}

std::string productTypeOnMount(const StallFs& mount) {
    return worker::textOf(mount.path(std::string(bench::kYear) + "/products/" + bench::kBrand +
                                     "/" + bench::kProductType));
}

// Seconds a tool takes over the product type folder on a fresh mount; negative on failure.
double toolSeconds(benchmark::State& state, const fs::path& vault,
                   const std::vector<std::string>& argvBeforeFolder) {
    auto mount = bench::mountLatency(state, vault, walkLatency());
    if (!mount) return -1;
    std::vector<std::string> argv = argvBeforeFolder;
    argv.push_back(productTypeOnMount(*mount));
    bool ok = false;
    const double seconds = bench::secondsOf([&] { ok = bench::runTool(argv); });
    return ok ? seconds : -1;
}

void BM_PlanWalkBesideTools(benchmark::State& state) {
    TempTree tree;
    addSkusWithCategories(tree.root());
    const fs::path vault = tree.root() / "vault";
    worker::Config job = bench::renderJob("", tree.path("dest"));
    job.Categories.clear();
    for (const auto& [key, rel] : categories()) job.Categories.push_back(key);
    for (auto _ : state) {
        const double rcloneSeconds = toolSeconds(
            state, vault, {"rclone", "--config", "/dev/null", "lsf", "-R", "--checkers", "16"});
        if (rcloneSeconds < 0) {
            state.SkipWithError("rclone lsf failed: is rclone installed (bench/netfs/run)?");
            break;
        }
        const double findSeconds = toolSeconds(state, vault, {"find"});
        if (findSeconds < 0) {
            state.SkipWithError("find failed");
            break;
        }
        auto mount = bench::mountLatency(state, vault, walkLatency());
        if (!mount) break;
        job.ScanRoot = worker::textOf(mount->mountPoint());
        worker::planResult planned;
        const double planSeconds =
            bench::secondsOf([&] { planned = worker::plan(std::stop_token{}, job); });
        const StallFs::DelayCounts calls = mount->delayCounts(StallFs::Delay::Metadata);
        const std::size_t want = std::size_t(kSkus) * categories().size() * kRendersPerFolder;
        if (planned.error || planned.skuCount != kSkus || planned.files.size() != want) {
            state.SkipWithError(
                ("planning did not find every file: " + planned.error.text()).c_str());
            break;
        }
        state.SetIterationTime(planSeconds);
        state.counters["rclone_seconds"] = rcloneSeconds;
        state.counters["find_seconds"] = findSeconds;
        state.counters["of_rclone"] = planSeconds / rcloneSeconds;
        state.counters["of_find"] = planSeconds / findSeconds;
        state.counters["metadata_calls"] = double(calls.calls);
        state.counters["calls_per_sku"] = double(calls.calls) / kSkus;
        state.counters["peak_in_flight"] = double(calls.peak);
    }
}
BENCHMARK(BM_PlanWalkBesideTools)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_WalkAlone(benchmark::State& state) {
    TempTree tree;
    addSkusWithCategories(tree.root());
    worker::Config job = bench::renderJob("", tree.path("dest"));
    job.Categories.clear();
    for (const auto& [key, rel] : categories()) job.Categories.push_back(key);
    job.Published = true;
    for (auto _ : state) {
        auto mount = bench::mountLatency(state, tree.root() / "vault", walkLatency());
        if (!mount) break;
        job.ScanRoot = worker::textOf(mount->mountPoint());
        worker::SourceWalk walk;
        const double seconds =
            bench::secondsOf([&] { walk = worker::walkFilespace(std::stop_token{}, job); });
        std::size_t files = 0;
        for (const worker::BrandWalk& brand : walk.brands)
            for (const worker::SkuWalk& sku : brand.skus)
                for (const worker::ImageRead& read : sku.folders) files += read.size();
        const std::size_t want = std::size_t(kSkus) * categories().size() * kRendersPerFolder;
        if (walk.error || files != want) {
            state.SkipWithError(("the walk did not find every file: " + walk.error.text()).c_str());
            break;
        }
        const StallFs::DelayCounts calls = mount->delayCounts(StallFs::Delay::Metadata);
        state.SetIterationTime(seconds);
        state.counters["calls_per_sku"] = double(calls.calls) / kSkus;
        state.counters["peak_in_flight"] = double(calls.peak);
    }
}
BENCHMARK(BM_WalkAlone)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
