// Texts that must be read whole: the summary beside the start button, the run's final
// message and the close confirmation wrap onto as many lines as they need at every width
// the window takes (its default 980, a 1366 x 768 laptop, 1920 x 1080 at 150 % and at
// 200 %), and nothing of them is cut or elided.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QTest>
#include <memory>

#include "support/eventually.h"
#include "support/test_window.h"
#include "support/wine.h"
#include "ui/app/app.h"
#include "ui/close/close_confirm.h"
#include "ui/close/close_message.h"
#include "ui/run/run_words.h"
#include "ui/summary/summary_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;
using pixhaul::testing::TestWindow;

// The longest summary the form can make with fewer than four brands named.
QStringList longestSummary() {
    SummaryInput form;
    form.year = QStringLiteral("2027");
    form.brandLabels = {QStringLiteral("Tavor Outdoor"), QStringLiteral("Verenne Heritage"),
                        QStringLiteral("Open Lines")};
    form.product = QStringLiteral("Luminaires");
    form.categoryLabels = {QStringLiteral("App shot"), QStringLiteral("Renders"),
                           QStringLiteral("Light expression"), QStringLiteral("Photography"),
                           QStringLiteral("PPID images")};
    form.formatKey = QStringLiteral("webp");
    form.formatLabel = QStringLiteral("WebP");
    form.published = true;
    form.sku = QStringLiteral("tq318-outdoor-wall");
    return summaryOf(form, driveConnected).parts;
}

// The longest final message: the filespace gone part way, with every count in it and the
// folders it did not answer for, on the home-folder destination.
QString longestStatus() {
    worker::RunResult r;
    r.end = worker::RunEnd::StoppedResponding;
    r.counts.TotalFiles = 12'345;
    r.counts.Copied = 10'234;
    r.counts.AlreadyThere = 1'456;
    r.counts.Failed = 640;
    r.counts.Removed = 15;
    r.foldersNotRead = {"TQ318-OUTDOOR-WALL",  "TQ318-OUTDOOR-POST",    "TQ318-OUTDOOR-BOLLARD",
                        "TQ318-OUTDOOR-SPIKE", "TQ318-OUTDOOR-CEILING", "TQ318-OUTDOOR-FLOOD"};
    return QString::fromStdString(endStatus(r, {{"pix-hauled", false}, ""}).text);
}

// The longest confirmation: every count of a large run and its bytes.
QString longestConfirmation() {
    worker::Progress p;
    p.TotalFiles = 12'345;
    p.Copied = 10'234;
    p.AlreadyThere = 1'456;
    p.Failed = 640;
    p.DoneFiles = p.Copied + p.AlreadyThere + p.Failed;
    p.DoneBytes = 1'234'500'000'000;
    p.TotalBytes = 2'345'600'000'000;
    return closeMessage(p);
}

// A widget shows its whole text: it wraps (its height is at least what its width needs),
// or, if it does not wrap, its one line fits its width.
void expectWhole(const QWidget* w, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(w->isVisible());
    // No parent clips its text (the padding around the text may lie outside).
    const int pad = static_cast<int>(themeSize(w, QStringLiteral("innerPadding")));
    const QRect text = qobject_cast<const themedText*>(w) != nullptr
                           ? w->rect()
                           : w->rect().adjusted(pad, pad, -pad, -pad);
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        const QRect inParent = text.translated(w->mapTo(p, QPoint(0, 0)));
        EXPECT_TRUE(p->rect().contains(inParent))
            << "cut by " << p->metaObject()->className() << " '" << p->objectName().toStdString()
            << "' " << p->width() << "x" << p->height() << ", the text at " << inParent.x() << ","
            << inParent.y() << " " << inParent.width() << "x" << inParent.height();
    }
    if (w->hasHeightForWidth()) {
        EXPECT_GE(w->height(), w->heightForWidth(w->width())) << "width " << w->width();
    } else {
        EXPECT_LE(w->minimumSizeHint().width(), w->width()) << "one line, cut";
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
    }
}

struct Screen {
    const char* name;
    QSize window;
};

class WordsTest : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        if (pixhaul::testing::underWine())
            GTEST_SKIP() << "the offscreen fonts under Wine are not the ones measured here";
        window_ = std::make_unique<TestWindow>(TestWindow::ChecksOff{});
        ASSERT_TRUE(window_->show(GetParam().window));
        a_ = window_->a;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            window_->root->layout()->activate();
            QTest::qWait(0);
        }
    }

    std::unique_ptr<TestWindow> window_;
    std::shared_ptr<app> a_;
};

TEST_P(WordsTest, TheSummaryWrapsWhole) {
    a_->footer.setSummary(longestSummary());
    settle();
    ASSERT_GT(a_->footer.summary->lineCount(), 1) << "the sentence needs more than one line";
    expectWhole(a_->footer.summary, "summary");
}

TEST_P(WordsTest, TheFinalMessageWrapsWhole) {
    a_->activity.showRunning();
    a_->activity.showStatus(longestStatus(), QStringLiteral("error"));
    a_->footer.setSummary(longestSummary());
    settle();
    expectWhole(a_->footer.summary, "summary beside a run's end");
    RunStatusText* status = a_->activity.runStatus;
    ASSERT_GT(status->heightForWidth(status->width()), status->minimumSizeHint().height())
        << "the message needs more than one line";
    EXPECT_EQ(status->shownText(), status->text()) << "elided";
    expectWhole(status, "final message");
}

TEST_P(WordsTest, TheCloseConfirmationWrapsWhole) {
    a_->close.showConfirm(longestConfirmation());
    CloseDialog* dlg = window_->win->findChild<CloseDialog*>(QStringLiteral("closeConfirm"));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(eventually([&] { return dlg->isVisible(); }));
    dlg->layout()->activate();
    QTest::qWait(0);
    QWidget* msg = dlg->findChild<QWidget*>(QStringLiteral("closeMessage"));
    ASSERT_NE(msg, nullptr);
    ASSERT_TRUE(msg->hasHeightForWidth());
    ASSERT_GT(msg->heightForWidth(msg->width()), msg->minimumSizeHint().height())
        << "the message needs more than one line";
    expectWhole(msg, "confirmation");
    EXPECT_TRUE(dlg->rect().contains(QRect(msg->mapTo(dlg, QPoint(0, 0)), msg->size())))
        << "the message lies inside the dialog";
    dlg->hide();
}

// Window sizes in the window's units: the default, a 1366 x 768 laptop's work area, and
// 1920 x 1080 at 150 % and at 200 % (the window's smallest width there).
INSTANTIATE_TEST_SUITE_P(
    Widths, WordsTest,
    ::testing::Values(Screen{"default", {980, 880}}, Screen{"laptop", {1366, 728}},
                      Screen{"scale150", {1280, 672}}, Screen{"scale200", {960, 500}}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixhaul::ui
