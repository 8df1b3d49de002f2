// How the window shares its room on real screen sizes: the form stays whole after a run
// where the window has the height, the log takes what is left and grows with the window,
// the fields stop at a readable width in a maximised window, and a scroll bar (when the
// form must scroll) never narrows them.
#include <gtest/gtest.h>

#include <QListView>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>

#include "support/eventually.h"
#include "support/test_window.h"
#include "support/wine.h"
#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/activity/run_log.h"
#include "ui/app/app.h"
#include "ui/app/app_window.h"
#include "ui/layouts/geometry.h"
#include "ui/widgets/rich_text.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;
using pixhaul::testing::TestWindow;

class RoomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (pixhaul::testing::underWine())
            GTEST_SKIP() << "the heights and widths here follow font metrics that the offscreen "
                            "platform under Wine does not give as Windows does";
    }
    // The window at `size`, just after a run began: the log is showing.
    void openRunning(QSize size) {
        window = std::make_unique<TestWindow>(TestWindow::ChecksOff{});
        ASSERT_TRUE(window->show(size));
        window->a->activity.showRunning();
        settle();
        scroll = window->root->findChild<QScrollArea*>(QStringLiteral("formScroll"));
        ASSERT_NE(scroll, nullptr);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QTest::qWait(0);
    }
    QWidget* part(const char* name) const { return window->part(name); }
    // The log card's height: the log box has no margin above or below it.
    int logHeight() const { return part("logBox")->height(); }
    int formHeight() const { return part("form")->height(); }
    // Whole lines the log list has room for.
    int logRows() const { return window->a->activity.logList->height() / kLogRowHeight; }
    bool formWhole() const {
        return scroll->verticalScrollBar()->maximum() == 0 &&
               scroll->viewport()->height() >= formHeight();
    }

    std::unique_ptr<TestWindow> window;
    QScrollArea* scroll = nullptr;
};

TEST_F(RoomTest, AfterARunTheFormStaysWholeAndTheLogTakesTheRest) {
    // A window a 1920 x 1080 monitor holds, just tall enough for the whole form and the log's
    // five lines, and a taller one.
    for (const QSize size : {QSize(980, 932), QSize(1200, 1000)}) {
        SCOPED_TRACE(size.height());
        openRunning(size);
        EXPECT_TRUE(eventually([&] { return formWhole(); }))
            << "form " << formHeight() << " in a viewport of " << scroll->viewport()->height();
        const QRect log = part("logBox")->geometry();
        EXPECT_GE(log.height(), 68);
        // The log reaches down to the panel's bottom padding: no empty band under it.
        const QWidget* activity = part("activity");
        EXPECT_NEAR(part("logBox")->mapTo(activity, QPoint(0, log.height())).y(),
                    activity->height() - 20, 1);
    }
}

TEST_F(RoomTest, TheDefaultWindowOnA1920x1080ScreenShowsEightLogLinesBelowTheWholeForm) {
    // The work area of 1920 x 1080 less a 48-unit taskbar, the window with a usual frame.
    const QRect area = fitIntoWorkArea({kWindowWidth, kWindowHeight}, {}, kLikelyFrame,
                                       QRect(0, 0, 1920, 1080 - 48));
    openRunning(area.size());
    window->a->activity.showInFlight({"big1.tif", "big2.tif", "big3.tif"});
    window->a->run.setStatus("Copied 3 files to pix-hauled on your Desktop.", "foreground");
    window->a->activity.showEnded();
    EXPECT_TRUE(eventually([&] { return formWhole() && logRows() >= 8; }))
        << "form " << formHeight() << " in a viewport of " << scroll->viewport()->height() << ", "
        << logRows() << " log lines in a window of " << area.height();
}

TEST_F(RoomTest, DraggingTheLogsTopEdgeGivesItRoomThatLastsThroughTheNextRun) {
    openRunning({980, 990});
    ASSERT_TRUE(eventually([&] { return formWhole(); }));
    QWidget* grip = window->root->findChild<QWidget*>(QStringLiteral("logGrip"));
    ASSERT_NE(grip, nullptr);
    const int rows = logRows();
    const int form = scroll->viewport()->height();
    const QPoint at(grip->width() / 2, 3);
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    QTest::mouseMove(grip, at - QPoint(0, 160));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at - QPoint(0, 160));
    EXPECT_TRUE(eventually([&] { return logRows() >= rows + 9; }))
        << rows << " log lines, then " << logRows();
    EXPECT_TRUE(eventually([&] { return scroll->viewport()->height() <= form - 150; }))
        << "the form gives way and scrolls: " << scroll->viewport()->height() << " in a window of "
        << window->win->height();
    // A new run keeps the room the user gave.
    window->a->activity.showRunning();
    settle();
    EXPECT_GE(logRows(), rows + 9);
    // Never more than half the window.
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    QTest::mouseMove(grip, at - QPoint(0, 2000));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at - QPoint(0, 2000));
    EXPECT_TRUE(eventually([&] { return part("logBox")->height() == window->win->height() / 2; }))
        << part("logBox")->height();
    // Dragged down, the room goes back to the form.
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    QTest::mouseMove(grip, at + QPoint(0, 2000));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(0, 2000));
    EXPECT_TRUE(eventually([&] { return formWhole(); }));
    EXPECT_EQ(window->win->height(), 990) << "the window itself keeps its size";
}

