// The walk of the filespace (walkFilespace, planning's filespace side) on a cold network
// filespace: 300 SKU folders with three category folders each ("Published only", so each
// category also asks for its "_published" folder), every metadata call taking 10 ms, the
// kernel keeping names and attributes for a second. Each measurement gets a fresh mount.
// The reported time is the walk's; calls_per_sku is the filespace's metadata calls (lookups,
// getattrs, opendirs, readdirs) per SKU folder, and peak_calls the most in flight at once.
// Medians over the repetitions are the figures to quote.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>

#include "bench_support.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/planning/walk.h"

namespace pixhaul {
namespace {

namespace fs = std::filesystem;
using testing::StallFs;

constexpr int kSkus = 300;
constexpr int kRepetitions = 5;
const char* const kCategories[] = {"renders", "light_expression", "photography"};
const char* const kCategoryDirs[] = {"product_images/images/renders",
                                     "product_images/images/light_expression",
                                     "product_images/images/versions"};
// Two versions of one image and one unversioned image: the newest two are taken.
const char* const kImages[] = {"front_v01.tif", "front_v02.tif", "side.tif"};

void addWalkTree(const fs::path& root) {
    for (int s = 0; s < kSkus; ++s) {
        char sku[16];
        std::snprintf(sku, sizeof sku, "SKU%04d", s);
        for (const char* dir : kCategoryDirs) {
            const fs::path folder = root / (bench::productTypeRel() + "/" + sku + "/" + dir);
            fs::create_directories(folder);
            for (const char* image : kImages) std::ofstream(folder / image) << image;
        }
    }
}

StallFs::Latency coldLatency() {
    StallFs::Latency latency;
    latency.metadata = std::chrono::milliseconds(10);
    latency.open = std::chrono::milliseconds(10);
    latency.read = std::chrono::milliseconds(10);
    latency.kernelCache = std::chrono::seconds(1);
    return latency;
}

void BM_LatencyWalk(benchmark::State& state) {
    testing::TempTree tree;
    addWalkTree(tree.root());
    for (auto _ : state) {
        auto mount = bench::mountLatency(state, tree.root() / "vault", coldLatency());
        if (!mount) break;
        worker::Config job =
            bench::renderJob(worker::textOf(mount->mountPoint()), tree.path("dest"));
        job.Categories.assign(std::begin(kCategories), std::end(kCategories));
        job.Published = true;
        worker::SourceWalk walk;
        const double seconds =
            bench::secondsOf([&] { walk = worker::walkFilespace(std::stop_token{}, job); });
        std::size_t files = 0;
        for (const worker::BrandWalk& brand : walk.brands)
            for (const worker::SkuWalk& sku : brand.skus)
                for (const worker::ImageRead& read : sku.folders) files += read.size();
        if (walk.error || files != std::size_t{kSkus} * 3 * 2) {
            state.SkipWithError(("the walk did not find every file: " + walk.error.text()).c_str());
            break;
        }
        const StallFs::DelayCounts calls = mount->delayCounts(StallFs::Delay::Metadata);
        state.SetIterationTime(seconds);
        state.counters["calls_per_sku"] = double(calls.calls) / kSkus;
        state.counters["peak_calls"] = double(calls.peak);
    }
}
BENCHMARK(BM_LatencyWalk)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixhaul
