// pixhaul-shot: takes a picture of the program's window for the README, on whatever screen
// the display offers (scripts/screenshot runs it under Xvfb). It builds the same window as
// the program, waits until the first filespace check has ended, optionally opens the brand
// pop-up, and writes the window (with the pop-up drawn over it) as a PNG.
//
//   pixhaul-shot <out.png> [--dark | --light] [--brands] [--keep-open]
// --keep-open leaves the window (and the pop-up) up after the picture, for looking at it
// with other tools (an accessibility inspector), until the process is ended.
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ui/app/app.h"
#include "ui/app/app_window.h"
#include "ui/brands/brand_picker.h"
#include "ui/theme/theme.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    QString out;
    std::optional<pixhaul::ui::Variant> variant;
    bool brands = false;
    bool keepOpen = false;
};

bool parse(const QStringList& args, Options& options) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--dark")) {
            options.variant = pixhaul::ui::Variant::Dark;
        } else if (arg == QLatin1String("--light")) {
            options.variant = pixhaul::ui::Variant::Light;
        } else if (arg == QLatin1String("--brands")) {
            options.brands = true;
        } else if (arg == QLatin1String("--keep-open")) {
            options.keepOpen = true;
        } else if (options.out.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            options.out = arg;
        } else {
            return false;
        }
    }
    return !options.out.isEmpty();
}

QPixmap picture(QMainWindow* window, pixhaul::ui::brandPicker* picker) {
    QPixmap shot = window->grab();
    if (picker != nullptr && picker->popup->isVisible()) {
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(picker->popup->pos()), picker->popup->grab());
    }
    return shot;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Options options;
    if (!parse(application.arguments(), options)) {
        std::fprintf(stderr, "usage: pixhaul-shot <out.png> [--dark | --light] [--brands] [--keep-open]\n");
        return 2;
    }
    pixhaul::ui::installAppTheme(application);
    if (options.variant) pixhaul::ui::setVariantOverride(options.variant);

    const std::unique_ptr<QMainWindow> window(pixhaul::ui::newMainWindow());
    window->show();
    const std::shared_ptr<pixhaul::ui::app> record = pixhaul::ui::appOf(window.get());
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    int status = 1;
    bool brandsOpened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "pixhaul-shot: the window never settled\n");
            application.quit();
            return;
        }
        if (!window->isVisible() || record == nullptr || record->checking) return;
        if (options.brands && !brandsOpened) {
            record->form.brands->open();
            brandsOpened = true;
            return;  // one more round for the pop-up to be laid out and shown
        }
        const QPixmap shot = picture(window.get(), options.brands ? record->form.brands : nullptr);
        status = shot.save(options.out) ? 0 : 1;
        if (status != 0) std::fprintf(stderr, "pixhaul-shot: cannot write %s\n", qPrintable(options.out));
        poll.stop();
        std::printf("pixhaul-shot: wrote %s\n", qPrintable(options.out));
        std::fflush(stdout);
        if (!options.keepOpen) application.quit();
    });
    poll.start(200);
    application.exec();
    // A probe may still hang on a stalled filespace: end without tearing anything down.
    std::fflush(nullptr);
    std::_Exit(status);
}
