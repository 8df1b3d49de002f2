/*
 * Builds vault trees for the copy benchmarks, mounts them with added latency, and runs and times
 * the engine and the standard tools over them. addSkus writes below productTypeRel(), and
 * renderJob takes its year, brand and product type from the same constants, so a job looks where
 * the files were put. runJob and mountLatency report a failure both in their return value and by
 * marking the benchmark skipped, so a caller only has to leave its loop. Tools run as child
 * processes through spawnTool, which waits for them before it returns; timingOf depends on that to
 * see their system time.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stop_token>
#include <system_error>
#include <variant>

#include "worker/base/paths.h"
#include "worker/copying/chunk_budget.h"

extern char** environ;

namespace pixhaul::bench {

namespace fs = std::filesystem;

std::string productTypeRel() {
    return std::string("vault/") + kYear + "/products/" + kBrand + "/" + kProductType;
}

void addSkus(const testing::TempTree& tree, int skus, int filesPerSku, std::int64_t size) {
    addSkus(tree.root(), skus, filesPerSku, size);
}

void addSkus(const fs::path& root, int skus, int filesPerSku, std::int64_t size) {
    // One file's bytes, written as often as needed: building a 40 MB text per file would
    // take longer than the copies measured.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The alphabet over and over: byte 0 is 'a', byte 25 'z', byte 26 'a' again.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    for (int s = 0; s < skus; ++s) {
        // Room for any non-negative int: %04d pads short numbers but doesn't cut long ones, and
        // ten digits need 3 + 10 + 1 = 14 bytes.
        char sku[16];
        std::snprintf(sku, sizeof sku, "SKU%04d", s);
        const fs::path dir =
            root / (productTypeRel() + "/" + sku + "/product_images/images/renders");
        fs::create_directories(dir);
        for (int f = 0; f < filesPerSku; ++f) {
            std::ofstream out(dir / ("render_" + std::to_string(f) + ".tif"), std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
}

worker::Config renderJob(const std::string& scanRoot, const std::string& destBase) {
    worker::Config job;
    job.ScanRoot = scanRoot;
    job.Year = kYear;
    job.ProductType = kProductType;
    job.Brands = {kBrand};
    job.Categories = {"renders"};
    job.DestBase = destBase;
    return job;
}

bool runJob(benchmark::State& state, const worker::Config& job, int transfers,
            std::int64_t wantCopied, std::size_t readsAhead) {
    worker::RunOptions options;
    options.transfers = transfers;
    options.readsAhead = readsAhead;
    // Set here rather than left to the run, because its peak is read below once the run is over.
    options.readBudget = worker::defaultReadBudget();
    // Followed here rather than through Run, which would follow it in lockstep.
    worker::RunJob run(job, options);
    int most = 0;
    worker::RunResult r;
    // next() has to be called until it returns nothing; the result comes with the RunEnded event
    // and is moved out of it, as the event lives only for one pass.
    while (std::optional<worker::RunEvent> event = run.next()) {
        if (const auto* tuned = std::get_if<worker::TransfersTuned>(&*event))
            most = std::max(most, tuned->files);
        if (auto* end = std::get_if<worker::RunEnded>(&*event)) r = std::move(end->result);
    }
    // Only a tuned run gets this counter: with transfers pinned at 12 it is absent rather than 0.
    if (transfers <= 0) state.counters["most_transfers"] = most;
    state.counters["chunk_peak_MiB"] = double(options.readBudget->peak()) / double(1 << 20);
    // The count is checked as well as the error, so a run that ends without one but copied 199 of
    // 200 files still fails.
    if (r.error || r.counts.Copied != wantCopied) {
        state.SkipWithError(("the run did not copy every file: " + r.error.text()).c_str());
        return false;
    }
    return true;
}

namespace {

// Runs `argv` with its standard output on `outFd` (-1: thrown away); false unless it exits
// with 0. `whileRunning` (may be empty) runs meanwhile, before the tool is waited for.
bool spawnTool(const std::vector<std::string>& argv, int outFd,
               const std::function<void()>& whileRunning) {
    std::vector<char*> args;
    // The pointers borrow from `argv`, which must hold at least the program's name and outlive the
    // spawn.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd < 0) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        // The duplicate on descriptor 1 doesn't inherit close-on-exec, so it survives into the
        // tool while the pipe's own two ends are closed there.
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    }
    pid_t pid = 0;
    // Looks a bare name such as "cp" up in PATH and takes a name with a slash as a path. The error
    // is the return value, not errno.
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return false;
    // Has to come before waitpid: a tool that fills the pipe blocks until someone reads it, and
    // waiting first would then never end.
    if (whileRunning) whileRunning();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool runTool(const std::vector<std::string>& argv) { return spawnTool(argv, -1, {}); }

bool runTool(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    bool writeEndOpen = true;
    // The lambda runs only if the tool was started, hence the flag that tells who closes the write
    // end.
    const bool ok = spawnTool(argv, fds[1], [&] {
        ::close(fds[1]);  // the tool holds its own: the reads below end when it exits
        writeEndOpen = false;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // 0 is the end of the output; a read error also stops here and keeps what was read so
            // far.
            if (n <= 0) break;
            output.append(buf, static_cast<std::size_t>(n));
        }
    });
    if (writeEndOpen) ::close(fds[1]);  // the tool never started
    ::close(fds[0]);
    return ok;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {
// The total since the process began, so callers take differences. For children it covers only
// those already waited for.
double systemSeconds(bool children) {
    rusage usage{};
    ::getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

Timing timingOf(const std::function<void()>& work, bool children) {
    const double before = systemSeconds(children);
    Timing t;
    t.wall = secondsOf(work);
    t.system = systemSeconds(children) - before;
    return t;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(worker::pathOf(path), ec);
}

testing::StallFs::Latency filespaceLatency() {
    using namespace std::chrono_literals;
    // Given by position, so the values must stay in the order Latency expects.
    return {20ms, 1ms, 200us, 1000ms};
}

testing::StallFs::Latency farLatency() {
    using namespace std::chrono_literals;
    testing::StallFs::Latency far = filespaceLatency();
    far.read = 60ms;
    return far;
}

// The caller owns the mount and should let go of it before asking for the next, as the benchmarks
// do with an inner block per measurement.
std::unique_ptr<testing::StallFs> mountLatency(benchmark::State& state, const fs::path& source,
                                               const testing::StallFs::Latency& latency) {
    std::string why;
    if (!testing::StallFs::available(&why)) {
        state.SkipWithError(
            ("FUSE cannot be mounted here, so there is no latency filespace: " + why).c_str());
        return nullptr;
    }
    auto mount = std::make_unique<testing::StallFs>(source, latency);
    if (!mount->mount(&why)) {
        state.SkipWithError(("cannot mount the latency filespace: " + why).c_str());
        return nullptr;
    }
    return mount;
}

}  // namespace pixhaul::bench
