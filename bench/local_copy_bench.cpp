// The engine on the local disk beside cp -r of the same folder: 2,000 files of 200 KB and
// 15 files of 40 MB, source and destination on one file system. The reported time is Run's;
// the counters give cp -r's time in the same repetition (cp_seconds) and cp's time divided
// by Run's (vs_cp: above 1 Run is faster; for the large files it is also the ratio of
// throughputs). Dirty pages are written out before each copy, so neither inherits the
// other's write-back. Medians over the repetitions are the figures to quote.
//
// The argument "transfers" is the number of files Run copies at once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "support/fixture_tree.h"

namespace {

namespace bench = pixhaul::bench;
namespace worker = pixhaul::worker;
using pixhaul::testing::TempTree;

constexpr int kRepetitions = 3;

// Built once per program and removed when it ends: writing the sources takes longer than
// the copies.
const TempTree& treeOf(int skus, int perSku, std::int64_t size) {
    static std::map<std::int64_t, std::unique_ptr<TempTree>> trees;
    auto& tree = trees[size];
    if (!tree) {
        tree = std::make_unique<TempTree>();
        bench::addSkus(*tree, skus, perSku, size);
    }
    return *tree;
}

void runBesideCp(benchmark::State& state, int skus, int perSku, std::int64_t size) {
    const int transfers = static_cast<int>(state.range(0));
    const TempTree& tree = treeOf(skus, perSku, size);
    const std::string from = tree.path(bench::productTypeRel());
    const std::string cpDest = tree.path("cp-copy");
    const std::string runDest = tree.path("home/Desktop/pix-hauled");
    const worker::Config job = bench::renderJob(tree.path("vault"), runDest);
    for (auto _ : state) {
        ::sync();
        bool cpOk = false;
        const double cpSeconds = bench::secondsOf([&] {
            cpOk = bench::runTool({"cp", "-r", from, cpDest});
        });
        bench::removeTree(cpDest);
        if (!cpOk) {
            state.SkipWithError("cp -r failed");
            break;
        }
        ::sync();
        bool runOk = false;
        const double runSeconds = bench::secondsOf(
            [&] { runOk = bench::runJob(state, job, transfers, std::int64_t(skus) * perSku); });
        bench::removeTree(runDest);
        if (!runOk) break;
        state.SetIterationTime(runSeconds);
        state.counters["cp_seconds"] = cpSeconds;
        state.counters["vs_cp"] = cpSeconds / runSeconds;
    }
}

void BM_LocalRunSmallFiles(benchmark::State& state) { runBesideCp(state, 200, 10, 200'000); }
BENCHMARK(BM_LocalRunSmallFiles)
    ->ArgName("transfers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Arg(12)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LocalRunLargeFiles(benchmark::State& state) { runBesideCp(state, 15, 1, 40'000'000); }
BENCHMARK(BM_LocalRunLargeFiles)
    ->ArgName("transfers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Arg(12)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
