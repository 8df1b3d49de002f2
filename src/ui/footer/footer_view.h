#pragma once
// FooterView: the band under the form. The start/stop button, the summary sentence beside
// it, what a press would copy under the sentence (shown only while a run could start), and
// the destination line. The summary code decides the sentence and whether the button is
// enabled, the preview flow the line under it; the run control turns the button into a
// stop button while a copy runs and into "Stopping…" while the program quits.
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
    // Builds the band for the destination `destBase`; a tap on the button calls `onRun`.
    QWidget* buildFooter(const std::string& destBase, std::function<void()> onRun);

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

    QPushButton* runBtn = nullptr;
    RichText* summary = nullptr;
    RichText* summaryPreview = nullptr;
    QWidget* previewRow = nullptr;  // the preview line in its place
    QWidget* summaryDest = nullptr;
};

}  // namespace pixhaul::ui
