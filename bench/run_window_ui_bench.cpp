// The window during a run of 20,000 small files: how late a 10 ms UI timer fires at worst
// while the panel follows the run (goal: under 16 ms, one frame at 60 Hz), how much of that
// was the UI thread's own work, the UI thread's longest single event, and the process's peak
// memory. The run is started from the real window on the offscreen platform, as a user
// would. PIXHAUL_BENCH_SLICES=<ms> lists every event that held the UI thread longer.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/run/open_folder.h"
#include "ui/theme/theme.h"
#include "worker/base/catalog.h"
#include "worker/planning/probes.h"

namespace {

namespace fs = std::filesystem;
namespace ui = pixhaul::ui;
namespace worker = pixhaul::worker;
using pixhaul::testing::TempTree;

// CPU time the calling thread has used, in milliseconds.
double uiCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One event that held the UI thread: when it began (ms since the run's start), for how
// long, what it was and who got it.
struct Slice {
    qint64 startMs;
    double ms;
    double cpuMs;  // of that, the UI thread's own processor time
    int type;
    QString receiver;
};

// Times each outermost event delivery on the UI thread while `clock` runs: the longest, the
// one with the most processor time, the processor time of the first 100 ms, how many took
// over 8 ms, and each one over `listOverMs`.
class TimedApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    static constexpr double kSliceMs = 8;
    double listOverMs = kSliceMs;

    void startTiming() {
        slices.clear();
        longestMs = 0;
        mostCpuMs = 0;
        startCpuMs = 0;
        over8 = 0;
        clock.start();
    }
    void stopTiming() { clock.invalidate(); }

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || !clock.isValid()) return nestedNotify(receiver, event);
        // The event, and the receiver too, may be gone after delivery.
        const int type = event->type();
        const QString receiverName = describe(receiver);
        const qint64 start = clock.nsecsElapsed();
        const double startCpu = uiCpuMs();
        const bool handled = nestedNotify(receiver, event);
        const double ms = static_cast<double>(clock.nsecsElapsed() - start) / 1e6;
        const double cpuMs = uiCpuMs() - startCpu;
        longestMs = std::max(longestMs, ms);
        mostCpuMs = std::max(mostCpuMs, cpuMs);
        if (start < kStartNs) startCpuMs += cpuMs;
        if (ms > kSliceMs) ++over8;
        if (ms > listOverMs) slices.push_back({start / 1000000, ms, cpuMs, type, receiverName});
        return handled;
    }

    QElapsedTimer clock;
    std::vector<Slice> slices;
    double longestMs = 0;
    double mostCpuMs = 0;  // the most processor time one event took, whatever its wall time
    // The processor time of the events in the run's first 100 ms: what starting it costs.
    static constexpr qint64 kStartNs = 100'000'000;
    double startCpuMs = 0;
    int over8 = 0;

  private:
    bool nestedNotify(QObject* receiver, QEvent* event) {
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        return handled;
    }
    static QString describe(QObject* receiver) {
        if (receiver == nullptr) return QStringLiteral("?");
        return QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') +
               receiver->objectName();
    }
    int depth_ = 0;
};

TimedApplication& application() {
    static int argc = 1;
    static char name[] = "run_window_ui_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down at exit, after its thread storage is gone, crashes.
    static TimedApplication& app = *new TimedApplication(argc, argv);
    static const bool themed = [] {
        ui::installAppTheme(app);
        return true;
    }();
    (void)themed;
    return app;
}

