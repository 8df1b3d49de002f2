#include "ui/app/app.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <optional>
#include <utility>

#include "ui/app/run_keys.h"
#include "ui/close/close_intercept.h"
#include "ui/hover/hover_layer.h"
#include "ui/hover/hover_tip.h"
#include "ui/layouts/layouts.h"
#include "ui/run/open_folder.h"
#include "ui/state/screen_look.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/return_press.h"
#include "ui/widgets/ui_thread.h"
#include "ui/widgets/wide_scroll.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {
namespace {

// Keeps the record alive for as long as the screen's root widget exists.
class AppKeeper final : public QObject {
  public:
    AppKeeper(QWidget* root, std::shared_ptr<app> record)
        : QObject(root), record_(std::move(record)) {}
    const std::shared_ptr<app>& record() const { return record_; }

  private:
    std::shared_ptr<app> record_;
};

}  // namespace

// The check flow is wired as the record is made, before the bands exist: the form's defaults
// already ask it for the summary. It reads the services and the screen's context where they
// are, so what newApp (or a test) puts there later is what a check uses.
app::app() {
    check.wire({
        .form = &form,
        .header = &header,
        .footer = &footer,
        .probes = &services.probe,
        .checkTimeout = &services.checkTimeout,
        .spawn = &services.spawn,
        .ui = &ui,
        .hold = [this] { return std::shared_ptr<const void>(shared_from_this()); },
        .destBase = &services.destBase,
        .state = &state,
    });
    state.follow([this](ScreenState before, ScreenState now) { showState(before, now); });
}

// Only what differs between the two looks changes, in the order the focus needs: the form
// goes off before the footer changes (the focus keeper notes where the focus was), and
// comes back last (the focus returns to an enabled widget).
void app::showState(ScreenState before, ScreenState now) {
    const ScreenResults results = check.results();
    const std::optional<ScreenLook> from = screenLookOf(before, results);
    const std::optional<ScreenLook> to = screenLookOf(now, results);
    if (!from || !to) return;
    if (from->formEnabled && !to->formEnabled) setFormEnabled(false);
    if (to->button != from->button) {
        if (to->button == RunButtonFace::Stopping) {
            footer.showStopping();
        } else {
            footer.showRunButton(to->button == RunButtonFace::Stop);
        }
    }
    if (to->pause != from->pause)
        footer.showPauseButton(to->pause != PauseButtonFace::Hidden,
                               to->pause == PauseButtonFace::Resume);
    if (to->sentence != from->sentence) {
        // The job's sentence enables the start button itself, from what it finds.
        if (to->sentence == SentenceShown::Job) check.refreshSummary();
        if (to->sentence == SentenceShown::StopWarning) run.showStopWarning();
    }
    if (to->sentence != SentenceShown::Job) footer.setStartEnabled(to->buttonEnabled);
    // Like the start button, the retry looks ready only where a press would start a run.
    activity.setRetryEnabled(mayStartRun(now, results));
    if (!from->formEnabled && to->formEnabled) setFormEnabled(true);
}

