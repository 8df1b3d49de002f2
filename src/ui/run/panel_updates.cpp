// showProgress, appendLog and clearLog, and the batched refresh that brings their changes
// to the screen.
#include "ui/run/panel_updates.h"

#include <QApplication>
#include <QListView>
#include <QMetaObject>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <algorithm>

#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/app.h"
#include "ui/run/panel_feed.h"
#include "ui/run/progress_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"

namespace pixhaul::ui {
namespace {

constexpr qint64 kRefreshGap = 25;

void showReport(app& a, const worker::Progress& p) {
    if (p.TotalFiles > 0) {
        const double done = static_cast<double>(p.DoneFiles) / static_cast<double>(p.TotalFiles);
        a.bar->SetValue(std::clamp(done, 0.0, 1.0));
    }
    const progressTexts texts = progressTextsOf(p);
    if (!texts.failed.empty()) {
        a.failedText->SetText(QString::fromStdString(texts.failed));
        a.failedText->show();
    } else {
        a.failedText->hide();
    }
    a.count->SetText(QString::fromStdString(texts.count));
    a.updateCloseMessage(p.DoneFiles, p.TotalFiles);
}

}  // namespace

void queueRefresh(const std::shared_ptr<app>& record) {
    if (!record->feed->claimRefresh()) return;
    // Posted to the application object, which outlives the window; the refresh itself
    // checks that the screen is still there. Refreshes come at most every kRefreshGap ms:
    // what arrives meanwhile joins the next one, so a flood of tiny files costs the UI
    // thread a few dozen refreshes a second.
    QMetaObject::invokeMethod(
        qApp,
        [record] {
            const qint64 since = record->feed->sinceLastRefresh();
            if (since >= kRefreshGap) {
                refreshPanel(*record);
                return;
            }
            QTimer::singleShot(static_cast<int>(kRefreshGap - since), qApp,
                               [record] { refreshPanel(*record); });
        },
        Qt::QueuedConnection);
}

void refreshPanel(app& a) {
    const std::optional<worker::Progress> report = a.feed->beginRefresh();
    a.feed->markRefresh();
    if (!a.feed->screenAlive()) return;
    if (report) showReport(a, *report);
    if (logModel* model = logModelOf(a.logList); model && model->sync())
        a.logList->scrollToBottom();
}

void app::showProgress(std::int64_t done, std::int64_t total, std::int64_t failed,
                       std::int64_t doneBytes, std::int64_t totalBytes) {
    run.setCounts(done, total);
    feed->setProgress({done, total, failed, doneBytes, totalBytes});
    queueRefresh(shared_from_this());
}

void app::appendLog(const std::string& text) {
    const std::string ts = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    {
        std::lock_guard lock(logMu);
        logLines.push_back({ts, text});
    }
    queueRefresh(shared_from_this());
}

void app::clearLog() {
    {
        std::lock_guard lock(logMu);
        logLines.clear();
    }
    if (logModel* model = logModelOf(logList)) model->reset();
}

}  // namespace pixhaul::ui
