#include "worker/copying/destination_claim.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/copying/empty_folders.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

std::string causeOf(const Error& err) {
    if (const std::error_code* cause = err.osCause()) return systemMessage(*cause);
    return err.text();
}

// A name no other run and no earlier version uses: random, so a stray check left by a run
// that was killed in between is simply never met again.
std::string checkName() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device seed;
    std::mt19937_64 bits(seed());
    std::string name = ".pix-haul-write-check-";
    for (std::uint64_t v = bits(), i = 0; i < 16; ++i, v >>= 4) name += kDigits[v & 0xF];
    return name;
}

}  // namespace

std::string writeProblem(const std::string& dir) {
    constexpr int kTries = 4;
    for (int i = 0; i < kTries; ++i) {
        const fs::path probe = longPath(pathOf(joinPath(dir, checkName())));
        std::error_code ec;
        const bool made = fs::create_directory(probe, ec);
        if (ec) return systemMessage(ec);
        if (made) {
            removeIfEmptyFolder(probe);
            return {};
        }
    }
    return {};  // names of its own taken again and again: something did make them there
}

DestinationRefusal DestinationClaim::claim(const std::string& destBase) {
    // A run that ends removes the folder it made when it left it empty; one that starts just
    // then finds it gone under its lock file, and makes it again.
    constexpr int kTries = 3;
    DestinationRefusal refused;
    for (int i = 0; i < kTries; ++i) {
        refused = claimOnce(destBase);
        std::error_code ec;
        if (!refused.error.is(ErrDestinationUnusable) || fs::exists(longPath(pathOf(destBase)), ec))
            break;
    }
    return refused;
}

DestinationRefusal DestinationClaim::claimOnce(const std::string& destBase) {
    const fs::path dir = longPath(pathOf(destBase));
    const auto refuse = [&](DestinationFault fault, std::string cause = {}) {
        release();
        return DestinationRefusal{ErrDestinationUnusable, fault, std::move(cause)};
    };
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        return refuse(DestinationFault::FileInItsPlace);
    if (!fs::exists(status)) {
        if (!fs::create_directories(dir, ec) && ec)
            return refuse(DestinationFault::CannotCreate, systemMessage(ec));
        made_ = destBase;
    }
    Error lockErr;
    switch (lock_.take(destBase, lockErr)) {
        case DestinationLock::Outcome::Held:
            break;
        case DestinationLock::Outcome::Busy:
            made_.clear();  // the other run's now
            return {ErrDestinationBusy, DestinationFault::None, {}};
        case DestinationLock::Outcome::Failed:
            return refuse(DestinationFault::CannotWrite, causeOf(lockErr));
    }
    if (std::string why = writeProblem(destBase); !why.empty())
        return refuse(DestinationFault::CannotWrite, std::move(why));
    return {};
}

void DestinationClaim::release() {
    lock_.release();
    if (!made_.empty()) removeIfEmptyFolder(longPath(pathOf(made_)));
    made_.clear();
}

}  // namespace pixhaul::worker
