#include "ui/preview/preview_flow.h"

#include <QTimer>
#include <utility>

#include "ui/footer/footer_view.h"
#include "ui/form/form_view.h"
#include "ui/preview/preview_text.h"

namespace pixhaul::ui {

void PreviewFlow::drop() {
    ++generation_;
    cancel_.request_stop();
    if (quiet_) quiet_->stop();
}

void PreviewFlow::follow(bool canStart) {
    assertUiThread();
    drop();
    QObject* context = parts_.ui != nullptr ? parts_.ui->object() : nullptr;
    // Before the screen's context exists (the form's defaults) there is nothing to count
    // for yet: the first check's end follows again.
    if (!canStart || context == nullptr) {
        parts_.footer->setPreview({});
        return;
    }
    if (resting_) {
        if (*resting_ == job()) {
            parts_.footer->setPreview({});
            return;
        }
        resting_.reset();
    }
    parts_.footer->setPreview(previewCountingText());
    if (!quiet_) {
        quiet_ = new QTimer(context);
        quiet_->setSingleShot(true);
        quiet_->setInterval(kQuietTime);
        QObject::connect(quiet_, &QTimer::timeout, context, [this] { begin(); });
    }
    quiet_->start();
}

void PreviewFlow::stop() {
    assertUiThread();
    drop();
    parts_.footer->setPreview({});
}

void PreviewFlow::restAfterRun() {
    assertUiThread();
    resting_ = job();
    stop();
}

worker::Config PreviewFlow::job() const {
    return parts_.form->config(parts_.mountRoot(), *parts_.destBase);
}

void PreviewFlow::begin() {
    cancel_ = std::stop_source();
    ++*tasks_;
    (*parts_.spawn)([this, job = job(), cancel = cancel_.get_token(), generation = generation_,
                     ui = *parts_.ui, tasks = tasks_] {
        worker::PreviewResult preview = worker::Preview(cancel, job);
        // Runs only while the screen, and so this flow, is there.
        ui.post([this, generation, preview = std::move(preview)] { show(generation, preview); });
        --*tasks;
    });
}

void PreviewFlow::show(std::uint64_t generation, const worker::PreviewResult& preview) {
    if (generation != generation_) return;  // a later change made it stale
    parts_.footer->setPreview(previewText(preview));
}

}  // namespace pixhaul::ui
