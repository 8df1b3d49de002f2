// The program's own services: the one place the window reaches the filespace's probes, the
// system's file browser and taskbar, the Desktop and the system clock.
#include "ui/app/services.h"

#include <chrono>
#include <utility>

#include "ui/run/open_folder.h"
#include "ui/run/taskbar_progress.h"
#include "ui/widgets/background_tasks.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {

Services realServices() {
    return {
        .probe =
            {
                .detect =
                    [] {
                        const worker::MountStatus status = worker::DetectMount();
                        return mount{status.mounted, status.path};
                    },
                .brandAvail = &worker::BrandAvailable,
                .typeAvail = &worker::ProductTypeAvailable,
            },
        .checkTimeout = std::chrono::milliseconds(3000),
        // Tasks may outlive the window (a probe stuck on the filespace): never joined.
        .spawn = [](std::function<void()> task) { startDetached(std::move(task)); },
        .taskbar = [](QWidget* window) { return newTaskbarProgress(window); },
        .openFolder = &openInFileBrowser,
        .destBase = worker::DefaultDestBase().path,
        .now = [] { return std::chrono::system_clock::now(); },
    };
}

}  // namespace pixhaul::ui
