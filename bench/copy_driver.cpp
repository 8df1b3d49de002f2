// One run of the engine as a program of its own, so that tools that watch a whole process
// (strace -c -f, /usr/bin/time) see the run and nothing else. Two steps:
//   copy_driver make <folder> <SKU folders> <files per SKU> <bytes per file>
//   copy_driver run <folder> <destination> [transfers, 0: tuned]
// `make` writes the renders under <folder>/vault as the benchmarks lay them out; `run`
// copies them all to <destination>, which must not hold them yet, and says how many.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stop_token>
#include <string>

#include "bench_support.h"
#include "worker/base/paths.h"

namespace {

namespace bench = pixhaul::bench;
namespace worker = pixhaul::worker;

int usage() {
    std::fprintf(stderr,
                 "usage: copy_driver make <folder> <skus> <files per sku> <bytes>\n"
                 "       copy_driver run <folder> <destination> [transfers]\n");
    return 2;
}

int run(const std::string& folder, const std::string& dest, int transfers) {
    worker::RunOptions options;
    options.transfers = transfers;
    const worker::Config job =
        bench::renderJob(worker::textOf(std::filesystem::path(folder) / "vault"), dest);
    const worker::RunResult r = worker::Run(std::stop_token{}, nullptr, {}, job, options);
    std::printf("copied %lld%s%s\n", static_cast<long long>(r.copied), r.error ? ": " : "",
                r.error.text().c_str());
    return r.error ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string step = argc > 1 ? argv[1] : "";
    if (step == "make" && argc == 6) {
        bench::addSkus(std::filesystem::path(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoll(argv[5]));
        return 0;
    }
    if (step == "run" && (argc == 4 || argc == 5))
        return run(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 0);
    return usage();
}
