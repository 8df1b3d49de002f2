/*
 * Puts together the window, its screen and its record on services whose clock, folder opener and
 * probes a test controls. The usual path starts with a probe set, which servicesWith lays over
 * testServices, itself the program's real services with a few members replaced; the result goes to
 * the TestWindow constructor. The window owns the screen as its central widget, so deleting the
 * window tears down both. The probe sets capture their root by value, so they may outlive the
 * string they were given.
 */
#include "support/test_window.h"

#include <QMainWindow>
#include <QTest>
#include <ctime>
#include <utility>

#include "worker/base/catalog.h"
#include "worker/planning/probes.h"

namespace pixhaul::testing {

// BuildUI needs the window as its argument, so the window is created first, and the record can be
// looked up only once the root exists.
TestWindow::TestWindow(ui::Services services, const std::function<void(ui::app&)>& beforeFirstCheck)
    : win(new QMainWindow) {
    root = ui::BuildUI(win, std::move(services), beforeFirstCheck);
    win->setCentralWidget(root);
    a = ui::appOf(root);
}

TestWindow::TestWindow(ChecksOff) : win(new QMainWindow) {
    // newApp hands back root and record together, so nothing is looked up from the root here.
    ui::NewAppResult built = ui::newApp(win, testServices());
    root = built.root;
    win->setCentralWidget(root);
    a = std::move(built.a);
}

// Qt deletes a parent's children with it, so root goes with win; this object's share of the record
// is released only afterwards, when the members are destroyed.
TestWindow::~TestWindow() { delete win; }

bool TestWindow::show(QSize size) {
    win->resize(size);
    win->show();
    return QTest::qWaitForWindowExposed(win);
}

QWidget* TestWindow::part(const char* name) const {
    return root->findChild<QWidget*>(QString::fromLatin1(name));
}

std::chrono::system_clock::time_point testToday() {
    std::tm noon{};
    // tm_year counts from 1900, giving 126, and tm_mon counts from 0, so 5 is June.
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 5;
    noon.tm_mday = 15;
    noon.tm_hour = 12;
    // A negative value makes mktime work out itself whether daylight saving applies, so noon stays
    // noon in any time zone.
    noon.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&noon));
}

std::vector<std::string> testYears() { return worker::Years(testToday()); }

ui::Services testServices() {
    ui::Services services = ui::realServices();
    services.now = [] { return testToday(); };
    // A test never opens the system's file browser (under Wine an Explorer window would
    // outlive the test and hold its output); those that follow the call set their own.
    services.openFolder = [](const std::string&) {};
    return services;
}

ui::Services servicesWith(ui::probe probes) {
    ui::Services services = testServices();
    services.probe = std::move(probes);
    // Probes that answer must never be taken for late on a loaded machine (under Wine they
    // were, at the program's 3 s); tests of late probes set their own time-out.
    services.checkTimeout = std::chrono::seconds(30);
    return services;
}

ui::probe unmountedProbes(const std::string& root, std::atomic<int>* detects) {
    return {
        .detect =
            [root, detects] {
                // The counter is held by bare pointer, so it must outlive every copy of this
                // probe.
                if (detects != nullptr) ++*detects;
                return ui::mount{false, root};
            },
        .brandAvail = [](const std::string&, const std::string&,
                         const std::string&) { return false; },
        .typeAvail = [](const std::string&, const std::string&, const std::string&,
                        const std::string&) { return false; },
    };
}

ui::probe probesAt(const std::string& root) {
    return {
        .detect =
            [root] {
                const worker::MountStatus status = worker::DetectMount(root);
                return ui::mount{status.mounted, status.path};
            },
        .brandAvail = &worker::BrandAvailable,
        .typeAvail = &worker::ProductTypeAvailable,
    };
}

ui::probe mountedProbes(const std::string& root) {
    return {
        .detect =
            [root] {
                return ui::mount{true, root};
            },
        .brandAvail = &worker::BrandAvailable,
        .typeAvail = &worker::ProductTypeAvailable,
    };
}

ui::probe everythingProbes(const std::string& root) {
    return {
        .detect =
            [root] {
                return ui::mount{true, root};
            },
        .brandAvail = [](const std::string&, const std::string&,
                         const std::string&) { return true; },
        .typeAvail = [](const std::string&, const std::string&, const std::string&,
                        const std::string&) { return true; },
    };
}

}  // namespace pixhaul::testing
