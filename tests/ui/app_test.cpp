// The main window and the application record: what newApp and BuildUI put together, the
// close request, and a quiet console from start to exit.
#include "ui/app/app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "support/eventually.h"
#include "support/test_window.h"
#include "ui/app/app_window.h"
#include "ui/brands/brand_picker.h"
#include "ui/brands/brand_popup.h"
#include "ui/hover/hover_layer.h"
#include "ui/theme/theme.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {
namespace {

// Every warning Qt prints from the theme's installation on; each test fails on one.
QStringList& warnings() {
    // The message handler is a plain function and cannot carry state, so the list is shared
    // through this function-local static. TearDown empties it, which keeps one test's warnings out
    // of the next.
    static QStringList list;
    return list;
}

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen test platform notes what it cannot do (masks, raising, grabbing the
    // keyboard for a pop-up); those are no faults of the program.
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    // Warnings, critical and fatal messages are kept; debug and info messages are dropped.
    if (type != QtDebugMsg && type != QtInfoMsg) warnings().append(message);
}

// Tests that open the real main window and fail if Qt warned at some point on the way. The handler
// and the theme are installed once for the suite, while the window belongs to a single test.
// TearDown destroys the window before it looks at the warnings, so those from shutdown count as
// well.
class AppTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The handler goes in before the theme, so that warnings from installing the theme are
        // caught; they show up in the TearDown of the first test.
        previousHandler_ = qInstallMessageHandler(&collectWarning);
        installAppTheme(*qApp);
    }
    static void TearDownTestSuite() { qInstallMessageHandler(previousHandler_); }

    void TearDown() override {
        window_.reset();  // the exit: the window and its record go
        // Objects given to `deleteLater()` normally wait for the event loop. Delivering their
        // deletion here brings any warning from their destructors in before the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
        warnings().clear();
    }

    // The fixture keeps ownership; the returned pointer is good until `window_` is reset. The
    // exposure check is an EXPECT because a function that returns a value cannot use ASSERT.
    QMainWindow* openWindow() {
        window_.reset(newMainWindow());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return window_.get();
    }

    static inline QtMessageHandler previousHandler_ = nullptr;
    std::unique_ptr<QMainWindow> window_;
};

// The direct child of `root` that holds (or is) `part`.
int stackingIndex(const QWidget* root, const QWidget* part) {
    while (part != nullptr && part->parentWidget() != root) part = part->parentWidget();
    // Qt keeps sibling widgets in stacking order, so a higher index lies further on top. If `part`
    // is not below `root`, the climb ends at null and the result is -1. The cast is needed because
    // `indexOf` takes a non-const pointer.
    return root->children().indexOf(const_cast<QWidget*>(part));
}

TEST_F(AppTest, WindowIsTitledSizedAndCentred) {
    QMainWindow* win = openWindow();
    EXPECT_EQ(win->windowTitle(), "pix-haul");
    EXPECT_EQ(win->size(), QSize(980, 990));
    // The difference between outer and inner size is what the frame adds on both sides together.
    const QPoint screenCentre = win->screen()->availableGeometry().center();
    // Centred up to the window frame, whose size the platform tells only once it is shown.
    const QSize frame = win->frameGeometry().size() - win->size();
    // A frame can shift the content's centre by at most half of what it adds in each direction,
    // and the Manhattan length sums both directions. With 16 extra in width and 40 in height the
    // limit is 8 + 20 + 1 = 29; the 1 covers rounding.
    EXPECT_LE((win->geometry().center() - screenCentre).manhattanLength(),
              frame.width() / 2 + frame.height() / 2 + 1);
    // Unpadded: the screen reaches every edge of the window.
    EXPECT_EQ(win->centralWidget()->geometry(), win->rect());
}

TEST_F(AppTest, RecordHoldsTheWindowAndItsDefaults) {
    QMainWindow* win = openWindow();
    const std::shared_ptr<app> a = appOf(win);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->win, win);
    // `newMainWindow` hands the window over with the checks switched on, whereas `newApp` alone
    // leaves them off, as the next test shows.
    EXPECT_TRUE(a->check.checksOn());
    EXPECT_EQ(a->services.checkTimeout, std::chrono::seconds(3));
    EXPECT_TRUE(a->services.probe.detect && a->services.probe.brandAvail &&
                a->services.probe.typeAvail);
    EXPECT_TRUE(a->services.spawn);
    // The system clock: with faketime it is the faked one, so compare with it, not a date.
    ASSERT_TRUE(a->services.now);
    EXPECT_LE(std::chrono::abs(a->services.now() - std::chrono::system_clock::now()),
              std::chrono::minutes(1));
    EXPECT_EQ(a->services.destBase, worker::DefaultDestBase().path);
    {
        // The cache is read under its own mutex, and the braces release it before the remaining
        // checks.
        worker::MutexLock lock(a->check.cache().availMu);
        EXPECT_TRUE(a->check.cache().cache.empty() && a->check.cache().inflight.empty());
    }
    EXPECT_FALSE(a->run.running() || a->close.quitting() || a->close.closed());
    EXPECT_EQ(a->check.mountRoot(), worker::mountPoint());
}

