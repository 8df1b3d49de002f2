// A run in a process of its own, for tests of what one process's run does to another's (two
// runs into one destination, a run killed part way) and of runs under the process's own limits.
//
//   worker_run_child <filespace root> <destination> <flat 0|1> [nofile=N] [nproc=N]
//
// nofile lowers the process's soft limit of open files to N; nproc lets it start no more than
// N threads in all (as root, which that limit does not bind, the process first becomes the
// user nobody).
// Copies the run fixture's job (2026, tavor_studio, luminaires, renders, all formats), one
// log line per stdout line, flushed as it comes. Exit status: 0 copied, 3 the destination is
// another run's, 4 the destination cannot be used, 5 a file failed, 1 any other end, 2 usage.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "worker/base/channel.h"
#include "worker/copying/run_job.h"

namespace {

using namespace pixhaul::worker;

bool lower(int resource, const std::string& value) {
    rlimit now{};
    if (::getrlimit(resource, &now) != 0) return false;
    now.rlim_cur = static_cast<rlim_t>(std::strtoull(value.c_str(), nullptr, 10));
    return ::setrlimit(resource, &now) == 0;
}

// The value of "key=value" among the arguments after the third; empty when absent.
std::string option(int argc, char** argv, const std::string& key) {
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with(key + "=")) return arg.substr(key.size() + 1);
    }
    return {};
}

bool limitThreads(const std::string& value) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return false;
    return lower(RLIMIT_NPROC, value);
}

int statusOf(const RunResult& result) {
    const Error& err = result.error;
    if (err.is(ErrDestinationBusy)) return 3;
    if (err.is(ErrDestinationUnusable)) return 4;
    if (err) return 1;
    return result.counts.Failed > 0 ? 5 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string nofile = option(argc, argv, "nofile");
    const std::string nproc = option(argc, argv, "nproc");
    if (!nofile.empty() && !lower(RLIMIT_NOFILE, nofile)) return 2;
    Config job;
    job.ScanRoot = argv[1];
    job.DestBase = argv[2];
    job.FlattenOutput = std::string(argv[3]) == "1";
    job.Year = "2026";
    job.ProductType = "luminaires";
    job.Brands = {"tavor_studio"};
    job.Categories = {"renders"};
    job.Format = "all";
    Channel<std::string> log(256);
    std::thread printer([&] {
        while (auto line = log.receive()) {
            std::fputs((*line + "\n").c_str(), stdout);
            std::fflush(stdout);
        }
    });
    // Once the printer runs: the limit is on the run's threads.
    if (!nproc.empty() && !limitThreads(nproc)) return 2;
    const RunResult result = Run({}, &log, nullptr, job);
    printer.join();
    return statusOf(result);
}
