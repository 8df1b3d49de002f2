// One 40 MB file streamed by the chunk pump (reads in flight; with readsAhead 1 nearly one
// read at a time; on the local disk also the kernel's own copy), on a filespace
// with network latency (a fresh mount per measurement) and on the local disk; and on the
// local disk 200 files of 200 KB, where the pump's reader threads cost the most. The
// counter buffer_MiB is the pump's most memory for buffers per file, as its budget counted it.
//
// Arguments of the pump: readsAhead (chunks read ahead of the writer; 0 tuned as the file is
// read, the default) and chunk_KiB.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <system_error>

#include "bench_support.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/copy_file.h"
#include "worker/filespace/file_ends.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/source_file.h"

namespace {

namespace fs = std::filesystem;
namespace bench = pixhaul::bench;
namespace worker = pixhaul::worker;
using pixhaul::testing::TempTree;

constexpr std::int64_t kSize = 40'000'000;
constexpr std::int64_t kSmallSize = 200'000;
constexpr int kSmallFiles = 200;
constexpr int kRepetitions = 3;

// A ".part" file as a plain descriptor, the way the kernel's copy needs it.
class NativePart final : public worker::ByteWriter, public worker::NativeFile {
  public:
    explicit NativePart(std::string path)
        : path_(std::move(path)),
          fd_(::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
    ~NativePart() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    worker::Error write(std::span<const std::byte> data) override {
        return ::write(fd_, data.data(), data.size()) == ssize_t(data.size())
                   ? worker::Error{}
                   : worker::Error::message("short write");
    }
    Handle nativeHandle() const override { return fd_; }
    const std::string& nativePath() const override { return path_; }

  private:
    std::string path_;
    int fd_;
};

// The pump's settings with a budget that never refuses, there to count the buffers.
worker::PumpSettings settingsOf(const benchmark::State& state) {
    worker::PumpSettings s;
    s.readsAhead = static_cast<std::size_t>(state.range(0));
    s.chunkBytes = static_cast<std::size_t>(state.range(1)) * 1024;
    s.budget = std::make_shared<worker::ChunkBudget>(std::int64_t{1} << 40);
    return s;
}

void reportBuffers(benchmark::State& state, const worker::PumpSettings& s) {
    state.counters["buffer_MiB"] = double(s.budget->peak()) / double(1 << 20);
}

// A new file at `dest`, replacing what an earlier iteration left there.
bool createFresh(const std::string& dest, worker::File& out) {
    std::error_code ignored;
    std::filesystem::remove(worker::pathOf(dest), ignored);
    return !worker::File::createNew(dest, out);
}

// The pump from `src` into `dest`, through the kernel's copy when `native`.
bool copyWithPump(const std::string& src, const std::string& dest, const worker::PumpSettings& s,
                  bool native, std::int64_t size = kSize) {
    auto in = std::make_shared<worker::SourceFile>();
    if (worker::SourceFile::openForReading(src, *in)) return false;
    if (native) {
        NativePart out(dest);
        return out.ok() && !worker::pumpChunks(std::stop_token{}, out, in, size, {}, s);
    }
    worker::File out;
    if (!createFresh(dest, out)) return false;
    const worker::Error err = worker::pumpChunks(std::stop_token{}, out, in, size, {}, s);
    return !err && !out.close();
}

// ---- on the latency filespace ----

void onLatency(benchmark::State& state,
               const std::function<bool(const std::string&, const std::string&)>& copy) {
    TempTree tree;
    tree.file("vault/big.tif", kSize);
    const std::string dest = tree.path("big.tif.part");
    for (auto _ : state) {
        auto mount = bench::mountLatency(state, tree.root() / "vault");
        if (!mount) break;
        const std::string src = worker::textOf(mount->path("big.tif"));
        bool ok = false;
        const double seconds = bench::secondsOf([&] { ok = copy(src, dest); });
        if (!ok) {
            state.SkipWithError("the copy failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_PumpLatencyFile(benchmark::State& state) {
    const worker::PumpSettings s = settingsOf(state);
    onLatency(state, [&](const std::string& src, const std::string& dest) {
        return copyWithPump(src, dest, s, false);
    });
    reportBuffers(state, s);
}
BENCHMARK(BM_PumpLatencyFile)
    ->ArgNames({"readsAhead", "chunk_KiB"})
    ->Args({0, 1024})
    ->Args({1, 1024})
    ->Args({4, 1024})
    ->Args({8, 1024})
    ->Args({16, 1024})
    ->Args({32, 1024})
    ->Args({4, 256})
    ->Args({16, 256})
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- on the local disk ----

void onLocalDisk(benchmark::State& state,
                 const std::function<bool(const std::string&, const std::string&)>& copy) {
    TempTree tree;
    const std::string src = worker::textOf(tree.file("big.tif", kSize));
    const std::string dest = tree.path("big.tif.part");
    for (auto _ : state) {
        // Each copy makes a new file, as a run does, with nothing left to write back.
        state.PauseTiming();
        fs::remove(worker::pathOf(dest));
        ::sync();
        state.ResumeTiming();
        if (!copy(src, dest)) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

// The third argument: 1 lets the kernel copy (both ends plain local files), 0 streams.
void BM_PumpLocalFile(benchmark::State& state) {
    worker::PumpSettings s = settingsOf(state);
    const bool native = state.range(2) != 0;
    s.kernelCopy = native;  // a File is a plain descriptor too: without this the kernel copies
    onLocalDisk(state, [&](const std::string& src, const std::string& dest) {
        return copyWithPump(src, dest, s, native);
    });
    reportBuffers(state, s);
}
BENCHMARK(BM_PumpLocalFile)
    ->ArgNames({"readsAhead", "chunk_KiB", "kernel"})
    ->Args({0, 1024, 0})
    ->Args({4, 1024, 0})
    ->Args({4, 1024, 1})
    ->Repetitions(kRepetitions)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void onLocalSmallFiles(benchmark::State& state,
                       const std::function<bool(const std::string&, const std::string&)>& copy) {
    TempTree tree;
    for (int i = 0; i < kSmallFiles; ++i)
        tree.file("src/" + std::to_string(i) + ".tif", kSmallSize);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kSmallFiles; ++i)
            fs::remove(tree.root() / (std::to_string(i) + ".tif.part"));
        ::sync();
        state.ResumeTiming();
        for (int i = 0; i < kSmallFiles; ++i) {
            const std::string name = std::to_string(i) + ".tif";
            if (!copy(tree.path("src/" + name), tree.path(name + ".part"))) {
                state.SkipWithError("the copy failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallFiles);
}

void BM_PumpLocalSmallFiles(benchmark::State& state) {
    worker::PumpSettings s = settingsOf(state);
    const bool native = state.range(2) != 0;
    s.kernelCopy = native;  // a File is a plain descriptor too: without this the kernel copies
    onLocalSmallFiles(state, [&](const std::string& src, const std::string& dest) {
        return copyWithPump(src, dest, s, native, kSmallSize);
    });
    reportBuffers(state, s);
}
BENCHMARK(BM_PumpLocalSmallFiles)
    ->ArgNames({"readsAhead", "chunk_KiB", "kernel"})
    ->Args({0, 1024, 0})
    ->Args({4, 1024, 0})
    ->Args({4, 1024, 1})
    ->Repetitions(kRepetitions)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
