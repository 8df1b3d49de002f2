#pragma once
// Shared pieces of the copy benchmarks: filespace trees of SKU folders, a fresh mount of the
// test filesystem with a network filespace's latency, the job that copies a tree, the
// standard tools (cp, find) the engine is compared with, and a stopwatch.
//
// The latency is that of a LucidLink-like mount as first measured for these benchmarks:
// 20 ms per read request, 1 ms per open, 0.2 ms per metadata call, names and attributes
// kept by the kernel for 1 s.
//
// POSIX only (the benchmarks run where the test filesystem does). Thread-safety:
// everything here runs on the benchmark's own thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fixture_tree.h"
#include "support/stallfs.h"
#include "worker/base/catalog.h"
#include "worker/copying/run_job.h"

namespace pixhaul::bench {

inline constexpr const char* kYear = "2026";
inline constexpr const char* kBrand = "tavor_studio";
inline constexpr const char* kProductType = "luminaires";

// vault/2026/products/tavor_studio/luminaires, where the SKU folders go.
std::string productTypeRel();

// `skus` SKU folders (SKU0000, SKU0001, ...) with `filesPerSku` renders of `size` bytes
// each under `root`/productTypeRel(). Every file has the same bytes; the copies do not care.
void addSkus(const testing::TempTree& tree, int skus, int filesPerSku, std::int64_t size);
// The same under any folder.
void addSkus(const std::filesystem::path& root, int skus, int filesPerSku, std::int64_t size);

// The job that copies every render of the tree's vault to `destBase`.
worker::Config renderJob(const std::string& scanRoot, const std::string& destBase);

// Run with `transfers` files copied at once (0: tuned as the run goes, the default); false,
// with the benchmark skipped and told why, unless it copied every file. A tuned run keeps
// the most files it had in flight in the counter "most_transfers"; every run keeps the most
// memory its files held in chunks read ahead in "chunk_peak_MiB".
// `readsAhead` pins the reads kept in flight per file (0: tuned, the default).
bool runJob(benchmark::State& state, const worker::Config& job, int transfers,
            std::int64_t wantCopied, std::size_t readsAhead = 0);

// Runs a standard tool (no shell), its output thrown away; false unless it exits with 0.
bool runTool(const std::vector<std::string>& argv);
// The same, keeping what it writes on its standard output in `output`.
bool runTool(const std::vector<std::string>& argv, std::string& output);

// Seconds `work` takes on the steady clock.
double secondsOf(const std::function<void()>& work);

// Wall and system seconds of `work`: the system time of this process (all its threads), or
// with `children` that of the child processes it waited for meanwhile.
struct Timing {
    double wall = 0;
    double system = 0;
};
Timing timingOf(const std::function<void()>& work, bool children);

// Removes a folder and everything in it, ignoring failures.
void removeTree(const std::string& path);

// The figures above.
testing::StallFs::Latency filespaceLatency();
// A filespace on a far continent: the same, but 60 ms per read request.
testing::StallFs::Latency farLatency();

// A fresh latency mount of `source`, so that no names or bytes are cached from an earlier
// measurement. Null, with the benchmark skipped and told why, where FUSE cannot be mounted.
std::unique_ptr<testing::StallFs> mountLatency(
    benchmark::State& state, const std::filesystem::path& source,
    const testing::StallFs::Latency& latency = filespaceLatency());

}  // namespace pixhaul::bench
