// The engine on a filespace with network latency (the test filesystem's latency mode),
// each beside a standard tool on the same mount:
//   - Run copying 200 files of 200 KB and 3 files of 40 MB, beside cp -r of the same folder,
//     and 200 files of 200 KB from a far filespace (60 ms per read request);
//   - planning over 2,000 SKU folders, beside find over the same folders;
//   - Run copying 48 files of 4 MB, many at once, alone: its counter chunk_peak_MiB is the
//     most memory the files held in chunks read ahead (the run's budget bounds it);
//   - Run copying 60 files of 64 MiB as a process of its own (copy_driver), alone: its
//     counters peak_MiB and base_MiB are that process's peak resident memory and its resident
//     memory before the run, over_base_MiB the difference.
// Every measurement gets a fresh mount, so neither side finds names the other has cached.
// The reported time is the engine's; the counters give the tool's time in the same
// repetition (cp_seconds, find_seconds), the tool's time divided by the engine's (vs_cp,
// vs_find: above 1 the engine is faster) and the engine's over cp's (of_cp). Medians over
// the repetitions are the figures to quote.
//
// The argument "transfers" is the number of files Run copies at once; 0 lets the run tune
// it (the default), and most_transfers says how far it went. "readsAhead" likewise pins the
// reads kept in flight per file.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/planning/plan.h"

