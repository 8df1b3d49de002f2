/*
 * Builds the footer band and then changes its looks through small setters. buildFooter has to come
 * first, since the other methods use the widget pointers it stores. No run state is kept here:
 * callers pass it in with each call, and preview reads its answer back from the widgets.
 */
#include "ui/footer/footer_view.h"

#include <QPushButton>
#include <QWidget>
#include <utility>
#include <vector>

#include "ui/footer/dest_line.h"
#include "ui/layouts/layouts.h"
#include "ui/summary/summary_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

constexpr float kButtonWidth = 168;
constexpr float kButtonHeight = 44;
// Wide enough for "Resume" at the largest text size the theme offers.
constexpr float kPauseWidth = 120;
constexpr float kPadV = 20;
constexpr float kPadH = 32;
constexpr float kActionGap = 16;
constexpr float kSummaryGap = 2;

// The button in its fixed box; the soft danger colours apply while it is a stop button.
QWidget* buttonBox(QPushButton* button) {
    QWidget* box = fixed(kButtonWidth, kButtonHeight, {button});
    box->setObjectName(QStringLiteral("runBox"));
    setThemeOverride(box, dangerSoftTheme());
    return box;
}

// A paragraph with its own padding taken back, so its text lines up with the lines around
// it and with the button's top.
QWidget* unpadded(QWidget* text) {
    const float pad = themeSize(nullptr, QStringLiteral("innerPadding"));
    return inset(-pad, -pad, -pad, -pad, text);
}

// The sentence, what a press would copy, and the destination line.
QWidget* summaryColumn(QWidget* summary, QWidget* preview, QWidget* dest) {
    return container(vstack{kSummaryGap}, {unpadded(summary), preview, dest});
}

}  // namespace

QWidget* FooterView::buildFooter(const std::string& destBase, std::function<void()> onRun,
                                 std::function<void()> onPause) {
    runBtn = new QPushButton(QStringLiteral("Start copying"));
    runBtn->setObjectName(QStringLiteral("runBtn"));
    setButtonImportance(runBtn, Importance::High);
    // The button is also the connection's context object, so the connection ends with it. onRun is
    // called unchecked and must hold a function.
    QObject::connect(runBtn, &QPushButton::clicked, runBtn,
                     [onRun = std::move(onRun)] { onRun(); });

    pauseBtn = new QPushButton(QStringLiteral("Pause"));
    pauseBtn->setObjectName(QStringLiteral("pauseBtn"));
    setButtonImportance(pauseBtn, Importance::Medium);
    QObject::connect(pauseBtn, &QPushButton::clicked, pauseBtn, [onPause = std::move(onPause)] {
        // onPause defaults to an empty function, and calling an empty std::function throws, so a
        // press without a handler does nothing.
        if (onPause) onPause();
    });
    pauseBox = fixed(kPauseWidth, kButtonHeight, {pauseBtn});
    pauseBox->setObjectName(QStringLiteral("pauseBox"));
    // The box is what showPauseButton hides and shows; the button inside keeps its own visibility.
    pauseBox->setVisible(false);

    summary = new RichText;
    summary->setObjectName(QStringLiteral("summary"));
    summaryDest = newDestLine(destBase);
    summaryDest->setObjectName(QStringLiteral("summaryDest"));

    summaryPreview = new RichText;
    summaryPreview->setObjectName(QStringLiteral("summaryPreview"));
    // Hiding works on this wrapper, not on the text inside it, and preview asks the same wrapper.
    previewRow = unpadded(summaryPreview);
    previewRow->setVisible(false);

    QWidget* actions =
        container(hstack{kActionGap, true},
                  {buttonBox(runBtn), pauseBox, summaryColumn(summary, previewRow, summaryDest)});
    // The empty stack stands where a form row has its label, so the actions take the row's second
    // place.
    QWidget* padded =
        inset(kPadV, kPadH, kPadV, kPadH, container(readableColumn{}, {row(stack(), actions)}));
    return container(vstack{0}, {line(), padded});
}

// A part's colour follows from its index, so a caller passes an empty string instead of leaving a
// part out; dropping one would swap the colours of those after it.
void FooterView::setSummary(const QStringList& parts) {
    std::vector<RichSegment> segments;
    segments.reserve(static_cast<std::size_t>(parts.size()));
    for (qsizetype i = 0; i < parts.size(); ++i)
        segments.push_back({parts[i], summaryPartColor(i)});
    summary->setSegments(std::move(segments));
}

void FooterView::setPreview(const QString& text) {
    assertUiThread();
    // Empty text leaves the old segments in the hidden widget, which is why preview checks
    // visibility before it reads them.
    if (!text.isEmpty()) summaryPreview->setSegments({{text, QStringLiteral("pixhaul-muted")}});
    previewRow->setVisible(!text.isEmpty());
}

QString FooterView::preview() const {
    // isVisibleTo asks about the row's own hidden flag; isVisible would also be false while the
    // window itself is not yet shown.
    return previewRow->isVisibleTo(previewRow->parentWidget()) ? summaryPreview->plainText()
                                                               : QString();
}

void FooterView::showDest(bool on) {
    assertUiThread();
    summaryDest->setVisible(on);
}

// Start and stop share one button, so disabling it also blocks stopping a run from here.
void FooterView::setStartEnabled(bool on) {
    assertUiThread();
    runBtn->setEnabled(on);
}

bool FooterView::startEnabled() const { return runBtn->isEnabled(); }

// Changes only the words and the importance. After showStopping the button stays disabled until
// setStartEnabled(true).
void FooterView::showRunButton(bool running) {
    assertUiThread();
    runBtn->setText(running ? QStringLiteral("Stop copying") : QStringLiteral("Start copying"));
    setButtonImportance(runBtn, running ? Importance::Danger : Importance::High);
    runBtn->update();
}

void FooterView::showStopping() {
    assertUiThread();
    runBtn->setText(QStringLiteral("Stopping…"));
    runBtn->setEnabled(false);
}

void FooterView::showPauseButton(bool shown, bool paused) {
    assertUiThread();
    // Words and importance are set even when the button is being hidden, so a call with shown and
    // paused both false also puts it back to "Pause".
    pauseBtn->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // Resume is what the held run waits for: it stands out as Start does.
    setButtonImportance(pauseBtn, paused ? Importance::High : Importance::Medium);
    pauseBox->setVisible(shown);
    pauseBtn->update();
}

}  // namespace pixhaul::ui
