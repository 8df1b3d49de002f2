#include "ui/activity/activity_panel.h"

#include <QListView>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <utility>

#include "ui/activity/in_flight.h"
#include "ui/activity/layout_boundary.h"
#include "ui/activity/log_grip.h"
#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/activity/panel_access.h"
#include "ui/activity/progress_text.h"
#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/drawn_text_access.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

// Lines the idle sentence and the log up with the form's field column.
constexpr float kFieldColumn = 184;
// The log card's padding above and below its lines.
constexpr int kLogPadding = 10;
// The log's smallest card: five lines, so that the end of a run can be read on a 1366 x 768
// screen, where the form scrolls instead. It grows into whatever height the form leaves.
constexpr int kLogMinLines = 5;
constexpr int kLogMinHeight = kLogMinLines * kLogRowHeight + 2 * kLogPadding;
// The progress row's first line: the label, and the bar or the final message beside it.
constexpr float kProgressLine = 20;
// Screen readers hear the bar move at most this often; the in-flight line changes at most
// this often too, so a flood of small files does not flicker it.
constexpr auto kTellGap = std::chrono::milliseconds(250);

// A flat button beside the final message, hidden until a run's end asks for it.
QPushButton* newLinkButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("importance", QStringLiteral("low"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->hide();
    return button;
}

// Shows or hides a button of the count line together with the inset box the row lays out.
void showInBox(QPushButton* button, bool on) {
    button->setVisible(on);
    button->parentWidget()->setVisible(on);
}

}  // namespace

QWidget* ActivityPanel::buildActivity(std::shared_ptr<const RunLog> log,
                                      std::function<void()> onOpenFolder,
                                      std::function<void()> onRetry) {
    const QString muted = QStringLiteral("pixhaul-muted");
    const QString text = QStringLiteral("text");

    bar = newThinBar();
    // Before anything asks a screen reader's view of the bar, which is then kept.
    exposeProgressBar(bar);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setAccessibleName(QStringLiteral("Progress"));
    bar->hide();
    runStatus = new RunStatusText;
    runStatus->setAccessibleDescription(QStringLiteral("Run result"));
    speakAsNotification(runStatus);
    runStatus->setObjectName(QStringLiteral("runStatus"));
    runStatus->hide();
    count = newText(QStringLiteral("Idle"), muted, text);
    count->setAccessibleDescription(QStringLiteral("Progress"));
    count->setObjectName(QStringLiteral("count"));
    failedText = newText(QString(), QStringLiteral("pixhaul-danger"), text);
    failedText->setAccessibleDescription(QStringLiteral("Failed files"));
    failedText->setObjectName(QStringLiteral("failedText"));
    failedText->hide();
    openFolderBtn = newLinkButton("openFolder", QStringLiteral("Open folder"));
    if (onOpenFolder)
        QObject::connect(openFolderBtn, &QPushButton::clicked, std::move(onOpenFolder));
    retryBtn = newLinkButton("retryFailed", QStringLiteral("Try failed files again"));
    if (onRetry) QObject::connect(retryBtn, &QPushButton::clicked, std::move(onRetry));

    inFlightText = newText(QString(), muted, text);
    inFlightText->setAccessibleDescription(QStringLiteral("Files being copied"));
    inFlightText->setObjectName(QStringLiteral("inFlight"));
    inFlightText->hide();

    themedText* label = newText(QStringLiteral("Progress"), QStringLiteral("foreground"), text);
    label->setFontStyle(FontStyle{.bold = true});
    // The status keeps a paragraph's padding; pulled out by it, its text sits where the bar is.
    const float pad = themeSize(nullptr, QStringLiteral("innerPadding"));
    // The bar's place is at least the row's first line, so the bar sits centred beside the
    // label.
    themedRect* firstLine = newRect(QString(), QString(), 0);
    firstLine->setMinSize({0, kProgressLine});
    QWidget* place = stack({firstLine, bar, inset(-pad, -pad, -pad, -pad, runStatus)});
    // Before the first run there is neither: "Idle" stands beside the label.
    barPlace_ = place;
    place->hide();
    // The count line goes under the bar, not beside it: the bar keeps its length however
    // long the count line grows.
    QWidget* counts = container(hstack{0}, {count, failedText, inset(0, 0, 0, 12, retryBtn),
                                            inset(0, 0, 0, 12, openFolderBtn)});
    QWidget* field = container(vstack{2}, {place, counts, inFlightText});
    QWidget* progressRow = named(container(formRow{kProgressLine}, {label, field}), "progressRow");

    idleText = named(inset(0, 0, 0, kFieldColumn,
                           newText(QStringLiteral("Nothing copied yet. Progress and any "
                                                  "problems show up here."),
                                   muted, text)),
                     "idleText");

    logList = newLogList(std::move(log));
    QWidget* card = stack({newRect(QStringLiteral("pixhaul-field"), QString(), 8),
                           inset(kLogPadding, 14, kLogPadding, 14, logList)});
    card->setMinimumHeight(kLogMinHeight);
    // Its top edge, dragged, gives the log more room.
    card->layout()->addWidget(new LogGrip(card, kLogMinHeight));
    QSizePolicy growing = card->sizePolicy();
    growing.setVerticalStretch(1);
    card->setSizePolicy(growing);
    logBox = named(inset(0, 0, 0, kFieldColumn, card), "logBox");
    logBox->hide();

    // The count line changes width with every report: only the row follows it.
    QWidget* column = container(vstack{12}, {new LayoutBoundary(progressRow), idleText, logBox});
    QWidget* band = stack({newRect(QStringLiteral("pixhaul-bar"), QString(), 0),
                           inset(16, 32, 20, 32, container(readableColumn{}, {column}))});
    return container(vstack{0}, {line(), band});
}