namespace {

namespace fs = std::filesystem;
namespace bench = pixhaul::bench;
namespace worker = pixhaul::worker;
using pixhaul::testing::TempTree;

constexpr int kRepetitions = 3;

// The product type folder as seen through the mount of the tree's vault.
std::string productTypeOnMount(const pixhaul::testing::StallFs& mount) {
    return worker::textOf(mount.path(std::string(bench::kYear) + "/products/" + bench::kBrand +
                                     "/" + bench::kProductType));
}

void runBesideCp(benchmark::State& state, int skus, int perSku, std::int64_t size,
                 const pixhaul::testing::StallFs::Latency& latency, int transfers,
                 std::size_t readsAhead = 0) {
    TempTree tree;
    bench::addSkus(tree, skus, perSku, size);
    const fs::path vault = tree.root() / "vault";
    const std::string cpDest = tree.path("cp-copy");
    const std::string runDest = tree.path("home/Desktop/pix-hauled");
    for (auto _ : state) {
        double cpSeconds = 0;
        bool cpOk = false;
        {
            auto mount = bench::mountLatency(state, vault, latency);
            if (!mount) break;
            const std::string from = productTypeOnMount(*mount);
            cpSeconds = bench::secondsOf([&] {
                cpOk = bench::runTool({"cp", "-r", from, cpDest});
            });
        }
        bench::removeTree(cpDest);
        if (!cpOk) {
            state.SkipWithError("cp -r failed");
            break;
        }
        double runSeconds = 0;
        bool runOk = false;
        {
            auto mount = bench::mountLatency(state, vault, latency);
            if (!mount) break;
            const worker::Config job =
                bench::renderJob(worker::textOf(mount->mountPoint()), runDest);
            runSeconds = bench::secondsOf([&] {
                runOk =
                    bench::runJob(state, job, transfers, std::int64_t(skus) * perSku, readsAhead);
            });
        }
        bench::removeTree(runDest);
        if (!runOk) break;
        state.SetIterationTime(runSeconds);
        state.counters["cp_seconds"] = cpSeconds;
        state.counters["vs_cp"] = cpSeconds / runSeconds;
        // The goals are stated as the run's time over cp's.
        state.counters["of_cp"] = runSeconds / cpSeconds;
    }
}

// Pinned numbers of files in flight, for comparison, and 0: tuned as the run goes (what
// the window does).
void transferArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("transfers");
    for (int n : {0, 1, 6, 12, 16, 24, 32, 48}) b->Arg(n);
    b->Iterations(1)->Repetitions(kRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_LatencyRunSmallFiles(benchmark::State& state) {
    runBesideCp(state, 20, 10, 200'000, bench::filespaceLatency(), int(state.range(0)));
}
BENCHMARK(BM_LatencyRunSmallFiles)->Apply(transferArgs);

void BM_LatencyRunLargeFiles(benchmark::State& state) {
    runBesideCp(state, 3, 1, 40'000'000, bench::filespaceLatency(), int(state.range(0)));
}
BENCHMARK(BM_LatencyRunLargeFiles)->Apply(transferArgs);

// The same with the reads kept in flight per file pinned (the files in flight tuned), for
// comparison with the tuned reads above: 4 was the fixed number before they tuned themselves.
void BM_LatencyRunLargeFilesPinnedReads(benchmark::State& state) {
    runBesideCp(state, 3, 1, 40'000'000, bench::filespaceLatency(), 0,
                static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_LatencyRunLargeFilesPinnedReads)
    ->ArgName("readsAhead")
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A filespace on a far continent, 60 ms per read request: more in flight pays even more.
void BM_FarRunSmallFiles(benchmark::State& state) {
    runBesideCp(state, 20, 10, 200'000, bench::farLatency(), int(state.range(0)));
}
BENCHMARK(BM_FarRunSmallFiles)->Apply(transferArgs);

// Many large files in flight at once, each tuning its reads ahead: the memory they hold in
// chunks (chunk_peak_MiB) stays within the run's read budget, where 48 files at the fixed
// four reads ahead held up to 240 MiB.
void BM_LatencyRunManyLargeFiles(benchmark::State& state) {
    constexpr int kFiles = 48;
    const int transfers = static_cast<int>(state.range(0));
    TempTree tree;
    bench::addSkus(tree, kFiles, 1, 4'000'000);
    const std::string runDest = tree.path("home/Desktop/pix-hauled");
    for (auto _ : state) {
        double runSeconds = 0;
        bool runOk = false;
        {
            auto mount = bench::mountLatency(state, tree.root() / "vault");
            if (!mount) break;
            const worker::Config job =
                bench::renderJob(worker::textOf(mount->mountPoint()), runDest);
            runSeconds =
                bench::secondsOf([&] { runOk = bench::runJob(state, job, transfers, kFiles); });
        }
        bench::removeTree(runDest);
        if (!runOk) break;
        state.SetIterationTime(runSeconds);
    }
}
BENCHMARK(BM_LatencyRunManyLargeFiles)
    ->ArgName("transfers")
    ->Arg(0)
    ->Arg(48)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// copy_driver, which the build puts beside this program.
std::string copyDriver() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return worker::textOf((ec ? fs::path(".") : self.parent_path()) / "copy_driver");
}

// A figure of copy_driver's report ("peak_kib 1234"), in MiB; negative when missing.
double reportedMiB(const std::string& report, const std::string& name) {
    const std::size_t at = report.find(name + " ");
    if (at == std::string::npos) return -1;
    return std::atof(report.c_str() + at + name.size() + 1) / 1024.0;
}

// The run's peak resident memory, which its read budget bounds: the chunks of every file in
// flight come from a pool of the run's, so what the process holds beyond its base stays
// near the budget however the files come and go.
void BM_LatencyRunPeakMemory(benchmark::State& state) {
    constexpr int kFiles = 60;
    TempTree tree;
    bench::addSkus(tree, kFiles, 1, std::int64_t{64} << 20);
    const std::string runDest = tree.path("home/Desktop/pix-hauled");
    for (auto _ : state) {
        std::string report;
        bool runOk = false;
        double runSeconds = 0;
        {
            auto mount = bench::mountLatency(state, tree.root() / "vault");
            if (!mount) break;
            const std::vector<std::string> argv = {copyDriver(), "from",
                                                   worker::textOf(mount->mountPoint()), runDest};
            runSeconds = bench::secondsOf([&] { runOk = bench::runTool(argv, report); });
        }
        bench::removeTree(runDest);
        const double peak = reportedMiB(report, "peak_kib");
        const double base = reportedMiB(report, "base_kib");
        if (!runOk || report.find("copied " + std::to_string(kFiles) + "\n") != 0 || peak < 0 ||
            base < 0) {
            state.SkipWithError(("the run did not copy every file: " + report).c_str());
            break;
        }
        state.SetIterationTime(runSeconds);
        state.counters["peak_MiB"] = peak;
        state.counters["base_MiB"] = base;
        state.counters["over_base_MiB"] = peak - base;
    }
}
BENCHMARK(BM_LatencyRunPeakMemory)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LatencyPlanSkuFolders(benchmark::State& state) {
    constexpr int kSkus = 2000;
    TempTree tree;
    bench::addSkus(tree, kSkus, 2, 1000);
    const fs::path vault = tree.root() / "vault";
    for (auto _ : state) {
        double findSeconds = 0;
        bool findOk = false;
        {
            auto mount = bench::mountLatency(state, vault);
            if (!mount) break;
            const std::string dir = productTypeOnMount(*mount);
            findSeconds = bench::secondsOf([&] { findOk = bench::runTool({"find", dir}); });
        }
        if (!findOk) {
            state.SkipWithError("find failed");
            break;
        }
        double planSeconds = 0;
        worker::planResult planned;
        {
            auto mount = bench::mountLatency(state, vault);
            if (!mount) break;
            const worker::Config job =
                bench::renderJob(worker::textOf(mount->mountPoint()), tree.path("dest"));
            planSeconds = bench::secondsOf([&] { planned = worker::plan(std::stop_token{}, job); });
        }
        const worker::Error& err = planned.error;
        if (err || planned.skuCount != kSkus || planned.files.size() != 2 * kSkus) {
            state.SkipWithError(("planning did not find every file: " + err.text()).c_str());
            break;
        }
        state.SetIterationTime(planSeconds);
        state.counters["find_seconds"] = findSeconds;
        state.counters["vs_find"] = findSeconds / planSeconds;
    }
}
BENCHMARK(BM_LatencyPlanSkuFolders)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