TEST_F(AppTest, NewAppBuildsThePageWithChecksStillOff) {
    QMainWindow win;
    // Calls `newApp` directly, with the test services, to see the record in the state before the
    // checks are switched on.
    const NewAppResult built = newApp(&win, testing::testServices());
    ASSERT_NE(built.a, nullptr);
    EXPECT_FALSE(built.a->check.checksOn());  // nothing may probe while the form fills itself
    { EXPECT_EQ(built.a->check.driveState(), driveChecking); }
    EXPECT_EQ(appOf(built.root), built.a);
    // The page goes first, while `built.a` still holds the record. A Qt child takes itself off its
    // parent's list when it is deleted, so `win` cannot delete it a second time.
    delete built.root;
}

TEST_F(AppTest, PageStacksHeaderFormAndBottomBlockUnderTheHoverLayer) {
    QMainWindow* win = openWindow();
    QWidget* root = win->centralWidget();
    const std::shared_ptr<app> a = appOf(win);
    auto* header = root->findChild<QWidget*>("header");
    auto* scroll = root->findChild<QScrollArea*>("formScroll");
    auto* footer = root->findChild<QWidget*>("footer");
    auto* activity = root->findChild<QWidget*>("activity");
    // `findChild` returns null for a name that is not there, so the test stops here before using
    // the pointers.
    ASSERT_TRUE(header && scroll && footer && activity);
    ASSERT_NE(scroll->widget(), nullptr);
    EXPECT_EQ(scroll->widget()->objectName(), "formColumn");
    EXPECT_NE(scroll->widget()->findChild<QWidget*>("form"), nullptr);
    // The content's width follows from a layout pass that may still be pending, hence the wait.
    EXPECT_TRUE(pixhaul::testing::eventually([&] {
        return scroll->widget()->width() == scroll->width();
    })) << "the scrolled content is as wide as the scroll area";
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Top to bottom: header, the scrolled form, footer, activity panel.
    const auto top = [root](QWidget* w) { return w->mapTo(root, QPoint(0, 0)).y(); };
    // Compares top edges in the root's coordinates. This proves the order from top to bottom, not
    // that the parts keep clear of each other.
    EXPECT_LE(top(header), top(scroll));
    EXPECT_LE(top(scroll), top(footer));
    EXPECT_LE(top(footer), top(activity));

    // The hover layer covers the root, lies above the page and positions against the root.
    ASSERT_NE(a->hover, nullptr);
    EXPECT_EQ(a->hover->root(), root);
    EXPECT_EQ(a->hover->layer()->geometry(), root->rect());
    // The hover layer and the header's branch are compared as children of the root; the later one
    // is painted above the other.
    EXPECT_GT(stackingIndex(root, a->hover->layer()), stackingIndex(root, header));
}

TEST_F(AppTest, CloseRequestClosesTheWindowAndEndsTheLoop) {
    QMainWindow* win = openWindow();
    // As the window manager asks, once the event loop runs; a stuck close fails the loop.
    QTimer::singleShot(0, win, [win] { win->windowHandle()->close(); });
    // The safety net: if the close does not end the loop, this ends it after five seconds with
    // code 1, and the comparison with 0 fails instead of the test hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(win->isVisible());
}

}  // namespace
}  // namespace pixhaul::ui

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

// Returns null for an unknown name; the callers assert on it, since the named screens come from
// the test setup.
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