TEST_F(RoomTest, TheLogGrowsWithTheWindow) {
    openRunning({980, 932});
    const int shortLog = logHeight();
    window->win->resize(980, 1132);
    EXPECT_TRUE(eventually([&] { return logHeight() == shortLog + 200; }))
        << "log " << shortLog << " then " << logHeight();
    EXPECT_TRUE(formWhole());
}

TEST_F(RoomTest, OnALaptopTheLogGivesWayFirstAndTheFormKeepsTheRest) {
    openRunning({980, 728});  // 1366 x 768 less its taskbar and the title bar
    EXPECT_TRUE(eventually([&] { return logHeight() == 100; }))
        << "the log at its five lines, not " << logHeight();
    // Every row the form has that fits is shown: the form's viewport has all the rest.
    const int page = window->part("page")->height();
    const int others = part("header")->height() + part("bottom")->height();
    EXPECT_EQ(scroll->height(), page - others);
}

// The end of a run on a 1366 x 768 laptop, the window as large as its work area allows (a
// 40-unit taskbar, a usual frame): the final message on two lines and both buttons beside
// the counts, and still five whole lines of the log to read in the window; the form scrolls.
TEST_F(RoomTest, OnA1366x768ScreenTheLogShowsFiveLinesAfterARun) {
    const QRect area = fitIntoWorkArea({kWindowWidth, kWindowHeight}, {}, kLikelyFrame,
                                       QRect(0, 0, 1366, 768 - 40));
    openRunning(area.size());
    {
        worker::MutexLock lock(window->a->log.logMu);
        for (int i = 0; i < 40; ++i)
            window->a->log.logLines.push_back(
                {"09:41:07", "front_v0" + std::to_string(i), {}, {}, {}});
    }
    QListView* log = window->a->activity.logList;
    static_cast<LogModel*>(log->model())->sync();
    window->a->activity.showEnded();
    window->a->run.setStatus(
        "Stopped after 5 of 11 files were copied; 3 failed. The 3 unfinished "
        "files were removed, and every copy already made is kept as it is.",
        "error");
    window->a->activity.showRetry(true);
    window->a->activity.showOpenFolder(true);
    // The rows wholly inside the list's viewport and inside the window.
    auto visibleRows = [&] {
        const QRect inWindow(QPoint(0, 0), window->win->size());
        int rows = 0;
        for (int i = 0; i < log->model()->rowCount(); ++i) {
            const QRect row = log->visualRect(log->model()->index(i, 0));
            const QRect shown(log->viewport()->mapTo(window->win, row.topLeft()), row.size());
            if (!row.isEmpty() && log->viewport()->rect().contains(row) && inWindow.contains(shown))
                ++rows;
        }
        return rows;
    };
    EXPECT_TRUE(eventually([&] { return visibleRows() >= 5; }))
        << visibleRows() << " log lines in a window of " << area.height();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls instead";
}

TEST_F(RoomTest, WithoutARunTheBottomKeepsItsHeightAndTheFormTheRest) {
    window = std::make_unique<TestWindow>(TestWindow::ChecksOff{});
    ASSERT_TRUE(window->show({980, 1000}));
    settle();
    QWidget* bottom = part("bottom");
    EXPECT_TRUE(eventually([&] { return bottom->height() == bottom->minimumSizeHint().height(); }))
        << "the idle panel takes its own height, " << bottom->height();
}

TEST_F(RoomTest, AMaximisedWindowKeepsTheFieldsAtAReadableWidth) {
    openRunning({1920, 1170});
    constexpr int kFormMargins = 64;
    EXPECT_TRUE(eventually([&] {
        return part("form")->width() ==
               static_cast<int>(readableColumn::kReadableWidth) + kFormMargins;
    })) << "form "
        << part("form")->width();
    // The log and the summary stay in the same column.
    EXPECT_LE(part("logBox")->width(), readableColumn::kReadableWidth);
    EXPECT_LE(window->a->footer.summary->width(), readableColumn::kReadableWidth);
    // A narrower window gives the form all its width, less nothing for any scroll bar.
    window->win->resize(900, 1170);
    EXPECT_TRUE(eventually([&] { return part("form")->width() == 900; }));
}

TEST_F(RoomTest, AWrappingSummaryNeverNarrowsTheFields) {
    openRunning({980, 600});  // short: the form must scroll
    EXPECT_TRUE(eventually([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    const int width = part("form")->width();
    EXPECT_EQ(width, 980) << "the scroll bar lies over the form's margin";
    QStringList parts;
    for (int i = 0; i < 12; ++i) parts << QStringLiteral("a rather long part of the sentence");
    const int footer = part("footer")->height();
    window->a->footer.setSummary(parts);
    EXPECT_TRUE(eventually([&] { return part("footer")->height() > footer; }))
        << "the summary wraps";
    settle();
    EXPECT_EQ(part("form")->width(), width);
    // Focusing a field never shifts the form sideways under the scroll bar.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace pixhaul::ui
