#include "worker/copying/run_outlet.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace pixhaul::worker {

namespace {
using Lines = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;
constexpr auto kReportInterval = std::chrono::milliseconds(100);
}  // namespace

RunOutlet::RunOutlet(Channel<std::string>* log, const ProgressFn& progress,
                     std::function<void(std::int64_t index, const std::string& line)> fileLine)
    : log_(log), progress_(progress), fileLine_(std::move(fileLine)) {}

RunOutlet::~RunOutlet() {
    if (log_) log_->close();
}

void RunOutlet::logf(std::string line) {
    if (!log_) return;
    std::lock_guard out(outMu_);
    log_->send(std::move(line));
}

void RunOutlet::beginCopy(std::int64_t totalFiles, std::int64_t totalBytes) {
    std::lock_guard out(outMu_);
    Progress first;
    {
        std::lock_guard lock(mu_);
        totalFiles_ = totalFiles;
        totalBytes_ = totalBytes;
        heldLines_.assign(static_cast<std::size_t>(totalFiles), {});
        ended_.assign(static_cast<std::size_t>(totalFiles), 0);
        nextLines_ = 0;
        failed_.clear();
        lastReport_ = SteadyClock::now();
        first = snapshotLocked();
    }
    if (progress_) progress_(first);
}

void RunOutlet::addBytes(std::int64_t n) {
    {
        std::lock_guard lock(mu_);
        inFlightBytes_ += n;
        if (!progress_ || !reportDueLocked()) return;
    }
    std::lock_guard out(outMu_);
    Progress now;
    {
        std::lock_guard lock(mu_);
        // Another thread may have reported meanwhile.
        if (!reportDueLocked()) return;
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    progress_(now);
}

void RunOutlet::finish(std::int64_t index, FileEnd how, std::int64_t size, std::int64_t written,
                       bool partRemoved, std::vector<std::string> lines) {
    std::lock_guard out(outMu_);
    // A failure is said when it happens; names wait for their turn.
    const bool failure = how == FileEnd::Failed || how == FileEnd::Stalled;
    std::vector<FileLine> due;
    if (failure)
        for (std::string& line : lines) due.emplace_back(index, std::move(line));
    Progress now;
    bool report = true;
    {
        std::lock_guard lock(mu_);
        inFlightBytes_ -= written;
        switch (how) {
            case FileEnd::Copied:
                ++tally_.copied;
                doneBytes_ += size;
                break;
            case FileEnd::AlreadyThere:
                ++tally_.skipped;
                doneBytes_ += size;
                break;
            case FileEnd::Failed:
            case FileEnd::Stalled:
                ++tally_.failed;  // its partial bytes are taken back
                failed_.push_back(index);
                break;
            case FileEnd::Unfinished:
                if (partRemoved) ++tally_.removed;
                // A stopped file gets no report of its own: the run's last report follows.
                report = false;
                break;
        }
        if (report) {
            ++tally_.finished;
            lastReport_ = SteadyClock::now();
            now = snapshotLocked();
        }
        std::vector<FileLine> named =
            takeDueLinesLocked(index, failure ? Lines{} : std::move(lines));
        due.insert(due.end(), std::make_move_iterator(named.begin()),
                   std::make_move_iterator(named.end()));
    }
    sendFileLines(std::move(due));
    if (report && progress_) progress_(now);
}

void RunOutlet::finishRetry(std::int64_t index, FileEnd how, std::int64_t size,
                            std::int64_t written, bool partRemoved,
                            std::vector<std::string> lines) {
    std::lock_guard out(outMu_);
    Progress now;
    {
        std::lock_guard lock(mu_);
        inFlightBytes_ -= written;
        if (how == FileEnd::Copied || how == FileEnd::AlreadyThere) {
            --tally_.failed;
            std::erase(failed_, index);
            ++(how == FileEnd::Copied ? tally_.copied : tally_.skipped);
            doneBytes_ += size;
        }
        if (how == FileEnd::Unfinished && partRemoved) ++tally_.removed;
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    std::vector<FileLine> said;
    for (std::string& line : lines) said.emplace_back(index, std::move(line));
    sendFileLines(std::move(said));
    if (progress_) progress_(now);
}

void RunOutlet::sendFileLines(std::vector<FileLine> lines) {
    if (!log_) return;
    for (auto& [index, line] : lines) {
        if (fileLine_) fileLine_(index, line);
        log_->send(std::move(line));
    }
}

void RunOutlet::reportNow() {
    std::lock_guard out(outMu_);
    Progress now;
    {
        std::lock_guard lock(mu_);
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    if (progress_) progress_(now);
}

std::vector<RunOutlet::FileLine> RunOutlet::takeDueLinesLocked(std::int64_t index,
                                                               std::vector<std::string> lines) {
    std::vector<FileLine> due;
    const auto files = static_cast<std::int64_t>(ended_.size());
    if (index < 0 || index >= files) return due;
    const auto at = static_cast<std::size_t>(index);
    heldLines_[at] = std::move(lines);
    ended_[at] = 1;
    for (; nextLines_ < files && ended_[static_cast<std::size_t>(nextLines_)]; ++nextLines_) {
        std::vector<std::string>& held = heldLines_[static_cast<std::size_t>(nextLines_)];
        for (std::string& line : held) due.emplace_back(nextLines_, std::move(line));
        held = {};
    }
    return due;
}

RunTally RunOutlet::tally() const {
    std::lock_guard lock(mu_);
    return tally_;
}

std::vector<std::int64_t> RunOutlet::failedFiles() const {
    std::vector<std::int64_t> files;
    {
        std::lock_guard lock(mu_);
        files = failed_;
    }
    std::sort(files.begin(), files.end());
    return files;
}

Progress RunOutlet::snapshotLocked() const {
    return Progress{tally_.finished, totalFiles_,   tally_.failed, doneBytes_ + inFlightBytes_,
                    totalBytes_,     tally_.copied, tally_.skipped};
}

bool RunOutlet::reportDueLocked() const {
    return SteadyClock::now() - lastReport_ >= kReportInterval;
}

}  // namespace pixhaul::worker
