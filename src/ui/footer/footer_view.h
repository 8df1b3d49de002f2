#pragma once
// FooterView: the band under the form. The start/stop button, the pause button beside it
// while a run goes on, the summary sentence beside them, what a press would copy under the sentence
// (shown only while a run could start), and the destination line. The summary code decides the
// sentence and whether the button is enabled, the preview flow the line under it; the run control
// turns the button into a stop button while a copy runs and into "Stopping…" while the program
// quits.
//
// Thread-safety: UI thread only.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QPushButton;
class QWidget;

namespace pixhaul::ui {

class RichText;

struct FooterView {
    // Builds the band for the destination `destBase`; a tap on the start/stop button calls
    // `onRun`, one on the pause button `onPause`.
    QWidget* buildFooter(const std::string& destBase, std::function<void()> onRun,
                         std::function<void()> onPause = {});

    // The sentence, one part per segment: even parts muted, odd ones in the foreground colour.
    void setSummary(const QStringList& parts);
    // What a press would copy, muted, under the sentence; empty text hides the line.
    void setPreview(const QString& text);
    // The line's text while it is shown, else empty.
    QString preview() const;
    void showDest(bool on);
    void setStartEnabled(bool on);
    bool startEnabled() const;
    // The button's two looks: "Stop copying" (danger) while a run goes on, else "Start
    // copying" (high importance).
    void showRunButton(bool running);
    // Stop-and-quit: "Stopping…", disabled, until the window closes.
    void showStopping();
    // The pause button: hidden, "Pause" while a run copies, "Resume" while it is paused.
    void showPauseButton(bool shown, bool paused);

    QPushButton* pauseBtn = nullptr;
    QWidget* pauseBox = nullptr;  // the pause button in its place; hidden with it

    QPushButton* runBtn = nullptr;
    RichText* summary = nullptr;
    RichText* summaryPreview = nullptr;
    QWidget* previewRow = nullptr;  // the preview line in its place
    QWidget* summaryDest = nullptr;
};

}  // namespace pixhaul::ui
