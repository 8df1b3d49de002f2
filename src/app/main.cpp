// pix-haul: copies product images from the mounted LucidLink filespace to the Desktop.
// The entry registers the metadata and icon, installs the theme, opens the one window and
// runs the event loop until that window closes.
#include <QApplication>
#include <QMainWindow>
#include <chrono>
#include <memory>

#include "metadata.h"
#include "startup_probe.h"
#include "ui/app/app_window.h"
#include "ui/theme/theme.h"

int main(int argc, char** argv) {
    const auto mainEntered = std::chrono::steady_clock::now();
    pixhaul::program::registerMetadata();
    QApplication application(argc, argv);
    pixhaul::program::registerIcon(application);
    pixhaul::ui::installAppTheme(application);

    const std::unique_ptr<QMainWindow> window(pixhaul::ui::newMainWindow());
    pixhaul::program::measureFirstFrame(window.get(), mainEntered);
    window->show();
    return application.exec();
}
