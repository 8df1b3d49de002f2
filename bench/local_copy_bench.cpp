// The engine on the local disk beside cp -r of the same folder: 2,000 files of 200 KB and
// 15 files of 40 MB, source and destination on one file system. The reported time is Run's;
// the counters give cp -r's time in the same repetition (cp_seconds), cp's time divided
// by Run's (vs_cp: above 1 Run is faster; for the large files it is also the ratio of
// throughputs), Run's over cp's (of_cp), and the system time of each (sys_seconds,
// cp_sys_seconds) with Run's over cp's (sys_of_cp). Dirty pages are written out before each copy,
// so neither inherits the other's write-back. Medians over the repetitions are the figures to
// quote.
//
// The argument "transfers" is the number of files Run copies at once; 0 lets the run tune
// it (the default), and most_transfers says how far it went.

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
        const bench::Timing cp = bench::timingOf(
            [&] {
                cpOk = bench::runTool({"cp", "-r", from, cpDest});
            },
            true);
        bench::removeTree(cpDest);
        if (!cpOk) {
            state.SkipWithError("cp -r failed");
            break;
        }
        ::sync();
        bool runOk = false;
        const bench::Timing run = bench::timingOf(
            [&] { runOk = bench::runJob(state, job, transfers, std::int64_t(skus) * perSku); },
            false);
        bench::removeTree(runDest);
        if (!runOk) break;
        state.SetIterationTime(run.wall);
        state.counters["cp_seconds"] = cp.wall;
        state.counters["vs_cp"] = cp.wall / run.wall;
        // The goals are stated as the run's figures over cp's.
        state.counters["of_cp"] = run.wall / cp.wall;
        state.counters["sys_seconds"] = run.system;
        state.counters["cp_sys_seconds"] = cp.system;
        state.counters["sys_of_cp"] = cp.system > 0 ? run.system / cp.system : 0;
    }
}

// Pinned numbers of files in flight, for comparison, and 0: tuned as the run goes (what
// the window does).
void transferArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("transfers");
    for (int n : {0, 1, 2, 4, 6, 8, 12}) b->Arg(n);
    b->Iterations(1)->Repetitions(kRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_LocalRunSmallFiles(benchmark::State& state) { runBesideCp(state, 200, 10, 200'000); }
BENCHMARK(BM_LocalRunSmallFiles)->Apply(transferArgs);

void BM_LocalRunLargeFiles(benchmark::State& state) { runBesideCp(state, 15, 1, 40'000'000); }
BENCHMARK(BM_LocalRunLargeFiles)->Apply(transferArgs);

}  // namespace
