#pragma once
// The shapes of the filespace state: the drive status, the probe slots a check reaches the
// engine through, and what a year's scan found.
//
// Thread-safety: plain values. Their owners guard them (DriveStatus, AvailabilityCache);
// `probe` is set once while the record is built and only read afterwards.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace pixhaul::ui {

// The filespace status shown in the header. Only driveConnected lets a copy start.
enum driveState : int {
    driveChecking = 0,
    driveConnected = 1,
    driveNotConnected = 2,
    driveNotResponding = 3,
};

// Result of the mount probe: mounted or not, and the mount point either way.
struct mount {
    bool ok = false;
    std::string root;
};

// The three probe operations a check uses; wired to the engine's probes by newApp, replaced
// by tests with their own.
struct probe {
    std::function<mount()> detect;
    std::function<bool(const std::string& root, const std::string& year, const std::string& brand)>
        brandAvail;
    std::function<bool(const std::string& root, const std::string& year, const std::string& brand,
                       const std::string& productType)>
        typeAvail;
};

// What one scan found for one year. Both maps absent: nothing was probed.
struct yearAvail {
    std::optional<std::map<std::string, bool>> brands;  // brand folder -> present
    std::optional<std::map<std::string, bool>> types;   // "brand/<product type>" -> present
};

}  // namespace pixhaul::ui
