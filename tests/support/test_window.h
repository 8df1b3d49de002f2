#pragma once
// TestWindow: the real window of the program for a test, built by BuildUI over the test's
// own services (probes, destination, folder opener, taskbar), and torn down so that a check
// or run still waiting on the filespace leaves it alone. Also the probes the window tests
// use most, and the program's services with the test's probes in them.
//
// Thread-safety: UI thread only, like the window.

#include <QSize>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/app/app.h"

class QMainWindow;
class QWidget;

namespace pixhaul::testing {

class TestWindow {
  public:
    // Builds the window over `services`; `beforeFirstCheck` sees the record before checks
    // are allowed (the form's starting values).
    explicit TestWindow(ui::Services services,
                        const std::function<void(ui::app&)>& beforeFirstCheck = {});
    // Builds the record and the screen with newApp alone: checks stay off and nothing is
    // ever probed, so the drive state is whatever the test sets.
    struct ChecksOff {};
    explicit TestWindow(ChecksOff);
    // Deletes the window and the screen; work that ends later is dropped with the screen.
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Resizes the window to `size`, shows it and waits until it is exposed; false if it
    // never is.
    bool show(QSize size = {980, 830});
    // The screen's part with that object name ("header", "form", "footer", ...).
    QWidget* part(const char* name) const;

    QMainWindow* const win;
    QWidget* root = nullptr;
    std::shared_ptr<ui::app> a;
};

// The day the window's tests live on, whatever the system clock says: noon of 15 June 2026
// (local time), so the form offers 2026 and 2027 and chooses 2026 first.
std::chrono::system_clock::time_point testToday();
// The year folders the form offers on testToday(), as the engine names them.
std::vector<std::string> testYears();

// The program's services living on testToday(), with a folder opener that opens nothing.
ui::Services testServices();
// Those services with `probes` in place of the engine's, and a check time-out of 30 s.
ui::Services servicesWith(ui::probe probes);

// How long a test waits for a check of the window to end: longer than the 30 s one probe
// of servicesWith may take, so that a check held up by a loaded machine ends late, or as
// not responding, before the test gives up on it.
inline constexpr std::chrono::seconds kCheckEnds{45};

// A filespace that is not mounted at `root` and has no folders; each mount probe is counted
// in `detects` when given.
ui::probe unmountedProbes(const std::string& root, std::atomic<int>* detects = nullptr);
// The engine's probes, with the mount probe looking at `root` instead of the mount point.
ui::probe probesAt(const std::string& root);
// A filespace mounted at `root` as given, probed for its folders by the engine.
ui::probe mountedProbes(const std::string& root);
// A filespace mounted at `root` that has every brand and product type; nothing is probed.
ui::probe everythingProbes(const std::string& root);

}  // namespace pixhaul::testing
