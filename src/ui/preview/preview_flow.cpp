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
    walk_.reset();  // stopped unless a run has taken it up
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

std::shared_ptr<worker::SharedWalk> PreviewFlow::walkFor(const worker::Config& job) const {
    assertUiThread();
    return walk_ && walk_->servesFor(job) ? walk_ : nullptr;
}

void PreviewFlow::begin() {
    cancel_ = std::stop_source();
    walk_ = worker::SharedWalk::start(job(), worker::kStallBound, {}, *parts_.spawn);
    ++*tasks_;
    (*parts_.spawn)([this, walk = walk_, cancel = cancel_.get_token(), generation = generation_,
                     ui = *parts_.ui, tasks = tasks_]() mutable {
        // Posts run only while the screen, and so this flow, is there.
        const auto counting = [&](std::int64_t walked, std::int64_t found) {
            ui.post([this, generation, walked, found] { showCounting(generation, walked, found); });
        };
        worker::PreviewResult preview = worker::Preview(cancel, *walk, counting);
        walk.reset();  // no longer wanted here: a change that drops it stops it
        ui.post([this, generation, preview = std::move(preview)] { show(generation, preview); });
        --*tasks;
    });
}

void PreviewFlow::showCounting(std::uint64_t generation, std::int64_t walked, std::int64_t found) {
    if (generation != generation_) return;
    parts_.footer->setPreview(previewCountingText(walked, found));
}

void PreviewFlow::show(std::uint64_t generation, const worker::PreviewResult& preview) {
    if (generation != generation_) return;  // a later change made it stale
    parts_.footer->setPreview(previewText(preview));
}

}  // namespace pixhaul::ui
