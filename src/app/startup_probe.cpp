#include "startup_probe.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/app/close_intercept.h"

#ifdef __linux__
#include <time.h>
#include <unistd.h>
#endif

namespace pixhaul::program {
namespace {

// Milliseconds since the kernel started this process, or -1 where that is unknown.
double msSinceProcessStart() {
#ifdef __linux__
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // Field 22 (starttime, clock ticks after boot) follows the ")" that ends field 2.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) rest >> field;
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks)) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
#else
    return -1;
#endif
}

class FirstFrameWatch final : public QObject {
  public:
    FirstFrameWatch(QWidget* window, std::chrono::steady_clock::time_point mainEntered)
        : QObject(window), window_(window), mainEntered_(mainEntered) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Expose && window_->windowHandle()->isExposed()) {
            seen_ = true;
            // The frame is flushed while the expose is handled; report once that is done.
            QMetaObject::invokeMethod(
                this, [this] { report(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void report() {
        using namespace std::chrono;
        const double fromMain =
            duration<double, std::milli>(steady_clock::now() - mainEntered_).count();
        std::printf("startup: first frame %.0f ms after process start, %.0f ms after main\n",
                    msSinceProcessStart(), fromMain);
        std::fflush(stdout);
        ui::CloseIntercept::closeNow(window_);
    }

    QWidget* window_;
    std::chrono::steady_clock::time_point mainEntered_;
    bool seen_ = false;
};

}  // namespace

void measureFirstFrame(QWidget* window, std::chrono::steady_clock::time_point mainEntered) {
    if (qEnvironmentVariable("PIXHAUL_MEASURE_STARTUP") != QLatin1String("1")) return;
    window->winId();  // creates the native window so its expose events can be watched
    window->windowHandle()->installEventFilter(new FirstFrameWatch(window, mainEntered));
}

}  // namespace pixhaul::program
