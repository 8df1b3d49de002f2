#include "worker/copying/destination_claim.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "worker/base/destination.h"
#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <unistd.h>
#endif

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

// "Cannot copy into pix-hauled on your Desktop: <why>."
std::string destinationSentence(const std::string& destBase, const std::string& why) {
    const DestinationPlace place = destinationPlaceOf(destBase);
    return "Cannot copy into " + place.folder +
           (place.onDesktop ? " on your Desktop: " : " in your home folder: ") + why + ".";
}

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

void removeIfEmptyFolder(const fs::path& dir) {
#ifdef _WIN32
    ::RemoveDirectoryW(dir.c_str());
#else
    ::rmdir(dir.c_str());
#endif
}

}  // namespace

std::string writeProblem(const std::string& dir) {
    constexpr int kTries = 4;
    for (int i = 0; i < kTries; ++i) {
        const fs::path probe = longPath(pathOf(joinPath(dir, checkName())));
        std::error_code ec;
        const bool made = fs::create_directory(probe, ec);
        if (ec) return "it cannot be written (" + systemMessage(ec) + ")";
        if (made) {
            removeIfEmptyFolder(probe);
            return {};
        }
    }
    return {};  // names of its own taken again and again: something did make them there
}

Error DestinationClaim::claim(RunOutlet& out, const std::string& destBase) {
    const fs::path dir = longPath(pathOf(destBase));
    const auto refuse = [&](const std::string& why) {
        out.logf(destinationSentence(destBase, why));
        release();
        return ErrDestinationUnusable;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        return refuse("a file of that name is in its place");
    if (!fs::exists(status)) {
        if (!fs::create_directories(dir, ec) && ec)
            return refuse("it cannot be created (" + systemMessage(ec) + ")");
        made_ = destBase;
    }
    Error lockErr;
    switch (lock_.take(destBase, lockErr)) {
        case DestinationLock::Outcome::Held:
            break;
        case DestinationLock::Outcome::Busy:
            out.logf(destinationBusyText(destinationPlaceOf(destBase).folder));
            made_.clear();  // the other run's now
            return ErrDestinationBusy;
        case DestinationLock::Outcome::Failed:
            return refuse("it cannot be written (" + causeOf(lockErr) + ")");
    }
    if (const std::string why = writeProblem(destBase); !why.empty()) return refuse(why);
    return {};
}

void DestinationClaim::release() {
    lock_.release();
    if (!made_.empty()) removeIfEmptyFolder(longPath(pathOf(made_)));
    made_.clear();
}

std::string destinationBusyText(const std::string& folder) {
    return "Another pix-haul is copying into " + folder +
           ". Wait until it has finished, or stop it there.";
}

}  // namespace pixhaul::worker
