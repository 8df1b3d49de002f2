// The header on the real app record: the status pill and the Refresh button at their edges,
// the checking state from the first frame, and Refresh starting a new check. The filespace
// probes look at an empty temporary folder, so nothing outside the test is touched.
#include <gtest/gtest.h>

#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/header/drive_look.h"
#include "ui/hover/hover_layer.h"
#include "ui/hover/hover_tip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using pixhaul::testing::eventually;

QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

class HeaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    void TearDown() override {
        if (window) {
            window.reset();
            return;
        }
        delete win;
    }

    void start() {
        window = std::make_unique<testing::TestWindow>(
            testing::servicesWith(testing::unmountedProbes(tree.path(), &detects)));
        win = window->win;
        a = window->a;
        ASSERT_TRUE(a);
        header = window->part("header");
        ASSERT_TRUE(header);
        ASSERT_TRUE(window->show());
        ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
    }

    pixhaul::testing::TempTree tree;
    std::atomic<int> detects{0};
    std::unique_ptr<testing::TestWindow> window;
    QMainWindow* win = nullptr;  // a window of the test's own, or the TestWindow's
    std::shared_ptr<app> a;
    QWidget* header = nullptr;
};

// Before any check starts (and before the window is shown) the pill already says checking.
TEST_F(HeaderTest, ShowsCheckingStateBeforeTheFirstCheck) {
    win = new QMainWindow;  // newApp alone: no check is ever started
    const NewAppResult built = newApp(win, testing::testServices());
    a = built.a;
    win->setCentralWidget(built.root);
    const DriveLook checking = lookOf(driveChecking);
    EXPECT_EQ(a->header.statusText->text(), checking.text);
    EXPECT_EQ(a->header.statusDot->fill(), checking.dot);
    EXPECT_EQ(a->header.statusTip->title(), "LucidLink");
    EXPECT_TRUE(a->header.statusTip->text().startsWith(
        "Shows whether the LucidLink artvault-working filespace is mounted on this computer."));
    EXPECT_EQ(detects, 0);
}

TEST_F(HeaderTest, PillAndRefreshSitAtTheEdgesOverAHairline) {
    start();
    EXPECT_EQ(header->height(), 65);  // 64-high bar, one-unit hairline
    EXPECT_EQ(header->width(), 980);
    const auto check = [&] {
        QCoreApplication::sendPostedEvents();
        win->centralWidget()->layout()->activate();
        header->layout()->activate();
        const QRect pill = rectIn(a->header.statusTip, header);
        const QRect refresh = rectIn(a->header.refreshBtn, header);
        EXPECT_EQ(pill.x(), 32);
        EXPECT_EQ(pill.height(), 32);
        EXPECT_EQ(pill.center().y(), 32 - 1);  // centred in the 64-high bar
        EXPECT_EQ(refresh.right() + 1, 980 - 32);
        EXPECT_EQ(refresh.height(), 32);
        EXPECT_EQ(refresh.center().y(), pill.center().y());
        // Dot, 8 apart from the words, 12 in from the pill's ends.
        const QRect dot = rectIn(a->header.statusDot, header);
        const QRect words = rectIn(a->header.statusText, header);
        EXPECT_EQ(dot.size(), QSize(8, 8));
        EXPECT_EQ(dot.x(), pill.x() + 12);
        EXPECT_EQ(words.x(), dot.right() + 1 + 8);
        EXPECT_NEAR(pill.right() + 1, words.right() + 1 + 12, 1);
    };
    // A new status text's size climbs through the nested layouts one posted event at a
    // time, and the check's end may have changed the text just before: wait for the words
    // to have their text's width and the pill to have taken it before measuring the rest.
    const auto pillFitsWords = [&] {
        const themedText* words = a->header.statusText;
        const int pillEnd = rectIn(a->header.statusTip, header).right();
        const int wordsEnd = rectIn(words, header).right();
        return words->width() >= words->sizeHint().width() &&
               std::abs(pillEnd - (wordsEnd + 12)) <= 1;
    };
    ASSERT_TRUE(eventually(pillFitsWords));
    check();
    const int shortWidth = a->header.statusTip->width();
    a->header.statusText->SetText(
        QStringLiteral("A much longer status text than any the header shows"));
    ASSERT_TRUE(
        eventually([&] { return a->header.statusTip->width() > shortWidth && pillFitsWords(); }));
    check();
}

TEST_F(HeaderTest, RefreshButtonIsALowImportanceButtonThatStartsACheck) {
    start();
    EXPECT_EQ(a->header.refreshBtn->text(), "Refresh");
    EXPECT_EQ(a->header.refreshBtn->property(kImportanceProperty).toString(), "low");
    EXPECT_FALSE(a->header.refreshBtn->icon().isNull());
    const int before = detects;
    QTest::mouseClick(a->header.refreshBtn, Qt::LeftButton);
    EXPECT_TRUE(
        eventually([&] { return detects > before && !a->check.checking(); }, testing::kCheckEnds));
    EXPECT_EQ(a->header.statusText->text(), lookOf(driveNotConnected).text);
    EXPECT_TRUE(a->header.refreshBtn->isEnabled());  // the form is enabled again after the check
}

TEST_F(HeaderTest, StatusPillExplainsItselfOnHover) {
    start();
    a->header.statusTip->pointerEntered();
    EXPECT_EQ(a->hover->owner(), a->header.statusTip);
    EXPECT_TRUE(a->hover->card()->isVisible());
    a->header.statusTip->pointerLeft();
    EXPECT_FALSE(a->hover->card()->isVisible());
}

}  // namespace
}  // namespace pixhaul::ui
