// pix-haul: copies product images from the mounted LucidLink filespace to the Desktop.
// The entry registers the metadata and icon, claims the user's session (a second start hands
// over to the window already open), installs the theme, opens the one window and runs the
// event loop until that window closes.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "metadata.h"
#include "one_window.h"
#include "ui/app/app_window.h"
#include "ui/theme/theme.h"
#include "ui/widgets/background_tasks.h"

int main(int argc, char** argv) {
    pixhaul::program::registerMetadata();
    QApplication application(argc, argv);
    // A second start brings the window already open to the front instead of opening another.
    pixhaul::program::ClaimResult session =
        pixhaul::program::claimSession(pixhaul::program::kAppId);
    if (session.another) return 0;
    pixhaul::program::registerIcon(application);
    pixhaul::ui::installAppTheme(application);

    auto window = std::unique_ptr<QMainWindow>(pixhaul::ui::newMainWindow());
    window->show();
    if (session.claim)
        session.claim->onRequest([w = window.get()] { pixhaul::program::comeForward(w); });
    const int status = application.exec();
    window.reset();
    // A thread still stuck on a stalled filespace, or a run that did not stop in time, must
    // not see Qt and the program's statics torn down under it: with one left, the process
    // ends here, its output flushed, without running any destructor.
    if (pixhaul::ui::runningBackgroundTasks() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
