// The activity panel on the real app record: its first look, the log list's rows (colours,
// stamps, ellipsis, height, selection) and the log card.
#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <utility>

#include "support/eventually.h"
#include "support/test_window.h"
#include "support/wine.h"
#include "ui/activity/layout_boundary.h"
#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/app/app.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"

namespace pixhaul::ui {
namespace {

// Each test runs against its own window, built from the test services. `window` owns it, `a`
// shares the application record, and `model` is a plain pointer reached through the log list. The
// tests write log lines straight into the record and then let the model catch up, so no copy run
// is needed. Members are destroyed in reverse order, so the fixture gives up `a` before the window
// goes.
class ActivityPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Services services = testing::testServices();
        // The drive detection is replaced by one that answers at once with a fixed result, so the
        // panel does not depend on the drives of the test machine. This has to happen before
        // `services` is moved into the window.
        services.probe.detect = [] { return mount{false, ""}; };
        window = std::make_unique<testing::TestWindow>(std::move(services));
        window->show();
        a = window->a;
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use `a` and
        // `model` without checking them again.
        ASSERT_TRUE(a);
        model = logModelOf(a->activity.logList);
        ASSERT_NE(model, nullptr);
    }

    // Lines as the run control appends them, shown as its refresh shows them.
    void addLines(std::initializer_list<const char*> msgs) {
        {
            // `logMu` guards the log lines. The inner block ends the lock before `sync()` runs, so
            // the model is not called with the mutex held here.
            worker::MutexLock lock(a->log.logMu);
            // The fixed time stamp lets tests compare the stamp text exactly.
            for (const char* m : msgs) a->log.logLines.push_back({"09:41:07", m, {}, {}, {}});
        }
        // Appending to the record does not change the list by itself; the rows follow with this
        // call.
        model->sync();
    }
    // Rows count from the oldest line: row 0 is the first line appended, and the newest has the
    // highest index.
    LogRowText row(int i) { return logRowTextOf(model->index(i)); }

    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
    LogModel* model = nullptr;
};

TEST_F(ActivityPanelTest, BeforeTheFirstRun) {
    EXPECT_TRUE(a->activity.idleText->isVisible());
    EXPECT_FALSE(a->activity.logBox->isVisible());
    EXPECT_FALSE(a->activity.bar->isVisible());
    EXPECT_FALSE(a->activity.runStatus->isVisible());
    EXPECT_FALSE(a->activity.failedText->isVisible());
    EXPECT_EQ(a->activity.count->text(), QStringLiteral("Idle"));
    EXPECT_EQ(a->activity.count->color(), QStringLiteral("pixhaul-muted"));
    EXPECT_EQ(a->activity.failedText->color(), QStringLiteral("pixhaul-danger"));
    // With neither bar nor message yet, "Idle" stands on the label's line.
    const QWidget* row = window->part("progressRow");
    // The label is not reached through the record, so it is looked up by its text among the row's
    // themed texts.
    const QWidget* label = nullptr;
    for (auto* text : row->findChildren<themedText*>())
        if (text->text() == QStringLiteral("Progress")) label = text;
    ASSERT_NE(label, nullptr);
    // Both centres are converted to the row's coordinates, because the two widgets may have
    // different parents. Two pixels of tolerance allow for different heights and rounding.
    EXPECT_NEAR(a->activity.count->mapTo(row, a->activity.count->rect().center()).y(),
                label->mapTo(row, label->rect().center()).y(), 2);
}

