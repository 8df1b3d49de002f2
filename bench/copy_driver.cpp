// One run of the engine as a program of its own, so that tools that watch a whole process
// (strace -c -f, /usr/bin/time) see the run and nothing else. Four steps:
//   copy_driver make <folder> <SKU folders> <files per SKU> <bytes per file>
//   copy_driver run <folder> <destination> [transfers, 0: tuned]
//   copy_driver from <filespace root> <destination> [transfers, 0: tuned]
//   copy_driver plan <filespace root> <destination>
// `make` writes the renders under <folder>/vault as the benchmarks lay them out; `run`
// copies them all to <destination>, which must not hold them yet, and says how many.
// `from` does the same from a filespace root (a mount of such a vault) and then says the
// process's resident memory before the run and its peak, in KiB ("base_kib 1234",
// "peak_kib 5678"), for the latency benchmark's memory figure. `plan` only plans that copy
// (walk and plan, nothing copied), says how many files it would copy ("planned 100000")
// and the same two figures: the plan's own peak.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>

#include "bench_support.h"
#include "worker/base/paths.h"
#include "worker/planning/plan.h"

namespace {

namespace bench = pixhaul::bench;
namespace worker = pixhaul::worker;

int usage() {
    std::fprintf(stderr,
                 "usage: copy_driver make <folder> <skus> <files per sku> <bytes>\n"
                 "       copy_driver run <folder> <destination> [transfers]\n"
                 "       copy_driver from <filespace root> <destination> [transfers]\n"
                 "       copy_driver plan <filespace root> <destination>\n");
    return 2;
}

int run(const std::string& scanRoot, const std::string& dest, int transfers) {
    worker::RunOptions options;
    options.transfers = transfers;
    const worker::Config job = bench::renderJob(scanRoot, dest);
    const worker::RunResult r = worker::Run(std::stop_token{}, nullptr, {}, job, options);
    std::printf("copied %lld%s%s\n", static_cast<long long>(r.counts.Copied), r.error ? ": " : "",
                r.error.text().c_str());
    return r.error ? 1 : 0;
}

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 where there is none.
long long statusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::atoll(line.c_str() + field.size() + 1);
    return -1;
}

int runMeasured(const std::string& scanRoot, const std::string& dest, int transfers) {
    const long long base = statusKib("VmRSS");
    const int status = run(scanRoot, dest, transfers);
    std::printf("base_kib %lld\npeak_kib %lld\n", base, statusKib("VmHWM"));
    return status;
}

int planMeasured(const std::string& scanRoot, const std::string& dest) {
    const long long base = statusKib("VmRSS");
    const worker::planResult p = worker::plan(std::stop_token{}, bench::renderJob(scanRoot, dest));
    std::printf("planned %zu%s%s\n", p.files.size(), p.error ? ": " : "", p.error.text().c_str());
    std::printf("base_kib %lld\npeak_kib %lld\n", base, statusKib("VmHWM"));
    return p.error ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string step = argc > 1 ? argv[1] : "";
    if (step == "make" && argc == 6) {
        bench::addSkus(std::filesystem::path(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoll(argv[5]));
        return 0;
    }
    const int transfers = argc == 5 ? std::atoi(argv[4]) : 0;
    if (step == "run" && (argc == 4 || argc == 5))
        return run(worker::textOf(std::filesystem::path(argv[2]) / "vault"), argv[3], transfers);
    if (step == "from" && (argc == 4 || argc == 5)) return runMeasured(argv[2], argv[3], transfers);
    if (step == "plan" && argc == 4) return planMeasured(argv[2], argv[3]);
    return usage();
}
