// The activity panel on the real app record: its first look, the log list's rows (colours,
// stamps, ellipsis, height, no selection) and the fixed log card.
#include <gtest/gtest.h>

#include <QListView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/widgets/run_status_text.h"
#include "ui/app.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"

namespace pixhaul::ui {
namespace {

class ActivityPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        win = new QMainWindow;
        QWidget* screen = BuildUI(win, [](app& r) {
            r.probe.detect = [] { return mount{false, ""}; };
        });
        win->setCentralWidget(screen);
        win->resize(980, 830);
        win->show();
        a = appOf(screen);
        ASSERT_TRUE(a);
        model = logModelOf(a->logList);
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override {
        a->closed = true;
        delete win;
    }

    // Lines as the run control appends them, shown as its refresh shows them.
    void addLines(std::initializer_list<const char*> msgs) {
        {
            std::lock_guard lock(a->logMu);
            for (const char* m : msgs) a->logLines.push_back({"09:41:07", m});
        }
        model->sync();
    }
    logRowText row(int i) { return logRowTextOf(model->index(i)); }

    QMainWindow* win = nullptr;
    std::shared_ptr<app> a;
    logModel* model = nullptr;
};

TEST_F(ActivityPanel, BeforeTheFirstRun) {
    EXPECT_TRUE(a->idleText->isVisible());
    EXPECT_FALSE(a->logBox->isVisible());
    EXPECT_FALSE(a->bar->isVisible());
    EXPECT_FALSE(a->runStatus->isVisible());
    EXPECT_FALSE(a->failedText->isVisible());
    EXPECT_EQ(a->count->text(), QStringLiteral("Idle"));
    EXPECT_EQ(a->count->color(), QStringLiteral("pixhaul-muted"));
    EXPECT_EQ(a->failedText->color(), QStringLiteral("pixhaul-danger"));
}

TEST_F(ActivityPanel, NewestLineStandsOutAndOlderOnesRecede) {
    addLines({"Found 2 SKU folders"});
    EXPECT_EQ(row(0).stamp, QStringLiteral("09:41:07   "));
    EXPECT_EQ(row(0).stampColor, QStringLiteral("pixhaul-faint"));
    EXPECT_EQ(row(0).message, QStringLiteral("Found 2 SKU folders"));
    EXPECT_EQ(row(0).messageColor, QStringLiteral("foreground"));

    addLines({"Could not copy back.tif: Permission denied"});
    EXPECT_EQ(row(0).messageColor, QStringLiteral("pixhaul-muted"));
    EXPECT_EQ(row(1).messageColor, QStringLiteral("foreground")) << "a failure is drawn plainly";
}

TEST_F(ActivityPanel, ARowPastTheEndIsEmpty) {
    addLines({"one", "two"});
    const QModelIndex stale = model->index(1);
    {
        std::lock_guard lock(a->logMu);
        a->logLines.clear();  // cleared while the list still shows two rows
    }
    const logRowText past = logRowTextOf(stale);
    EXPECT_EQ(past.stamp, QStringLiteral("   "));
    EXPECT_EQ(past.stampColor, QStringLiteral("pixhaul-faint"));
    EXPECT_EQ(past.message, QString());
    a->clearLog();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(ActivityPanel, RowsAreOneLineSixteenHighAndNeverSelected) {
    a->idleText->hide();
    a->logBox->show();
    addLines({"short",
              "a very long message that cannot possibly fit in the log card however "
              "wide the window is, because it goes on and on and on and on and on "
              "and on and on and on and on and on and on and on and on and on"});
    QTest::qWait(0);
    EXPECT_EQ(a->logBox->height(), 96) << "the log card is fixed";
    const QRect first = a->logList->visualRect(model->index(0));
    const QRect second = a->logList->visualRect(model->index(1));
    EXPECT_EQ(first.height(), 16);
    EXPECT_EQ(second.top(), first.bottom() + 1) << "no separators between rows";

    // The long row is cut with an ellipsis: drawn, it stays inside its one line.
    QImage image(a->logList->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    a->logList->viewport()->render(&image);
    bool inkBelowRows = false;
    for (int y = second.bottom() + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) inkBelowRows = true;
    EXPECT_FALSE(inkBelowRows) << "rows never wrap";

    QTest::mouseClick(a->logList->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(a->logList->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(
        a->logList->selectionModel()->currentIndex().isValid() &&
        a->logList->selectionModel()->isSelected(a->logList->selectionModel()->currentIndex()));
}

TEST_F(ActivityPanel, ManyLinesScrollInsideTheCard) {
    a->idleText->hide();
    a->logBox->show();
    {
        std::lock_guard lock(a->logMu);
        for (int i = 0; i < 20000; ++i) a->logLines.push_back({"09:41:07", "file.tif"});
    }
    ASSERT_TRUE(model->sync());
    a->logList->scrollToBottom();
    QTest::qWait(0);
    EXPECT_EQ(model->rowCount(), 20000);
    EXPECT_EQ(a->logBox->height(), 96);
    EXPECT_EQ(a->logList->verticalScrollBar()->value(), a->logList->verticalScrollBar()->maximum());
    EXPECT_TRUE(a->logList->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <
                10)
        << "no widget per line";
}

}  // namespace
}  // namespace pixhaul::ui