TEST(WindowFit, ContentAndFrameFitTheWorkAreaCentredAndNeverBelowTheMinimum) {
    struct Case {
        const char* name;
        QRect workArea;
        QSize expected;
    };
    const QSize wanted(980, 830);
    const QSize minimum(700, 400);
    // On the large monitor the wanted 830 fits. On the laptop the work area is 728 high and the
    // frame takes 40, so 688 are left for the content; at 125 % it is 824 - 40 = 784. The width of
    // 980 fits in all four cases. The last area starts at a negative x, which catches code that
    // takes the origin for 0.
    const Case cases[] = {
        {"large monitor", QRect(0, 0, 1920, 1160), QSize(980, 830)},
        {"1366 x 768 laptop", QRect(0, 0, 1366, 728), QSize(980, 728 - 40)},
        {"1920 x 1080 at 125 %", QRect(0, 0, 1536, 824), QSize(980, 824 - 40)},
        {"second monitor to the left", QRect(-1366, 100, 1366, 728), QSize(980, 728 - 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect content = fitIntoWorkArea(wanted, minimum, kLikelyFrame, c.workArea);
        EXPECT_EQ(content.size(), c.expected);
        // The content rectangle grown by the frame's margins is the whole window, and that has to
        // fit, not the content alone.
        EXPECT_TRUE(c.workArea.contains(content.marginsAdded(kLikelyFrame)));
        EXPECT_LE(std::abs(content.center().x() - c.workArea.center().x()), 1);
    }
    // Too small even for the minimum: the title bar stays on the work area.
    const QRect tiny(100, 50, 640, 360);
    const QRect content = fitIntoWorkArea(wanted, minimum, kLikelyFrame, tiny);
    EXPECT_EQ(content.size(), minimum);
    // The minimum of 700 x 400 is larger than the 640 x 360 area, so something must stick out.
    // Pinning the frame's top left corner to (100, 50) sends the overflow to the right and the
    // bottom.
    EXPECT_EQ(content.marginsAdded(kLikelyFrame).topLeft(), tiny.topLeft());
}

TEST_F(AppTest, WindowOnALaptopScreenLiesInsideItsWorkAreaAndTheFormScrolls) {
    for (const char* name : {"laptop", "scaled-laptop"}) {
        SCOPED_TRACE(name);
        QScreen* screen = screenNamed(QString::fromLatin1(name));
        ASSERT_NE(screen, nullptr) << "the test screens are missing";
        const QRect work = screen->availableGeometry();
        window_.reset(newMainWindow(screen));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QMainWindow* win = window_.get();
        // Checks the frame the platform reports and also the likely frame, since the platform in
        // the test may draw a smaller one or none.
        EXPECT_TRUE(eventually([&] {
            return work.contains(win->frameGeometry()) &&
                   work.contains(win->geometry().marginsAdded(kLikelyFrame));
        })) << "frame "
            << win->frameGeometry().x() << "," << win->frameGeometry().y() << " "
            << win->frameGeometry().width() << "x" << win->frameGeometry().height();
        EXPECT_LE(win->height(), 830);
        auto* scroll = win->findChild<QScrollArea*>(QStringLiteral("formScroll"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(eventually([&] { return scroll->verticalScrollBar()->maximum() > 0; }))
            << "the form does not scroll where it is cut";
        // The old window goes before the next is built. `reset(newMainWindow(...))` alone would
        // create the new window while the old one still exists.
        window_.reset();
    }
}

TEST_F(AppTest, FocusStartsOnYear) {
    QMainWindow* win = openWindow();
    std::shared_ptr<app> a = appOf(win);
    ASSERT_TRUE(a);
    // The check that runs at the start has to end first; the focus is judged only after that.
    ASSERT_TRUE(eventually([&] { return !a->check.checking(); }, testing::kCheckEnds));
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == a->form.year; }))
        << (QApplication::focusWidget()
                ? QApplication::focusWidget()->accessibleName().toStdString()
                : std::string("no focus"));
}

TEST_F(AppTest, BrandPopUpStaysInsideTheWorkAreaOnSmallAndScaledScreens) {
    for (const char* name : {"laptop", "scaled-laptop", "laptop-150"}) {
        SCOPED_TRACE(name);
        QScreen* screen = screenNamed(QString::fromLatin1(name));
        ASSERT_NE(screen, nullptr) << "the test screens are missing";
        const QRect work = screen->availableGeometry();
        window_.reset(newMainWindow(screen));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        std::shared_ptr<app> a = appOf(window_.get());
        ASSERT_TRUE(a);
        brandPicker* picker = a->form.brands;
        picker->open();
        ASSERT_TRUE(eventually([&] { return picker->popup->isVisible(); }));
        const QRect popup = picker->popup->geometry();
        EXPECT_TRUE(work.contains(popup))
            << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height()
            << " in " << work.width() << "x" << work.height();
        for (QPushButton* button : picker->popup->findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->text().toStdString());
            // The pop-up's geometry is in screen coordinates, so the button's rectangle is
            // converted to them before the two are compared.
            const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(work.contains(global));
            EXPECT_TRUE(popup.contains(global));
        }
        // Cut to the screen, the list scrolls instead of losing its last brands.
        if (popup.height() < picker->popup->naturalHeight(popup.width())) {
            auto* scroll = picker->popup->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_TRUE(eventually([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
        }
        picker->popup->hide();
        window_.reset();
    }
}

}  // namespace
}  // namespace pixhaul::ui
