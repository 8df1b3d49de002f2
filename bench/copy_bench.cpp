// Copy throughput: a run of many small files (files per second, planning included) and one
// large file streamed through the 1 MiB buffer (bytes per second).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stop_token>
#include <string>

#include "support/fixture_tree.h"
#include "worker/base/file_stamp.h"
#include "worker/base/paths.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/run_job.h"

namespace {

namespace fs = std::filesystem;
using pixhaul::testing::TempTree;
namespace worker = pixhaul::worker;

void BM_RunManySmallFiles(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    // Files go round the folders by i % kSkus, so 1000 files make 100 in each.
    constexpr int kSkus = 10;
    TempTree tree;
    for (int i = 0; i < files; ++i)
        tree.file("vault/2026/products/tavor_studio/luminaires/TQ" + std::to_string(i % kSkus) +
                      "/product_images/images/renders/img_" + std::to_string(i) + ".tif",
                  8 * 1024);
    worker::Config job;
    job.ScanRoot = tree.path("vault");
    job.Year = "2026";
    job.ProductType = "luminaires";
    job.Brands = {"tavor_studio"};
    job.Categories = {"renders"};
    job.DestBase = tree.path("dest");
    for (auto _ : state) {
        const worker::RunResult r = worker::Run(std::stop_token{}, nullptr, {}, job);
        if (r.error || r.counts.Copied != files) state.SkipWithError("run did not copy every file");
        state.PauseTiming();
        // Clears the destination with the clock stopped, so that each iteration copies into an
        // empty place and the removal isn't counted.
        fs::remove_all(tree.root() / "dest");
        state.ResumeTiming();
    }
    // Turns the time into files per second: 5 iterations of 1000 files count as 5000 items.
    state.SetItemsProcessed(state.iterations() * files);
}
// Rates use elapsed time, since the CPU time of the benchmark's thread would leave out waiting for
// the disk and work on other threads.
BENCHMARK(BM_RunManySmallFiles)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyOneLargeFile(benchmark::State& state) {
    // The argument is in MiB: 256 << 20 is 268,435,456 bytes.
    const std::int64_t size = state.range(0) << 20;
    TempTree tree;
    const fs::path srcPath = tree.file("src/big.tif", size);
    // Planned once, outside the timing: the source doesn't change between iterations, so its size
    // and modified time stay valid for all of them.
    const worker::PlannedCopy file{worker::textOf(srcPath), tree.path("dest/big.tif"), size,
                                   worker::readStamp(srcPath).stamp.modified};
    for (auto _ : state) {
        const worker::CopyOutcome out = worker::copyFile(std::stop_token{}, file, {}, {});
        // No error isn't enough: `copied` must be set too, or an iteration that moved no bytes
        // would count towards the throughput.
        if (out.error || !out.copied) state.SkipWithError("copy failed");
        state.PauseTiming();
        // Removes just the file; the dest folder stays for the next iteration.
        fs::remove(tree.root() / "dest/big.tif");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CopyOneLargeFile)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