void ActivityPanel::showRunning() {
    assertUiThread();
    idleText->hide();
    logBox->show();
    barPlace_->show();
    runStatus->hide();
    showOpenFolder(false);
    showRetry(false);
    bar->SetValue(0);
    bar->show();
    failedText->hide();
    paused_ = false;
    setCount(planningTextOf(0, 0));
    inFlightText->SetText(QString());
    inFlightText->hide();
    rate_.reset();
    lastReport_.reset();
    lastTold_.reset();
    lastInFlight_.reset();
}

void ActivityPanel::showInFlight(const std::vector<std::string>& names) {
    assertUiThread();
    const auto now = clock();
    // Shown at once when files begin or all have ended; changes between come less often.
    const bool none = names.empty();
    if (!none && inFlightText->isVisible() && lastInFlight_ && now - *lastInFlight_ < kTellGap)
        return;
    lastInFlight_ = now;
    inFlightText->SetText(QString::fromStdString(inFlightTextOf(names)));
    inFlightText->setVisible(!none);
}

void ActivityPanel::showPlanning(std::int64_t planned, std::int64_t found) {
    assertUiThread();
    if (lastReport_) return;  // copying has begun
    setCount(planningTextOf(planned, found));
}

void ActivityPanel::showPaused(bool paused) {
    assertUiThread();
    if (paused == paused_) return;
    paused_ = paused;
    const auto now = clock();
    if (paused) {
        rate_.hold(now);
    } else {
        rate_.release(now);
    }
    // While held the count line gives no speed: nothing flows.
    if (lastReport_) countText_ = progressTextsOf(*lastReport_, paused ? "" : rate_.text()).count;
    setCount(countText_);
    announce(count);
}

void ActivityPanel::setCount(const std::string& text) {
    countText_ = text;
    const QString shown = QString::fromStdString(paused_ ? "Paused \u00b7 " + text : text);
    count->SetText(shown);
    bar->setAccessibleDescription(shown);
}

void ActivityPanel::showEnded() {
    assertUiThread();
    paused_ = false;
    if (lastReport_) setCount(progressTextsOf(*lastReport_).count);
    inFlightText->hide();
    // The bar's last value is heard even when it came sooner than the gap allows.
    tellBarValue(bar);
}

void ActivityPanel::showOpenFolder(bool on) {
    assertUiThread();
    showInBox(openFolderBtn, on);
}

void ActivityPanel::showRetry(bool on) {
    assertUiThread();
    showInBox(retryBtn, on);
}

void ActivityPanel::nameRetry(const QString& words) {
    assertUiThread();
    retryBtn->setText(words);
}

void ActivityPanel::setRetryEnabled(bool on) {
    assertUiThread();
    retryBtn->setEnabled(on);
}

void ActivityPanel::showWaiting() {
    assertUiThread();
    // Nothing flows while the run waits: no speed, no time left, no file named.
    rate_.reset();
    if (lastReport_) count->SetText(QString::fromStdString(progressTextsOf(*lastReport_).count));
    inFlightText->hide();
}

void ActivityPanel::showCopyingAgain() {
    assertUiThread();
    runStatus->hide();
    bar->show();
    // The time spent waiting says nothing of the speed to come.
    rate_.reset();
}

void ActivityPanel::showStatus(const QString& message, const QString& colorName) {
    assertUiThread();
    runStatus->setMessage(message, colorName);
    runStatus->update();
    bar->hide();
    barPlace_->show();
    runStatus->show();
    announce(runStatus);
}

void ActivityPanel::showReport(const worker::Progress& report) {
    assertUiThread();
    const auto now = clock();
    if (report.TotalFiles > 0) {
        bar->SetValue(barValueOf(report));
        if (!lastTold_ || now - *lastTold_ >= kTellGap) {
            lastTold_ = now;
            tellBarValue(bar);
        }
    }
    lastReport_ = report;
    rate_.add(now, report);
    const ProgressTexts texts = progressTextsOf(report, paused_ ? "" : rate_.text());
    if (!texts.failed.empty()) {
        failedText->SetText(QString::fromStdString(texts.failed));
        failedText->show();
    } else {
        failedText->hide();
    }
    setCount(texts.count);
}

void ActivityPanel::clearCount() {
    countText_.clear();
    count->SetText(QString());
}

void ActivityPanel::syncLog() {
    assertUiThread();
    // Scrolls only if sync() returns true; otherwise the reader's position in the log is left
    // alone.
    if (LogModel* model = logModelOf(logList); model && model->sync()) logList->scrollToBottom();
}

void ActivityPanel::resetLog() {
    assertUiThread();
    if (LogModel* model = logModelOf(logList)) model->reset();
}

}  // namespace pixhaul::ui
