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
#include <functional>
#include <memory>
#include <string>

#include "support/fixture_tree.h"
#include "ui/app.h"
#include "ui/drive/drive_status.h"
#include "ui/hover/hover_layer.h"
#include "ui/hover/hover_tip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QTest::qWait(5);
    }
    return true;
}

QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

class HeaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    void TearDown() override {
        if (a) a->closed = true;
        delete win;
    }

    probe emptyFilespace() {
        return probe{
            .detect =
                [this] {
                    ++detects;
                    return mount{false, tree.path()};
                },
            .brandAvail = [](const std::string&, const std::string&,
                             const std::string&) { return false; },
            .typeAvail = [](const std::string&, const std::string&, const std::string&,
                            const std::string&) { return false; },
        };
    }

    void start() {
        win = new QMainWindow;
        QWidget* root = BuildUI(win, [this](app& r) { r.probe = emptyFilespace(); });
        win->setCentralWidget(root);
        a = appOf(root);
        ASSERT_TRUE(a);
        header = root->findChild<QWidget*>(QStringLiteral("header"));
        ASSERT_TRUE(header);
        win->resize(980, 830);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
        ASSERT_TRUE(eventually([this] { return !a->checking; }));
    }

    pixhaul::testing::TempTree tree;
    std::atomic<int> detects{0};
    QMainWindow* win = nullptr;
    std::shared_ptr<app> a;
    QWidget* header = nullptr;
};

// Before any check starts (and before the window is shown) the pill already says checking.
TEST_F(HeaderTest, ShowsCheckingStateBeforeTheFirstCheck) {
    win = new QMainWindow;
    const newAppResult built = newApp(win);
    a = built.a;
    win->setCentralWidget(built.root);
    const driveLook checking = lookOf(driveChecking);
    EXPECT_EQ(a->statusText->text(), checking.text);
    EXPECT_EQ(a->statusDot->fill(), checking.dot);
    EXPECT_EQ(a->statusTip->title(), "LucidLink");
    EXPECT_TRUE(a->statusTip->text().startsWith(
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
        const QRect pill = rectIn(a->statusTip, header);
        const QRect refresh = rectIn(a->refreshBtn, header);
        EXPECT_EQ(pill.x(), 32);
        EXPECT_EQ(pill.height(), 32);
        EXPECT_EQ(pill.center().y(), 32 - 1);  // centred in the 64-high bar
        EXPECT_EQ(refresh.right() + 1, 980 - 32);
        EXPECT_EQ(refresh.height(), 32);
        EXPECT_EQ(refresh.center().y(), pill.center().y());
        // Dot, 8 apart from the words, 12 in from the pill's ends.
        const QRect dot = rectIn(a->statusDot, header);
        const QRect words = rectIn(a->statusText, header);
        EXPECT_EQ(dot.size(), QSize(8, 8));
        EXPECT_EQ(dot.x(), pill.x() + 12);
        EXPECT_EQ(words.x(), dot.right() + 1 + 8);
        EXPECT_NEAR(pill.right() + 1, words.right() + 1 + 12, 1);
    };
    check();
    const int shortWidth = a->statusTip->width();
    a->statusText->SetText(QStringLiteral("A much longer status text than any the header shows"));
    // The new size climbs through the nested layouts one posted event at a time.
    ASSERT_TRUE(eventually([&] { return a->statusTip->width() > shortWidth; }));
    check();
}

TEST_F(HeaderTest, RefreshButtonIsALowImportanceButtonThatStartsACheck) {
    start();
    EXPECT_EQ(a->refreshBtn->text(), "Refresh");
    EXPECT_EQ(a->refreshBtn->property(kImportanceProperty).toString(), "low");
    EXPECT_FALSE(a->refreshBtn->icon().isNull());
    const int before = detects;
    QTest::mouseClick(a->refreshBtn, Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return detects > before && !a->checking; }));
    EXPECT_EQ(a->statusText->text(), lookOf(driveNotConnected).text);
    EXPECT_TRUE(a->refreshBtn->isEnabled());  // the form is enabled again after the check
}

TEST_F(HeaderTest, StatusPillExplainsItselfOnHover) {
    start();
    a->statusTip->pointerEntered();
    EXPECT_EQ(a->hover->owner(), a->statusTip);
    EXPECT_TRUE(a->hover->card()->isVisible());
    a->statusTip->pointerLeft();
    EXPECT_FALSE(a->hover->card()->isVisible());
}

}  // namespace
}  // namespace pixhaul::ui