namespace {

std::shared_ptr<app> newRecord(QMainWindow* win, Services services) {
    auto a = std::make_shared<app>();
    a->win = win;
    a->hover = newHoverLayer();
    a->services = std::move(services);
    return a;
}

// The form scrolls vertically inside the page, never sideways, and keeps its width when the
// scroll bar shows; in a wide window its fields stop at a readable width.
QWidget* verticalScroll(QWidget* form) {
    // The form's own side margins come on top of the readable column.
    constexpr float kFormMargins = 64;
    QWidget* content =
        named(container(readableColumn{readableColumn::kReadableWidth + kFormMargins}, {form}),
              "formColumn");
    auto* scroll = new WideScroll(content);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from the header straight to the first input; focusing an input scrolls to it.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The page's own background shows through the form.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The bands, built in the order the form's defaults need: they fire the form's callbacks,
// which update the summary and the start button, so the footer comes first.
struct Bands {
    QWidget* footer;
    QWidget* activity;
    QWidget* form;
    QWidget* header;
};

Bands buildBands(const std::shared_ptr<app>& a) {
    app* record = a.get();
    Bands bands{};
    bands.footer = a->footer.buildFooter(
        a->services.destBase, [record] { record->run.tapped(); },
        [record] { record->run.togglePause(); });
    bands.activity = a->activity.buildActivity(
        std::shared_ptr<const RunLog>(a, &a->log),
        [record] { openFolder(record->services.openFolder, record->services.destBase); },
        [record] { record->run.retryFailed(); });
    bands.form =
        a->form.buildForm(a->win, a->hover,
                          {
                              .yearChanged = [record] { record->check.yearChanged(); },
                              .brandsChanged = [record] { record->check.refreshProductTypes(); },
                              .choiceChanged = [record] { record->check.updateSummary(); },
                          },
                          a->services.now());
    bands.header = a->header.buildHeader(a->hover, [record] { record->check.refresh(); });
    return bands;
}

// The flows get what they work on once the bands and the screen's context exist.
void wireFlows(const std::shared_ptr<app>& a) {
    app* record = a.get();
    a->run.wire({
        .form = &a->form,
        .footer = &a->footer,
        .activity = &a->activity,
        .log = &a->log,
        .hover = a->hover,
        .taskbar = a->services.taskbar(a->win),
        .destBase = &a->services.destBase,
        .filespaceRecheck = &a->services.filespaceRecheck,
        .openFolder = a->services.openFolder,
        .spawn = a->services.spawn,
        .ui = a->ui,
        .screen = a,
        .state = &a->state,
        .results = [record] { return record->check.results(); },
        .mountRoot = [record] { return record->check.mountRoot(); },
        .setSummary = [record](const QStringList& parts) { record->check.setSummary(parts); },
        .lostFilespace =
            [record] {
                record->check.setDrive(driveNotConnected, record->check.mountRoot());
                record->check.applyAvailability();
            },
        .foundFilespace =
            [record] {
                record->check.setDrive(driveConnected, record->check.mountRoot());
                record->check.applyAvailability();
            },
        .reported =
            [record](const worker::Progress& report) { record->close.updateMessage(report); },
        .ended =
            [record] {
                record->close.runEnded();
                record->check.runEnded();
            },
        .previewWalk =
            [record](const worker::Config& job) { return record->check.preview().walkFor(job); },
    });
    a->close.wire({
        .window = a->win,
        .run = &a->run.control(),
        .state = &a->state,
        .spawn = a->services.spawn,
        .ui = a->ui,
        .screen = a,
    });
}

}  // namespace

NewAppResult newApp(QMainWindow* win, Services services) {
    installReturnPress();  // Return presses the focused button everywhere in the window
    installFocusRings();   // rings only where the keyboard moved the focus
    std::shared_ptr<app> a = newRecord(win, std::move(services));
    win->setContentsMargins(0, 0, 0, 0);

    const Bands bands = buildBands(a);
    QWidget* bottom = named(
        container(vstack{0}, {named(bands.footer, "footer"), named(bands.activity, "activity")}),
        "bottom");
    QWidget* page =
        named(container(pageLayout{}, {named(bands.header, "header"),
                                       verticalScroll(named(bands.form, "form")), bottom}),
              "page");
    QWidget* root = named(stack({page, a->hover->layer()}), "root");
    a->hover->setRoot(root);
    new AppKeeper(root, a);
    // Work that ends after the screen (a check waiting on a stalled probe) is dropped with it.
    a->ui = UiContext(root);
    wireFlows(a);
    installRunKeys(win, a->footer.runBtn, a->form.sku);
    installPauseKey(win, a->footer.pauseBtn);

    a->orderFocus();
    a->form.year->setFocus(Qt::OtherFocusReason);  // where the window opens, once enabled
    a->check.setDrive(driveChecking, worker::mountPoint());
    return {std::move(a), root};
}

QWidget* BuildUI(QMainWindow* win, Services services,
                 const std::function<void(app&)>& beforeFirstCheck) {
    auto [a, root] = newApp(win, std::move(services));
    std::weak_ptr<app> record = a;
    CloseIntercept::install(win, [record, win] {
        if (const std::shared_ptr<app> live = record.lock()) {
            live->close.requested();
        } else {
            CloseIntercept::closeNow(win);  // the screen is gone: nothing left to guard
        }
    });
    if (beforeFirstCheck) beforeFirstCheck(*a);
    a->check.allowChecks();
    a->check.startCheck();
    return root;
}

std::shared_ptr<app> appOf(const QWidget* rootOrWindow) {
    if (rootOrWindow == nullptr) return nullptr;
    if (const auto* window = qobject_cast<const QMainWindow*>(rootOrWindow)) {
        rootOrWindow = window->centralWidget();
        if (rootOrWindow == nullptr) return nullptr;
    }
    for (const QObject* child : rootOrWindow->children()) {
        if (const auto* keeper = dynamic_cast<const AppKeeper*>(child)) return keeper->record();
    }
    return nullptr;
}

void app::setFormEnabled(bool on) {
    assertUiThread();
    if (!on) focusKeeper.leaving(win);
    form.setFormEnabled(on);
    header.setRefreshEnabled(on);
    if (on) {
        focusKeeper.restore();
        giveStartFocus();
    } else {
        focusKeeper.settled(win);
    }
}

// Year, the first choice, gets the focus when the form first opens. While the first check
// ran the form was greyed out and Qt gave the window's focus to the first control it could
// take (the status pill), which the user did not choose.
void app::giveStartFocus() {
    if (startFocusGiven) return;
    startFocusGiven = true;
    QWidget* focus = QApplication::focusWidget();
    const bool untouched = focus == nullptr || focus->window() != win || focus == header.statusTip;
    if (untouched && form.year->isEnabled()) form.year->setFocus(Qt::OtherFocusReason);
}

void app::orderFocus() {
    QList<QWidget*> order{header.statusTip, header.refreshBtn};
    order << form.focusChain();
    order << footer.runBtn << footer.pauseBtn << activity.logList;
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace pixhaul::ui