// Answers events until `done` holds or `limit` passes, waiting for events in between as the
// application's own event loop does: a thread that spins instead competes for the cores with
// the copying threads and is scheduled as a busy thread, which the real window never is. A
// wake-up every few milliseconds looks at `done` even when no event comes; a sleep would
// show up here as timer lateness, a wait for events does not.
bool spin(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QTimer wake;
    wake.setInterval(5);
    wake.start();
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void printSlices(const TimedApplication& app) {
    for (const Slice& s : app.slices)
        std::fprintf(stderr, "slice at %6lld ms: %6.1f ms (cpu %5.1f), event %d to %s\n",
                     static_cast<long long>(s.startMs), s.ms, s.cpuMs, s.type,
                     qPrintable(s.receiver));
}

void BM_WindowDuringRunOfSmallFiles(benchmark::State& state) {
    TimedApplication& app = application();
    const bool listSlices = qEnvironmentVariableIsSet("PIXHAUL_BENCH_SLICES");
    if (listSlices) app.listOverMs = qEnvironmentVariable("PIXHAUL_BENCH_SLICES").toDouble();
    const int files = static_cast<int>(state.range(0));
    constexpr int kPerSku = 100;
    const std::string year = worker::Years(std::chrono::system_clock::now()).front();
    TempTree tree;
    for (int i = 0; i < files; ++i)
        tree.file("vault/" + year + "/products/tavor_studio/luminaires/TQ" +
                      std::to_string(i / kPerSku) + "/product_images/images/renders/img_" +
                      std::to_string(i) + ".tif",
                  64);
    const std::string vault = tree.path("vault");
    const std::string dest = tree.path("home/Desktop/pix-hauled");

    for (auto _ : state) {
        ui::Services services = pixhaul::testing::servicesWith(pixhaul::testing::probesAt(vault));
        services.destBase = dest;
        services.openFolder = [](const std::string&) {};
        pixhaul::testing::TestWindow window(std::move(services), [&](ui::app& r) {
            r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(year)));
        });
        window.show();
        const std::shared_ptr<ui::app> a = window.a;
        spin([&] { return !a->check.checking(); }, std::chrono::seconds(30));
        a->form.brands->checks.at("tavor_studio")->setChecked(true);
        for (std::size_t i = 0; i < worker::Categories.size(); ++i)
            a->form.categories[static_cast<int>(i)]->setChecked(worker::Categories[i].Key ==
                                                                "renders");
        spin([&] { return a->footer.runBtn->isEnabled(); }, std::chrono::seconds(10));

        // A precise 10 ms timer on the UI thread; how much later than due each tick comes.
        // Beside it, the UI thread's own CPU time in each interval: a late tick with little
        // of it was kept waiting by the machine, one with much of it by the window's work.
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 worstLateMs = 0;
        double worstLateCpuMs = 0;
        double worstCpuMs = 0;
        double lastCpuMs = uiCpuMs();
        const double startCpuMs = lastCpuMs;
        int ticksOver16 = 0;
        int ticks = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const double cpu = uiCpuMs();
            const qint64 late = now - lastTick - 10;
            if (late > worstLateMs) {
                worstLateMs = late;
                worstLateCpuMs = cpu - lastCpuMs;
            }
            worstCpuMs = std::max(worstCpuMs, cpu - lastCpuMs);
            if (late > 16) ++ticksOver16;
            ++ticks;
            lastTick = now;
            lastCpuMs = cpu;
        });

        const auto started = std::chrono::steady_clock::now();
        clock.start();
        ticker.start();
        app.startTiming();
        // Delivered as an event, as a user's click is, so its work counts as a slice.
        QMetaObject::invokeMethod(a->footer.runBtn, &QPushButton::click, Qt::QueuedConnection);
        spin([&] { return a->run.running(); }, std::chrono::seconds(10));
        spin([&] { return !a->run.running() && !a->run.control().active(); },
             std::chrono::seconds(600));
        app.stopTiming();
        ticker.stop();
        if (listSlices) printSlices(app);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::size_t lines = 0;
        {
            worker::MutexLock lock(a->log.logMu);
            lines = a->log.logLines.size();
        }

        state.counters["worst_timer_late_ms"] = static_cast<double>(worstLateMs);
        state.counters["worst_late_tick_ui_cpu_ms"] = worstLateCpuMs;
        state.counters["worst_tick_ui_cpu_ms"] = worstCpuMs;
        state.counters["ui_cpu_s"] = (uiCpuMs() - startCpuMs) / 1000.0;
        state.counters["longest_ui_event_ms"] = app.longestMs;
        state.counters["most_ui_event_cpu_ms"] = app.mostCpuMs;
        state.counters["start_ui_cpu_ms"] = app.startCpuMs;
        state.counters["ui_events_over_8ms"] = app.over8;
        state.counters["ticks_late_over_16ms"] = ticksOver16;
        state.counters["ticks"] = ticks;
        state.counters["peak_rss_MB"] = peakRssMb();
        state.counters["log_lines"] = static_cast<double>(lines);
        state.counters["run_s"] = seconds;
        fs::remove_all(dest);
    }
}
BENCHMARK(BM_WindowDuringRunOfSmallFiles)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
