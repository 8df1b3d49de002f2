#include "run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "bytes.h"
#include "copy_file.h"
#include "long_path.h"
#include "paths.h"
#include "plan.h"

namespace pixhaul::worker {

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
constexpr auto kReportInterval = std::chrono::milliseconds(100);

std::string num(std::int64_t n) { return std::to_string(n); }

// The counters of one run and its two ways out: log lines and progress reports.
class RunState {
  public:
    RunState(Channel<std::string>* log, const ProgressFn& progress)
        : log_(log), progress_(progress) {}
    // The log is closed exactly once, on whatever way the run ends.
    ~RunState() {
        if (log_) log_->close();
    }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    void logf(std::string line) {
        if (log_) log_->send(std::move(line));
    }

    // Reports at most every 100 ms while bytes flow; forced reports always go out.
    void report(std::int64_t done, bool forced) {
        if (!progress_) return;
        const auto now = SteadyClock::now();
        if (!forced && now - lastReport < kReportInterval) return;
        lastReport = now;
        progress_(Progress{done, totalFiles, failed, bytes, totalBytes});
    }

    std::int64_t totalFiles = 0;
    std::int64_t totalBytes = 0;
    std::int64_t bytes = 0;
    std::int64_t copied = 0;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;
    SteadyClock::time_point lastReport;

  private:
    Channel<std::string>* const log_;
    const ProgressFn& progress_;
};

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// One line per chosen category, in table order: its files and the SKU folders they span.
void logCategories(RunState& st, const planResult& p, const Config& job) {
    std::map<std::string, std::int64_t> fileCount;
    std::map<std::string, std::set<std::string>> skus;
    for (std::size_t i = 0; i < p.files.size(); ++i) {
        ++fileCount[p.categoryOf[i]];
        skus[p.categoryOf[i]].insert(p.skuOf[i]);
    }
    for (const Choice& row : Categories) {
        if (std::find(job.Categories.begin(), job.Categories.end(), row.Key) ==
            job.Categories.end())
            continue;
        const auto folders = static_cast<std::int64_t>(skus[row.Key].size());
        st.logf(row.Label + ": " + num(fileCount[row.Key]) + " files in " + num(folders) +
                " SKU folders");
    }
}

// The free space on the drive that will hold `dest`, asked of its nearest existing folder
// (the destination itself may not exist yet); nothing when it cannot be found out.
std::optional<std::int64_t> freeSpaceFor(const std::string& dest) {
    std::error_code ec;
    for (fs::path p = pathOf(dest); !p.empty(); p = p.parent_path()) {
        if (fs::exists(longPath(p), ec)) {
            const fs::space_info space = fs::space(longPath(p), ec);
            if (ec) return std::nullopt;
            constexpr auto kMost =
                static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max());
            return static_cast<std::int64_t>(std::min(space.available, kMost));
        }
        if (p == p.parent_path()) break;
    }
    return std::nullopt;
}

// Room before the first byte: the files not already there must fit on the destination's
// drive. Only when the whole plan would not fit is each file looked at. A drive that fills
// up during the run anyway fails file by file.
Error checkRoom(const planResult& p, const std::string& destBase) {
    const std::optional<std::int64_t> free = freeSpaceFor(destBase);
    if (!free || p.totalBytes <= *free) return {};
    std::int64_t toCopy = 0;
    for (const PlannedCopy& f : p.files)
        if (!alreadyThere(f)) toCopy += f.Size;
    if (toCopy <= *free) return {};
    return Error::message("Not enough space on the Desktop's drive: " + FormatBytes(toCopy) +
                          " to copy, " + FormatBytes(*free) + " free.");
}

// Names are claimed before the first byte, so a run that is stopped or cut short still
// leaves each name with its source. A record that cannot be written costs only that
// certainty in a later run; the copies report their own failures.
void saveNameRecords(const planResult& p) {
    for (const auto& [folder, record] : p.nameRecords) {
        if (!record.changed()) continue;
        std::error_code ignored;
        fs::create_directories(longPath(pathOf(folder)), ignored);
        (void)record.save(folder);
    }
}

std::string fileName(const std::string& path) { return textOf(pathOf(path).filename()); }

RunResult copyAll(const std::stop_token& cancel, RunState& st, const planResult& p) {
    const std::string ofTotal = " of " + num(st.totalFiles) + " files.";
    st.lastReport = SteadyClock::now();
    st.report(0, true);
    for (std::size_t idx = 0; idx < p.files.size(); ++idx) {
        const auto i = static_cast<std::int64_t>(idx);
        const PlannedCopy& f = p.files[idx];
        if (cancel.stop_requested()) {
            st.logf("Stopped after " + num(i) + ofTotal);
            return {st.copied, ErrCancelled};
        }
        const std::int64_t before = st.bytes;
        const CopyOutcome out = copyFile(
            cancel, f,
            [&](std::int64_t n) {
                st.bytes += n;
                st.report(i, false);
            },
            [&] { st.logf(fileName(f.Dest)); });
        // A failure that left no ".part" behind is an ordinary failure even with a stop
        // pending; the stop then lands before the next file.
        if (out.error && out.partRemoved && cancel.stop_requested()) {
            st.logf("Stopped after " + num(i) + ofTotal + " The unfinished file was removed.");
            return {st.copied, ErrCancelled};
        }
        if (out.error) {
            ++st.failed;
            st.logf("Could not copy " + fileName(f.Dest) + ": " + failReason(out.error));
        } else if (out.copied) {
            ++st.copied;
        } else {
            ++st.skipped;
        }
        // A failed file's partial bytes are taken back.
        st.bytes = out.error ? before : before + f.Size;
        st.report(i + 1, true);
    }
    st.logf("Copied " + num(st.copied) + " of " + num(st.totalFiles) + " files (" +
            num(st.skipped) + " already there, " + num(st.failed) + " failed)");
    if (st.failed == 0) return {st.copied, {}};
    return {st.copied, Error::failed({st.copied, st.skipped, st.failed, st.totalFiles})};
}

}  // namespace

RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config) {
    RunState st(log, progress);
    const Config job = config;

    planResult p;
    if (Error err = plan(cancel, job, p)) {
        if (err.is(ErrCancelled)) st.logf("Stopped before copying started.");
        return {0, err};
    }

    st.logf("Found " + num(p.skuCount) + " SKU folders under " + joined(p.scopes, ", "));
    for (const std::string& note : p.notes) st.logf("Note: " + note);
    logCategories(st, p, job);

    if (p.files.empty()) {
        st.logf("Nothing to copy. No files matched in " + num(p.skuCount) + " SKU folders.");
        return {0, {}};
    }
    if (Error err = checkRoom(p, job.DestBase)) {
        st.logf(err.text());
        return {0, err};
    }
    saveNameRecords(p);
    st.totalFiles = static_cast<std::int64_t>(p.files.size());
    st.totalBytes = p.totalBytes;
    st.logf("Copying " + num(st.totalFiles) + " files (" + FormatBytes(p.totalBytes) + ")");
    return copyAll(cancel, st, p);
}

}  // namespace pixhaul::worker
