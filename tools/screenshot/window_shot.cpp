// pixhaul-shot: takes a picture of the program's window for the README, on whatever screen
// the display offers (scripts/screenshot runs it under Xvfb). It builds the same window as
// the program, waits until the first filespace check has ended, optionally opens the brand
// pop-up, and writes the window (with the pop-up drawn over it) as a PNG.
//
//   pixhaul-shot <out.png> [--dark | --light]
//                [--brands | --running | --paused | --ended | --stopped | --chosen | --busy |
//                 --checking | --waiting | --resumed]
//                [--keep-open]
// --running shows a copy part way (the bar, the count line with speed and time left, the
// log), --ended the end of that copy and --stopped a copy of eleven stopped after some of
// its files failed; they play a run of large images into the window's own panel, on a
// clock of their own, since the sample filespace holds no images.
// --waiting shows that copy once LucidLink went away (the files in flight back in the queue,
// the header not connected, the status saying the run waits), --resumed the same copy gone
// on once it came back.
// --paused shows that copy part way held by the user's Pause, as the window shows it after
// the press.
// --chosen chooses two brands and App shot as a user would, and waits for the footer to
// tell what a press would copy.
// --busy shows the end of a run refused because another is copying into pix-hauled.
// --checking takes the picture during the first check, as soon as the window is drawn (on a
// filespace that answers at once the check may already have ended).
// --keep-open leaves the window (and the pop-up) up after the picture, for looking at it
// with other tools (an accessibility inspector), until the process is ended.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ui/activity/rate_estimate.h"
#include "ui/app/app.h"
#include "ui/app/app_window.h"
#include "ui/brands/brand_picker.h"
#include "ui/footer/footer_view.h"
#include "ui/preview/preview_text.h"
#include "ui/run/follow_run.h"
#include "ui/run/run_flow.h"
#include "ui/theme/theme.h"
#include "worker/copying/run.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    QString out;
    std::optional<pixhaul::ui::Variant> variant;
    bool brands = false;
    bool running = false;
    bool paused = false;
    bool ended = false;
    bool stopped = false;
    bool chosen = false;
    bool busy = false;
    bool checking = false;
    bool waiting = false;
    bool resumed = false;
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
        } else if (arg == QLatin1String("--running")) {
            options.running = true;
        } else if (arg == QLatin1String("--paused")) {
            options.running = true;
            options.paused = true;
        } else if (arg == QLatin1String("--ended")) {
            options.ended = true;
        } else if (arg == QLatin1String("--stopped")) {
            options.stopped = true;
        } else if (arg == QLatin1String("--chosen")) {
            options.chosen = true;
        } else if (arg == QLatin1String("--busy")) {
            options.busy = true;
        } else if (arg == QLatin1String("--checking")) {
            options.checking = true;
        } else if (arg == QLatin1String("--waiting")) {
            options.waiting = true;
        } else if (arg == QLatin1String("--resumed")) {
            options.resumed = true;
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

// Eight 300 MB TIFFs, five done (one was there already), the sixth half copied at about
// 45 MB/s.
enum class Away { No, Gone, Back };
void playRun(pixhaul::ui::app& a, bool ended, Away away = Away::No) {
    using namespace std::chrono_literals;
    constexpr std::int64_t kFile = 300 * 1000 * 1000;
    constexpr std::int64_t kTotal = 8 * kFile;
    // The panel keeps the clock after the run is played: it owns the time it reads.
    auto clock = std::make_shared<pixhaul::ui::RateEstimate::Clock::time_point>();
    auto& now = *clock;
    a.activity.clock = [clock] { return *clock; };
    a.run.setRunning(true);
    a.run.clearLog();
    a.activity.showRunning();
    const char* lines[] = {
        "Found 8 SKU folders under 2026 \u203a tavor_studio \u203a luminaires",
        "Renders: 8 files in 8 SKU folders",
        "Copying 8 files (2.4 GB)",
        "TQ318_front.tif",
        "TQ320_front.tif",
        "TQ322_front.tif",
        "TQ324_front.tif",
    };
    // The plan, for the SKU folders of the log's lines and the files being copied.
    std::vector<pixhaul::worker::PlannedCopy> plan;
    for (int sku = 318; sku <= 332; sku += 2) {
        const std::string name = "TQ" + std::to_string(sku) + "_front.tif";
        const std::string folder = "TQ" + std::to_string(sku);
        plan.push_back({"/vault/2026/products/tavor_studio/luminaires/" + folder +
                            "/product_images/images/renders/" + name,
                        "/dest/" + folder + "/renders/" + name,
                        kFile,
                        {}});
    }
    a.run.notePlan(plan);
    // A file's line, as the engine says it: with the plan index of its file.
    const auto say = [&a](const std::string& line) {
        const bool aboutFile = line.starts_with("TQ") && line.ends_with("_front.tif");
        a.run.appendLog(
            line, aboutFile ? (std::stoi(line.substr(2, 3)) - 318) / 2 : pixhaul::worker::kNoFile);
    };
    for (const char* line : lines) say(line);
    // Three copying at once: the sixth half done, the last two begun.
    for (int i = 5; i < 8; ++i) a.run.noteCopying(i, true);
    std::int64_t done = kFile;  // already there
    for (int i = 0; i < 60; ++i, now += 500ms) {
        done = std::min(done + 22 * 1000 * 1000, 5 * kFile + kFile / 2);
        a.activity.showReport({std::min<std::int64_t>(done / kFile, 5), 8, 0, done, kTotal});
    }
    a.run.refreshPanel();
    if (away != Away::No) {
        // The filespace goes: the files in flight go back, four copied and one there before.
        for (int i = 5; i < 8; ++i) a.run.noteCopying(i, false);
        const pixhaul::worker::Progress atLoss{5, 8, 0, 5 * kFile, kTotal, 4, 1};
        a.activity.showReport(atLoss);
        a.run.appendLog("LucidLink disconnected after 5 of 8 files; waiting for it to come back");
        a.run.refreshPanel();
        a.run.showWaiting(atLoss);
        if (away == Away::Back) {
            // Eight seconds later it is back, and the sixth file is copied again.
            now += 8s;
            a.run.showBack();
            a.run.appendLog("LucidLink is back; copying goes on");
            for (int i = 5; i < 7; ++i) a.run.noteCopying(i, true);
            done = 5 * kFile;
            for (int i = 0; i < 30; ++i, now += 500ms) {
                done = std::min(done + 22 * 1000 * 1000, 5 * kFile + kFile / 3);
                a.activity.showReport({5, 8, 0, done, kTotal, 4, 1});
            }
            a.run.refreshPanel();
        }
        return;
    }
    if (!ended) return;
    for (int i = 5; i < 8; ++i) a.run.noteCopying(i, false);
    for (const char* line : {"TQ326_front.tif", "TQ328_front.tif", "TQ330_front.tif",
                             "Copied 7 of 8 files (1 already there, 0 failed)"})
        say(line);
    a.run.refreshPanel();
    a.activity.showReport({8, 8, 0, kTotal, kTotal, 7, 1});
    pixhaul::ui::RunOutcome end;
    end.progressSeen = true;
    end.destHoldsFiles = true;
    end.result.counts = {8, 8, 0, kTotal, kTotal, 7, 1};
    a.run.showEnd(end);
    a.run.setRunning(false);
    a.check.runEnded();
}

// Eleven 300 MB TIFFs stopped part way: five copied, three failed to read, three unfinished
// removed.
void playStoppedRun(pixhaul::ui::app& a) {
    constexpr std::int64_t kFile = 300 * 1000 * 1000;
    a.run.setRunning(true);
    a.run.clearLog();
    a.activity.showRunning();
    const char* lines[] = {
        "Found 11 SKU folders under 2026 \u203a tavor_studio \u203a luminaires",
        "Renders: 11 files in 11 SKU folders",
        "Copying 11 files (3.3 GB)",
        "TQ318_front.tif",
        "Could not copy TQ320_front.tif: Input/output error",
        "TQ322_front.tif",
        "Could not copy TQ324_front.tif: Input/output error",
        "TQ326_front.tif",
        "TQ328_front.tif",
        "Could not copy TQ330_front.tif: Input/output error",
        "TQ332_front.tif",
    };
    for (const char* line : lines) a.run.appendLog(line);
    a.activity.showReport({8, 11, 3, 5 * kFile, 11 * kFile, 5, 0});
    a.run.refreshPanel();
    pixhaul::ui::RunOutcome end;
    end.progressSeen = true;
    end.destHoldsFiles = true;
    end.result.end = pixhaul::worker::RunEnd::Stopped;
    end.result.counts = {8, 11, 3, 5 * kFile, 11 * kFile, 5, 0, 3};
    end.result.failedFiles.resize(3);
    end.result.filesLeft.resize(6);  // the 3 failed and 3 the stop left
    a.run.showEnd(end);
    a.run.setRunning(false);
    a.check.runEnded();
}

// The end status of a run refused at once: another copies into pix-hauled.
void playBusy(pixhaul::ui::app& a) {
    a.run.setRunning(true);
    a.run.clearLog();
    a.activity.showRunning();
    a.run.refreshPanel();
    pixhaul::ui::RunOutcome end;
    end.result.end = pixhaul::worker::RunEnd::DestinationBusy;
    end.result.error = pixhaul::worker::ErrDestinationBusy;
    a.run.showEnd(end);
    a.run.setRunning(false);
    a.check.runEnded();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Options options;
    if (!parse(application.arguments(), options)) {
        std::fprintf(stderr,
                     "usage: pixhaul-shot <out.png> [--dark | --light] [--brands | --running | "
                     "--paused | --ended | --stopped | --chosen | --busy | --checking | "
                     "--waiting | --resumed] [--keep-open]\n");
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
    bool runPlayed = false;
    bool choicesMade = false;
    bool settled = false;
    bool drawnOnce = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "pixhaul-shot: the window never settled\n");
            application.exit(1);
            return;
        }
        if (!window->isVisible() || record == nullptr) return;
        // During the first check, once the window has been laid out and drawn.
        if (options.checking && !drawnOnce) {
            drawnOnce = true;
            return;
        }
        if (record->check.checking() && !options.checking) return;
        if (options.brands && !brandsOpened) {
            record->form.brands->open();
            brandsOpened = true;
            return;  // one more round for the pop-up to be laid out and shown
        }
        if (options.chosen && !choicesMade) {
            for (const char* brand : {"tavor_studio", "lumora"})
                record->form.brands->checks.at(brand)->setChecked(true);
            record->form.categories[0]->setChecked(true);
            choicesMade = true;
            return;
        }
        // What a press would copy is counted in the background: wait for its answer.
        const QString preview = record->footer.preview();
        if (options.chosen && (preview.isEmpty() ? record->footer.startEnabled()
                                                 : preview == pixhaul::ui::previewCountingText()))
            return;
        const bool played = options.running || options.ended || options.stopped || options.busy ||
                            options.waiting || options.resumed;
        if (played && !runPlayed) {
            // The played run needs no filespace; the header shows it connected, as during a
            // real copy. One more round first, for the check's own end to reach the window.
            record->check.setDrive(pixhaul::ui::driveConnected, record->check.mountRoot());
            if (!settled) {
                record->form.brands->setSelected("tavor_studio", true);
                record->form.categories[1]->setChecked(true);
                if (options.stopped) {
                    // A long job, so that the summary beside the button takes its lines.
                    record->form.brands->setSelected("lumora", true);
                    record->form.brands->setSelected("halvey", true);
                    for (QCheckBox* box : record->form.categories) box->setChecked(true);
                    record->form.format->setCurrentIndex(1);
                    record->form.sku->setText(QStringLiteral("tq318"));
                }
                record->form.brands->refreshLabels();
                settled = true;
                return;
            }
            if (options.stopped) {
                playStoppedRun(*record);
            } else if (options.busy) {
                playBusy(*record);
            } else if (options.waiting || options.resumed) {
                playRun(*record, false, options.resumed ? Away::Back : Away::Gone);
            } else {
                playRun(*record, options.ended);
            }
            // The look the Pause button gives (the played run has no engine to hold).
            if (options.paused && record->state.take(pixhaul::ui::ScreenEvent::RunPaused))
                record->activity.showPaused(true);
            runPlayed = true;
            return;  // one more round for the panel to be laid out
        }
        const QPixmap shot = picture(window.get(), options.brands ? record->form.brands : nullptr);
        status = shot.save(options.out) ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "pixhaul-shot: cannot write %s\n", qPrintable(options.out));
        poll.stop();
        std::printf("pixhaul-shot: wrote %s\n", qPrintable(options.out));
        std::fflush(stdout);
        // exit, not quit: quit asks the window to close first, and a window with a run under
        // way asks the user instead of closing.
        if (!options.keepOpen) application.exit(status);
    });
    poll.start(200);
    application.exec();
    // A probe may still hang on a stalled filespace: end without tearing anything down.
    std::fflush(nullptr);
    std::_Exit(status);
}
