// The user's folders on POSIX systems: home from HOME or the password database, Desktop
// from the XDG user-dirs file.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "worker/base/paths.h"
#include "worker/planning/probes.h"

namespace pixhaul::worker {

namespace {

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string passwdHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found) return {};
    return found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// The value of XDG_DESKTOP_DIR in a user-dirs file line, or empty. Values are quoted and
// either absolute or "$HOME/..."; anything else is not a valid entry.
std::string desktopFromLine(const std::string& line, const std::string& home) {
    const std::string key = "XDG_DESKTOP_DIR=";
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) return {};
    std::string value = line.substr(start + key.size());
    const size_t end = value.find_last_not_of(" \t\r");
    value = end == std::string::npos ? std::string() : value.substr(0, end + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    const std::string homeVar = "$HOME";
    if (value.compare(0, homeVar.size(), homeVar) == 0) {
        const std::string rest = value.substr(homeVar.size());
        if (home.empty() || (!rest.empty() && rest.front() != '/')) return {};
        return rest.empty() || rest == "/" ? home : textOf(pathOf(home) / pathOf(rest.substr(1)));
    }
    return !value.empty() && value.front() == '/' ? value : std::string();
}

}  // namespace

std::string userHome() {
    const std::string home = envText("HOME");
    return home.empty() ? passwdHome() : home;
}

std::string systemDesktop() {
    const std::string home = userHome();
    std::string config = envText("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        if (home.empty()) return {};
        config = textOf(pathOf(home) / ".config");
    }
    std::ifstream in(pathOf(config) / "user-dirs.dirs");
    std::string line, desktop;
    while (std::getline(in, line)) {
        if (std::string found = desktopFromLine(line, home); !found.empty()) desktop = found;
    }
    return desktop;
}

}  // namespace pixhaul::worker
