#pragma once
// The preview flow: what a press of the start button would copy, told under the summary
// sentence while the form can start a run. Every change of the form (each redraw of the
// sentence) drops the preview under way, stopping its planning, and a new one starts once
// the form has been left alone for kQuietTime; it walks the filespace for the job
// (worker::SharedWalk) and runs the engine's read-only preview over that walk on a
// background task, bounded as a run's planning is; the line counts the SKU folders walked,
// and the answer replaces "Counting…" unless a later change has made it stale. The form
// never waits for it. The walk is kept with its job, so that Start takes it up instead of
// walking the filespace again (walkFor).
//
// Threads (the rule is in ui/widgets/ui_thread.h): UI thread, except the preview's own task,
// and the walk's, which touch nothing of the flow: they read the job they were given and post
// progress and counts through the screen's UiContext.

#include <QPointer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "ui/widgets/ui_thread.h"
#include "worker/copying/preview.h"
#include "worker/planning/shared_walk.h"

class QTimer;

namespace pixhaul::ui {

struct FooterView;
struct FormView;

class PreviewFlow {
  public:
    // How long the form must stay unchanged before a preview starts.
    static constexpr std::chrono::milliseconds kQuietTime{300};

    // What the flow works on, all owned by the screen and read where they are.
    struct Parts {
        const FormView* form = nullptr;  // the job
        FooterView* footer = nullptr;    // the line under the sentence
        std::function<std::string()> mountRoot;
        const std::string* destBase = nullptr;
        const std::function<void(std::function<void()>)>* spawn = nullptr;  // a preview's task
        const UiContext* ui = nullptr;  // where that task posts; its object owns the timer
    };
    PreviewFlow() = default;
    // A preview still under way stops: nobody is left to tell.
    ~PreviewFlow() { cancel_.request_stop(); }
    PreviewFlow(const PreviewFlow&) = delete;
    PreviewFlow& operator=(const PreviewFlow&) = delete;

    void wire(Parts parts) { parts_ = std::move(parts); }

    // The form changed, or was redrawn, and can start a run (`canStart`) or not: the
    // preview under way is dropped; with `canStart` the line says it is counting and a new
    // preview starts after kQuietTime, else the line goes.
    void follow(bool canStart);
    // No preview while a run or a check holds the footer: the line goes.
    void stop();
    // A run of the form's job has just ended and its end status tells what became of it:
    // the line stays away until the job changes (the log keeps its room).
    void restAfterRun();

    // The walk of the current preview when it serves `job` (SharedWalk::servesFor: the same
    // job, still walking or fresh), else nothing.
    std::shared_ptr<worker::SharedWalk> walkFor(const worker::Config& job) const;

    // Preview tasks that have not ended yet, stale ones included. Any thread.
    int tasksRunning() const { return *tasks_; }

  private:
    void drop();
    void begin();
    void showCounting(std::uint64_t generation, std::int64_t walked, std::int64_t found);
    void show(std::uint64_t generation, const worker::PreviewResult& preview);
    worker::Config job() const;

    Parts parts_;
    QPointer<QTimer> quiet_;        // made on first use, on the screen's context object
    std::uint64_t generation_ = 0;  // one more with every change: answers older are stale
    std::stop_source cancel_;       // the preview under way
    // Its walk, for the job the form shows.
    std::shared_ptr<worker::SharedWalk> walk_;
    std::optional<worker::Config> resting_;  // the job of the run just ended, until it changes
    std::shared_ptr<std::atomic<int>> tasks_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace pixhaul::ui