TEST_F(ActivityPanelTest, NewestLineStandsOutAndOlderOnesRecede) {
    addLines({"Found 2 SKU folders"});
    // The stamp carries three trailing spaces, which separate it from the message.
    EXPECT_EQ(row(0).stamp, QStringLiteral("09:41:07   "));
    EXPECT_EQ(row(0).stampColor, QStringLiteral("pixhaul-faint"));
    EXPECT_EQ(row(0).message, QStringLiteral("Found 2 SKU folders"));
    EXPECT_EQ(row(0).messageColor, QStringLiteral("foreground"));

    // The second line turns row 0 from newest to older, so the same row goes from `foreground` to
    // `pixhaul-muted`. The new row 1 is newest and a failure at once, and the failure colour wins.
    addLines({"Could not copy back.tif: Permission denied"});
    EXPECT_EQ(row(0).messageColor, QStringLiteral("pixhaul-muted"));
    EXPECT_EQ(row(1).messageColor, QStringLiteral("error")) << "a failure stands out";
}

TEST_F(ActivityPanelTest, ARowPastTheEndIsEmpty) {
    addLines({"one", "two"});
    // The index is taken while row 1 still exists. Asked for after the model had shrunk,
    // `index(1)` would be invalid and the test would no longer cover a row whose line is gone.
    const QModelIndex stale = model->index(1);
    {
        worker::MutexLock lock(a->log.logMu);
        a->log.logLines.clear();  // cleared while the list still shows two rows
    }
    // `sync()` is left out on purpose: the model still counts two rows while the record holds
    // none, and reading row 1 must give blank text instead of reaching past the end.
    const LogRowText past = logRowTextOf(stale);
    EXPECT_EQ(past.stamp, QStringLiteral("   "));
    EXPECT_EQ(past.stampColor, QStringLiteral("pixhaul-faint"));
    EXPECT_EQ(past.message, QString());
    // Clearing through the run control brings the model back in step with the empty record.
    a->run.clearLog();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(ActivityPanelTest, RowsAreOneLineSixteenHighAndSelectable) {
    // Before the first run the idle text stands where the log would be. Swapping the two by hand
    // gives the list a real geometry without starting a run.
    a->activity.idleText->hide();
    a->activity.logBox->show();
    addLines({"short",
              "a very long message that cannot possibly fit in the log card however "
              "wide the window is, because it goes on and on and on and on and on "
              "and on and on and on and on and on and on and on and on and on"});
    // Lets pending events through, so that the layout is done before any geometry is read.
    QTest::qWait(0);
    EXPECT_GE(a->activity.logBox->height(), 100) << "the log card shows five lines at least";
    const QRect first = a->activity.logList->visualRect(model->index(0));
    const QRect second = a->activity.logList->visualRect(model->index(1));
    EXPECT_EQ(first.height(), 16);
    // `QRect::bottom()` is top + height - 1. A first row from 0 to 15 therefore puts the second at
    // 16; a larger value would mean a gap.
    EXPECT_EQ(second.top(), first.bottom() + 1) << "no separators between rows";

    // The long row is cut with an ellipsis: drawn, it stays inside its one line.
    QImage image(a->activity.logList->viewport()->size(), QImage::Format_ARGB32);
    // Starting from a transparent image, a pixel with non-zero alpha marks something that was
    // painted.
    image.fill(Qt::transparent);
    a->activity.logList->viewport()->render(&image);
    bool inkBelowRows = false;
    for (int y = second.bottom() + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) inkBelowRows = true;
    EXPECT_FALSE(inkBelowRows) << "rows never wrap";

    QTest::mouseClick(a->activity.logList->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(a->activity.logList->selectionModel()->isSelected(model->index(0)))
        << "a line can be selected, to be copied";
}

TEST_F(ActivityPanelTest, ManyLinesScrollInsideTheCard) {
    a->activity.idleText->hide();
    a->activity.logBox->show();
    QTest::qWait(0);
    // Measured with the log still empty, as the height to compare with after 20,000 lines.
    const int cardHeight = a->activity.logBox->height();
    {
        worker::MutexLock lock(a->log.logMu);
        for (int i = 0; i < 20000; ++i)
            a->log.logLines.push_back({"09:41:07", "file.tif", {}, {}, {}});
    }
    // Unlike `addLines`, this looks at the result of `sync()`, and the test stops here if the
    // model reports no change.
    ASSERT_TRUE(model->sync());
    a->activity.logList->scrollToBottom();
    QTest::qWait(0);
    EXPECT_EQ(model->rowCount(), 20000);
    EXPECT_EQ(a->activity.logBox->height(), cardHeight) << "lines scroll; the card keeps its size";
    EXPECT_EQ(a->activity.logList->verticalScrollBar()->value(),
              a->activity.logList->verticalScrollBar()->maximum());
    EXPECT_TRUE(
        a->activity.logList->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <
        10)
        << "no widget per line";
}

TEST_F(ActivityPanelTest, TheNewestLineStaysInViewWhenTheCardShrinks) {
    a->activity.showRunning();
    QTest::qWait(0);
    addLines({"a.tif", "b.tif", "c.tif", "d.tif", "e.tif", "f.tif", "g.tif", "h.tif", "i.tif"});
    QScrollBar* scroll = a->activity.logList->verticalScrollBar();
    struct Case {
        const char* name;
        bool atEnd;
    };
    for (const Case& c :
         {Case{"scrolled to the newest line", true}, Case{"scrolled back by the user", false}}) {
        SCOPED_TRACE(c.name);
        a->activity.logList->scrollToBottom();
        // Value 0 is the oldest line, so this case stands for a user reading further up.
        if (!c.atEnd) scroll->setValue(0);
        const int value = scroll->value();
        const int maximum = scroll->maximum();
        // The card loses height, as when the row above it grows at the run's end.
        const QSize size = a->activity.logList->size();
        a->activity.logList->resize(size.width(), size.height() - 10);
        // With less height fewer rows fit, so the scroll range grows. A view at the end has to
        // move along to the new maximum, while a view scrolled back has to keep its old value.
        EXPECT_GT(scroll->maximum(), maximum);
        EXPECT_EQ(scroll->value(), c.atEnd ? scroll->maximum() : value);
        // The full size is restored so that the second case starts from the same geometry as the
        // first.
        a->activity.logList->resize(size);
    }
}

TEST_F(ActivityPanelTest, TheLogShowsWholeRowsAtItsEnd) {
    a->activity.showRunning();
    QTest::qWait(0);
    addLines({"a.tif", "b.tif", "c.tif", "d.tif", "e.tif", "f.tif", "g.tif", "h.tif", "i.tif"});
    QListView* list = a->activity.logList;
    const QSize size = list->size();
    // With rows 16 high, `extra` runs through 0, 5, 10 and 15, giving list heights of 48, 53, 58
    // and 63. The viewport must stay at 48, three whole rows, each time.
    for (int extra = 0; extra < kLogRowHeight; extra += 5) {
        SCOPED_TRACE(extra);
        list->resize(size.width(), 3 * kLogRowHeight + extra);
        list->scrollToBottom();
        EXPECT_EQ(list->viewport()->height(), 3 * kLogRowHeight);
        // A point in the topmost pixel line finds whichever row is drawn there, even one that is
        // partly cut off.
        const QModelIndex top = list->indexAt(QPoint(1, 0));
        ASSERT_TRUE(top.isValid());
        EXPECT_EQ(list->visualRect(top).top(), 0) << "no sliver of a row above the first";
        // Row 8 is the last of the nine lines; its bottom must be the viewport's last pixel line,
        // 47 for rows 16 high.
        EXPECT_EQ(list->visualRect(model->index(8)).bottom(), 3 * kLogRowHeight - 1);
    }
    list->resize(size);
}

// The progress row behind its layout boundary: what the count line does to the row, and
// whether the window has to lay out again for it.
class ProgressRowTest : public ActivityPanelTest {
  protected:
    void SetUp() override {
        ActivityPanelTest::SetUp();
        // Climbs from the count line through its parents and stops at the first layout boundary,
        // so the test does not depend on how deeply the line is nested.
        for (QWidget* w = a->activity.count; w != nullptr && boundary == nullptr;
             w = w->parentWidget())
            boundary = qobject_cast<LayoutBoundary*>(w);
        ASSERT_NE(boundary, nullptr);
        a->activity.showRunning();
        a->activity.failedText->SetText(QStringLiteral("2 failed"));
        a->activity.failedText->show();
        // Settling here keeps the layout passes caused by the setup out of the `passedOn()` values
        // the tests start from.
        settle();
    }
    // Delivers the posted layout requests; each level of widgets posts to the next one up,
    // so a few rounds carry a change from the count line up to the window.
    void settle() {
        // A null receiver means the requests of all objects. Other kinds of posted events stay in
        // the queue, so this is not a full run of the event loop.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The failed text follows the count line, and the two end inside the row (under Wine,
    // whose offscreen font metrics are far wider than Windows', the longest line does not).
    void expectCountsInPlace() {
        const QWidget* row = boundary->content();
        const QRect count(a->activity.count->mapTo(row, QPoint()), a->activity.count->size());
        const QRect failed(a->activity.failedText->mapTo(row, QPoint()),
                           a->activity.failedText->size());
        // The count line is neither cut nor stretched: it gets exactly the width it needs for its
        // current text.
        EXPECT_EQ(count.width(), a->activity.count->minimumSizeHint().width());
        EXPECT_EQ(failed.left(), count.right() + 1) << "the failed text follows the count";
        if (!testing::underWine()) {
            EXPECT_LE(failed.right(), row->width()) << "the counts end inside the row";
        }
        EXPECT_EQ(row->size(), boundary->size());
    }
    LayoutBoundary* boundary = nullptr;
};

TEST_F(ProgressRowTest, AWiderOrNarrowerCountLineMovesOnlyTheRow) {
    // `passedOn()` is a running count, so the tests compare it with its value at their start.
    const int passed = boundary->passedOn();
    const QRect logBox = a->activity.logBox->geometry();
    for (const char* text : {"1 of 20,000 files \u00b7 64 bytes of 1.3 MB \u00b7 ",
                             "12,345 of 20,000 files \u00b7 790.1 KB of 1.3 MB \u00b7 "
                             "12 MB/s \u00b7 about 45 s left \u00b7 ",
                             "3 of 3 files \u00b7 "}) {
        SCOPED_TRACE(text);
        a->activity.count->SetText(QString::fromUtf8(text));
        settle();
        expectCountsInPlace();
    }
    // Under Wine the offscreen platform's font metrics are not those of Windows, and there
    // the long count line reaches the window; the row's placement above is checked anyway.
    if (!testing::underWine()) {
        EXPECT_EQ(boundary->passedOn(), passed) << "the window is not laid out for a count line";
    }
    EXPECT_EQ(a->activity.logBox->geometry(), logBox);
}

TEST_F(ProgressRowTest, ATallerRowOrACountLineWiderThanTheWindowReachTheWindow) {
    const int passed = boundary->passedOn();
    const int logTop = a->activity.logBox->geometry().top();
    // Thirty pixels more than the present row cannot be absorbed inside the boundary, so this
    // request has to go on to the window, once.
    a->activity.failedText->setMinimumHeight(boundary->height() + 30);
    settle();
    EXPECT_EQ(boundary->passedOn(), passed + 1);
    ASSERT_TRUE(testing::eventually([&] { return a->activity.logBox->geometry().top() > logTop; }))
        << "the log card makes room for the taller row";
    EXPECT_GE(boundary->height(), a->activity.failedText->minimumHeight());

    // The second reason to pass a request on: 400 digits are wider than the window. Together with
    // the taller row that makes two passes since the start.
    a->activity.count->SetText(QString(400, QLatin1Char('8')));
    settle();
    EXPECT_EQ(boundary->passedOn(), passed + 2);
}

}  // namespace
}  // namespace pixhaul::ui
