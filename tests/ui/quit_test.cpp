// The close flow on the real app record: closing with no run, the confirmation during a run
// with its count following progress, "Keep copying", and "Stop and quit" with its 5-second
// bound. Runs are real copies started from the window over a fixture tree; where a copy
// must stay busy or hang, the tree is served by the stalling FUSE filesystem.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#ifdef PIXHAUL_HAVE_STALLFS
#include "support/stallfs.h"
#endif
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/close/close_confirm.h"
#include "ui/close/close_message.h"
#include "ui/run/open_folder.h"
#include "ui/theme/theme.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/catalog.h"
#include "worker/base/thread.h"
#include "worker/copying/run.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using pixhaul::testing::eventually;
using pixhaul::testing::TempTree;
namespace fs = std::filesystem;

// The SKU folder every fixture copies from, below a year.
std::string skuFolder(const std::string& year) {
    return year + "/products/tavor_studio/luminaires/TQ318/app_shot/";
}

TEST(CloseDecisionTest, AsksOnlyDuringARunWithTheCounts) {
    struct Case {
        const char* name;
        bool running;
        std::int64_t copied, failed, total;
        bool ask;
        QString message;
    };
    const Case cases[] = {
        {"no run", false, 0, 0, 0, false, QString()},
        {"no run after a finished one", false, 7, 0, 7, false, QString()},
        {"before the first report", true, 0, 0, 0, true,
         "No files copied yet. Stop copying and quit?"},
        {"plan known, nothing done", true, 0, 0, 10, true,
         "0 of 10 files copied so far. Stop copying and quit?"},
        {"part way", true, 3, 0, 10, true, "3 of 10 files copied so far. Stop copying and quit?"},
        {"part way with failures", true, 2, 3, 8, true,
         "2 of 8 files copied, 3 failed so far. Stop copying and quit?"},
        {"beyond int range", true, 3000000000LL, 0, 4000000000LL, true,
         "3,000,000,000 of 4,000,000,000 files copied so far. Stop copying and quit?"},
        {"thousands grouped", true, 1240, 1000, 3010, true,
         "1,240 of 3,010 files copied, 1,000 failed so far. Stop copying and quit?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worker::Progress report;
        report.TotalFiles = c.total;
        report.Copied = c.copied;
        report.Failed = c.failed;
        report.DoneFiles = c.copied + c.failed;
        const CloseChoice choice = closeDecision(c.running, report);
        EXPECT_EQ(choice.ask, c.ask);
        EXPECT_EQ(choice.message, c.message);
    }
}

// A window over a scan root, connected, with the destination in a temporary folder and the
// folder opener captured.
class QuitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        installAppTheme(*qApp);
        qApp->setQuitOnLastWindowClosed(false);  // the tests go on after a window closes
    }

    void TearDown() override {
        // Let a run still under way see its filespace answer again, and end.
        if (releaseFilespace) releaseFilespace();
        if (a) {
            EXPECT_TRUE(eventually([this] { return !a->run.control().active(); }, 20s));
        }
        window.reset();
    }

    // Small files in the SKU folder for every year the form offers.
    void writeTree(const TempTree& tree, std::initializer_list<std::pair<const char*, int>> files) {
        for (const std::string& year : testing::testYears())
            for (const auto& [name, size] : files) tree.file(skuFolder(year) + name, size);
    }

    // Opens the window on `scanRoot`, waits for the check to connect and chooses one brand
    // and the first category, so the start button can start a copy.
    void openWindow(const std::string& scanRoot) {
        Services services = testing::servicesWith(testing::mountedProbes(scanRoot));
        services.destBase = dest.path("pix-hauled");
        services.openFolder = [this](const std::string&) { ++opened; };
        services.spawn = [this, spawn = services.spawn](std::function<void()> task) {
            {
                std::lock_guard lock(heldMu);
                if (holdTasks) {
                    heldTasks.push_back(std::move(task));
                    return;
                }
            }
            spawn(std::move(task));
        };
        window = std::make_unique<testing::TestWindow>(std::move(services));
        win = window->win;
        ASSERT_TRUE(window->show());
        a = window->a;
        ASSERT_TRUE(a);
        ASSERT_TRUE(eventually(
            [this] { return a->check.driveState() == driveConnected && !a->check.checking(); },
            testing::kCheckEnds));
        a->form.brands->setSelected("tavor_studio", true);
        a->form.categories[0]->setChecked(true);
        ASSERT_TRUE(eventually([this] { return a->footer.runBtn->isEnabled(); }));
    }

    void startCopy() {
        QTest::mouseClick(a->footer.runBtn, Qt::LeftButton);
        ASSERT_TRUE(eventually([this] { return a->run.running(); }));
    }

    // A close request as the window manager makes it: it reaches the record through the
    // close intercept once the event queue gets to it.
    void requestClose() {
        win->close();
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

    closeConfirm* openConfirm() const { return a->close.confirm(); }
    QString confirmText() const {
        closeConfirm* c = openConfirm();
        return c != nullptr ? c->msg->plainText() : QString();
    }
    int visibleDialogs() const {
        int n = 0;
        for (CloseDialog* d : win->findChildren<CloseDialog*>()) n += d->isVisible() ? 1 : 0;
        return n;
    }
    // Whether a file of that name, or any ".part" file for an empty name, lies in dest.
    bool fileLeft(const std::string& name) const {
        if (!fs::exists(dest.root())) return false;
        for (const auto& e : fs::recursive_directory_iterator(dest.root())) {
            if (name.empty() ? e.path().extension() == ".part" : e.path().filename() == name)
                return true;
        }
        return false;
    }
    bool partFilesLeft() const { return fileLeft({}); }

    // Background tasks the window starts from now on wait until runHeldTasks.
    void holdNewTasks() {
        std::lock_guard lock(heldMu);
        holdTasks = true;
    }
    void runHeldTasks() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(heldMu);
            holdTasks = false;
            tasks.swap(heldTasks);
        }
        for (auto& task : tasks) ASSERT_TRUE(worker::runDetached(std::move(task)));
    }

    TempTree dest;
    std::atomic<int> opened{0};
    std::function<void()> releaseFilespace;
    std::mutex heldMu;
    bool holdTasks = false;                        // guarded by heldMu
    std::vector<std::function<void()>> heldTasks;  // guarded by heldMu
    std::unique_ptr<testing::TestWindow> window;
    QMainWindow* win = nullptr;
    std::shared_ptr<app> a;
};

TEST_F(QuitTest, CloseWithNoRunClosesAtOnce) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    requestClose();
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }));
    EXPECT_TRUE(a->close.closed());
    EXPECT_EQ(openConfirm(), nullptr);
    EXPECT_EQ(visibleDialogs(), 0);
}

TEST_F(QuitTest, ConfirmationLaysOutItsMessageAndButtons) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    a->close.showConfirm(closeMessage({}));
    closeConfirm* c = openConfirm();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->dlg));
    EXPECT_EQ(c->dlg->windowTitle(), "Copying is in progress");
    EXPECT_EQ(c->dlg->parentWidget(), win);
    EXPECT_EQ(c->dlg->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(c->msg->plainText(), "No files copied yet. Stop copying and quit?");
    ASSERT_EQ(c->msg->segments().size(), 1u);
    EXPECT_EQ(c->msg->segments()[0].color, "pixhaul-muted");

    QPushButton* keep = c->dlg->keepButton();
    QPushButton* stop = c->dlg->stopButton();
    EXPECT_EQ(keep->text(), "Keep copying");
    EXPECT_EQ(stop->text(), "Stop and quit");
    EXPECT_EQ(keep->property(kImportanceProperty).toString(), "low");
    EXPECT_EQ(stop->property(kImportanceProperty).toString(), "danger");
    EXPECT_EQ(keep->size(), QSize(140, 40));
    EXPECT_EQ(stop->size(), QSize(140, 40));
    const QPoint keepAt = keep->mapTo(c->dlg, QPoint(0, 0));
    const QPoint stopAt = stop->mapTo(c->dlg, QPoint(0, 0));
    EXPECT_LT(keepAt.x() + keep->width(), stopAt.x());  // Keep copying, then Stop and quit
    EXPECT_EQ(keepAt.y(), stopAt.y());
    // The message box is 360 wide; the text starts 8 left of it, 4 below its top, and the
    // buttons come 16 below the text. The paragraph's own padding lies around its text.
    const int pad = static_cast<int>(themeSize(c->msg, "innerPadding"));
    EXPECT_EQ(c->msg->width() - 2 * pad, 368);
    EXPECT_GE(keepAt.y(), c->msg->mapTo(c->dlg, QPoint(0, 0)).y() + c->msg->height() - pad + 16);
    // The soft danger look: the fill is the soft danger colour, the text the danger one.
    EXPECT_EQ(themeColor(stop, "error"), themeColor(win, "pixhaul-danger-soft"));
    EXPECT_EQ(themeColor(stop, "foregroundOnError"), themeColor(win, "pixhaul-danger"));

    // A second request while it is open changes nothing.
    a->close.showConfirm(closeMessage({1, 2, 0, 0, 0, 1, 0}));
    EXPECT_EQ(openConfirm(), c);
    EXPECT_EQ(visibleDialogs(), 1);
    EXPECT_EQ(c->msg->plainText(), "No files copied yet. Stop copying and quit?");

    // Escape is a "Keep copying" too: the confirmation is gone, the window stays.
    QTest::keyClick(c->dlg, Qt::Key_Escape);
    EXPECT_TRUE(eventually([this] { return openConfirm() == nullptr; }));
    EXPECT_EQ(visibleDialogs(), 0);
    EXPECT_TRUE(win->isVisible());
    EXPECT_FALSE(a->close.quitting());
}

TEST_F(QuitTest, ReturnPressesTheFocusedButtonAndOnlyStopAndQuitStops) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    auto open = [this] {
        a->close.showConfirm(closeMessage({}));
        return openConfirm();
    };
    // Return or keypad Enter on "Keep copying": the copy goes on.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Enter ? "Enter" : "Return");
        closeConfirm* c = open();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c->dlg));
        QPushButton* keep = c->dlg->keepButton();
        keep->setFocus(Qt::TabFocusReason);
        QTest::keyClick(keep, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(eventually([this] { return openConfirm() == nullptr; }));
        EXPECT_FALSE(a->close.quitting());
        EXPECT_TRUE(win->isVisible());
    }
    // Return on "Stop and quit" stops and quits.
    closeConfirm* c = open();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->dlg));
    c->dlg->stopButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(c->dlg->stopButton()->hasFocus());
    QTest::keyClick(c->dlg->stopButton(), Qt::Key_Return);
    EXPECT_TRUE(eventually([this] { return a->close.quitting(); }));
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }));
}

TEST_F(QuitTest, ReturnOnStartCopyingStartsTheCopy) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    a->footer.runBtn->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([this] { return a->footer.runBtn->hasFocus(); }));
    QTest::keyClick(a->footer.runBtn, Qt::Key_Return);
    EXPECT_TRUE(eventually([this] { return a->run.running() || fileLeft("a_one.png"); }));
    // The tree outlives the run: a filespace that vanished mid-copy would be waited for.
    EXPECT_TRUE(eventually([this] { return !a->run.control().active(); }, 20s));
}

TEST_F(QuitTest, ConfirmationKeepsTheKeyboardWhenTheWindowIsActivated) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    a->close.showConfirm(closeMessage({}));
    closeConfirm* c = openConfirm();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->dlg));
    EXPECT_TRUE(QApplication::activeModalWidget() == c->dlg);
    // The user clicks the window behind it: the dialog comes back, active, with the focus.
    win->activateWindow();
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(win, &activated);
    EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == c->dlg; }));
    EXPECT_TRUE(eventually([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && focus->window() == c->dlg;
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(eventually([this] { return openConfirm() == nullptr; }));
}

TEST_F(QuitTest, HidingAnOldConfirmationNeverClearsANewerOne) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    auto show = [this] {
        a->close.showConfirm(closeMessage({}));
        return a->close.confirm();
    };
    closeConfirm* first = show();
    ASSERT_NE(first, nullptr);
    QPointer<CloseDialog> firstDlg = first->dlg;
    const std::function<void()> firstClosed = firstDlg->onClosed();
    firstDlg->hide();
    ASSERT_EQ(openConfirm(), nullptr);

    closeConfirm* second = show();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    firstClosed();  // the old dialog's on-closed action, late
    EXPECT_EQ(openConfirm(), second);

    // The hide at the end of a run, posted from another thread, reaches the open one.
    std::thread([a = a] { a->ui.post([a] { a->close.hideConfirm(); }); }).join();
    EXPECT_TRUE(eventually([this] { return openConfirm() == nullptr; }));
    EXPECT_EQ(visibleDialogs(), 0);
}

TEST_F(QuitTest, StopAndQuitWithNoRunLeftClosesAtOnce) {
    TempTree tree;
    writeTree(tree, {{"a_one.png", 100}});
    openWindow(tree.path());
    a->close.stopAndQuit();
    EXPECT_EQ(a->footer.runBtn->text(), "Stopping…");
    EXPECT_FALSE(a->footer.runBtn->isEnabled());
    // stopAndWait returns at once without a run, so this is well inside the 5 seconds.
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }, 4s));
}

#ifdef PIXHAUL_HAVE_STALLFS

// The fixture tree served by the stalling filesystem; skips the test where FUSE is missing.
class StalledQuitTest : public QuitTest {
  protected:
    void SetUp() override {
        QuitTest::SetUp();
        std::string why;
        if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
        writeTree(tree, {{"a_one.png", 1000},
                         {"b_big.png", 3 * 1024 * 1024},
                         {"c_two.png", 1000},
                         {"d_big.png", 512 * 1024}});
        stall.emplace(tree.root());
        ASSERT_TRUE(stall->mount(&why)) << why;
        releaseFilespace = [this] { stall->releaseAll(); };
    }

    void TearDown() override {
        QuitTest::TearDown();
        if (stall) stall->unmount();
    }

    std::string rel(const char* name) const { return skuFolder(a->form.selectedYear()) + name; }

    // A run whose big file reads slowly, stopped in its first read, and the close
    // confirmation asked for.
    void confirmDuringASlowRead() {
        openWindow(stall->mountPoint().string());
        stall->slowRead(rel("b_big.png"), 64 * 1024);
        startCopy();
        ASSERT_TRUE(stall->waitUntilBlocked(rel("b_big.png"), testing::StallFs::Op::Read));
        requestClose();
        ASSERT_TRUE(eventually([this] { return openConfirm() != nullptr; }));
    }

    TempTree tree;
    std::optional<testing::StallFs> stall;
};

TEST_F(StalledQuitTest, ConfirmationFollowsTheRunAndKeepCopyingLetsItFinish) {
    openWindow(stall->mountPoint().string());
    stall->slowRead(rel("b_big.png"), 64 * 1024);
    stall->slowRead(rel("d_big.png"), 64 * 1024);
    startCopy();
    // Files are copied several at once: both big ones wait in their reads, the small ones
    // are done.
    ASSERT_TRUE(stall->waitUntilBlocked(rel("b_big.png"), testing::StallFs::Op::Read));
    ASSERT_TRUE(stall->waitUntilBlocked(rel("d_big.png"), testing::StallFs::Op::Read));

    requestClose();
    ASSERT_TRUE(eventually([this] { return openConfirm() != nullptr; }));
    closeConfirm* first = openConfirm();
    EXPECT_TRUE(eventually([this] {
        // The bytes of files in flight move on as their chunks arrive.
        return confirmText().startsWith(QStringLiteral("2 of 4 files copied so far (")) &&
               confirmText().endsWith(QStringLiteral(" MB). Stop copying and quit?"));
    })) << confirmText().toStdString();

    // Asking again while it is open keeps the one dialog.
    requestClose();
    EXPECT_EQ(openConfirm(), first);
    EXPECT_EQ(visibleDialogs(), 1);

    // The first big file finishes; the count follows in the open dialog.
    stall->release(rel("b_big.png"), testing::StallFs::Op::Read);
    EXPECT_TRUE(eventually([this] {
        // The bytes of files in flight move on as their chunks arrive.
        return confirmText().startsWith(QStringLiteral("3 of 4 files copied so far (")) &&
               confirmText().endsWith(QStringLiteral(" MB). Stop copying and quit?"));
    })) << confirmText().toStdString();
    EXPECT_EQ(openConfirm(), first);

    // "Keep copying": the dialog goes, the run goes on.
    QTest::mouseClick(first->dlg->keepButton(), Qt::LeftButton);
    EXPECT_TRUE(eventually([this] { return openConfirm() == nullptr; }));
    EXPECT_EQ(visibleDialogs(), 0);
    EXPECT_TRUE(a->run.running());
    EXPECT_TRUE(win->isVisible());

    // Another close request opens a new one.
    requestClose();
    ASSERT_TRUE(eventually([this] { return openConfirm() != nullptr; }));
    EXPECT_EQ(visibleDialogs(), 1);

    // The run ends by itself: the dialog goes, the window stays, and the next close request
    // closes at once.
    stall->release(rel("d_big.png"), testing::StallFs::Op::Read);
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    EXPECT_TRUE(eventually([this] { return openConfirm() == nullptr && visibleDialogs() == 0; }));
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(opened, 1);
    requestClose();
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }));
    EXPECT_EQ(visibleDialogs(), 0);
}

TEST_F(StalledQuitTest, StopAndQuitRemovesTheUnfinishedFileAndCloses) {
    ASSERT_NO_FATAL_FAILURE(confirmDuringASlowRead());
    QTest::mouseClick(openConfirm()->dlg->stopButton(), Qt::LeftButton);
    EXPECT_EQ(openConfirm(), nullptr);
    EXPECT_TRUE(a->close.quitting());
    EXPECT_EQ(a->footer.runBtn->text(), "Stopping…");
    EXPECT_FALSE(a->footer.runBtn->isEnabled());

    // The filespace answers again: the engine sees the stop after the read under way (the
    // file is bigger than one read), removes the unfinished file and ends; the window closes
    // once it has, and the folder is not opened.
    stall->release(rel("b_big.png"), testing::StallFs::Op::Read);
    EXPECT_TRUE(eventually([this] { return !a->run.control().active(); }));
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }));
    EXPECT_FALSE(partFilesLeft());
    EXPECT_FALSE(fileLeft("b_big.png"));
    EXPECT_EQ(opened, 0);
}

// The stop is asked at the click itself, not by the task that then waits for the run: on a
// busy machine that task may start late, and the file must not land meanwhile.
TEST_F(StalledQuitTest, StopAndQuitStopsTheRunAtTheClick) {
    ASSERT_NO_FATAL_FAILURE(confirmDuringASlowRead());
    holdNewTasks();
    QTest::mouseClick(openConfirm()->dlg->stopButton(), Qt::LeftButton);
    stall->release(rel("b_big.png"), testing::StallFs::Op::Read);
    EXPECT_TRUE(eventually([this] { return !a->run.control().active(); }));
    EXPECT_FALSE(fileLeft("b_big.png"));
    EXPECT_FALSE(partFilesLeft());
    runHeldTasks();
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }));
    EXPECT_EQ(opened, 0);
}

// A read that never returns does not hold the run: the stop reaches the copy between its
// reads, the unfinished file is removed though its read is still blocked, and the window
// closes as soon as the run has ended.
TEST_F(StalledQuitTest, StopAndQuitDuringAHungReadLeavesNoPartAndCloses) {
    openWindow(stall->mountPoint().string());
    stall->hang(rel("b_big.png"), testing::StallFs::Op::Read);
    startCopy();
    ASSERT_TRUE(stall->waitUntilBlocked(rel("b_big.png"), testing::StallFs::Op::Read));
    requestClose();
    ASSERT_TRUE(eventually([this] { return openConfirm() != nullptr; }));
    QTest::mouseClick(openConfirm()->dlg->stopButton(), Qt::LeftButton);

    EXPECT_TRUE(eventually([this] { return !a->run.control().active(); }));
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }));
    EXPECT_TRUE(stall->waitUntilBlocked(rel("b_big.png"), testing::StallFs::Op::Read, 0s))
        << "the read is still hung";
    EXPECT_FALSE(partFilesLeft());
    EXPECT_FALSE(fileLeft("b_big.png"));
    EXPECT_EQ(opened, 0);
}

// A file whose source never opens does not hold the run: "Stop and quit" gives it up at
// once, the run ends while the open still hangs, the window closes, and the copies that had
// started leave no ".part" behind.
TEST_F(StalledQuitTest, StopAndQuitClosesWithinFiveSecondsWhileAFileHangsOpening) {
    // Enough files before the hung one to keep every transfer busy in a slow read, so that
    // the hung one is opened only once the first of them is let through.
    const int before = worker::kTransfers;
    const char* const fixture[] = {"a_one.png", "b_big.png", "c_two.png", "d_big.png"};
    std::vector<std::string> slow(std::begin(fixture), std::end(fixture));
    for (int i = static_cast<int>(slow.size()); i < before; ++i) {
        slow.push_back("e_more" + std::to_string(i) + ".png");
        for (const std::string& year : testing::testYears())
            tree.file(skuFolder(year) + slow.back(), 1000);
    }
    slow.resize(static_cast<std::size_t>(before));
    writeTree(tree, {{"z_hung.png", 1000}});
    openWindow(stall->mountPoint().string());
    for (const std::string& name : slow) stall->slowRead(rel(name.c_str()), 64 * 1024);
    startCopy();
    for (const std::string& name : slow)
        ASSERT_TRUE(stall->waitUntilBlocked(rel(name.c_str()), testing::StallFs::Op::Read));
    stall->hang(rel("z_hung.png"), testing::StallFs::Op::Stat);
    stall->release(rel(slow.front().c_str()), testing::StallFs::Op::Read);
    ASSERT_TRUE(stall->waitUntilBlocked(rel("z_hung.png"), testing::StallFs::Op::Stat));

    requestClose();
    ASSERT_TRUE(eventually([this] { return openConfirm() != nullptr; }));
    QTest::mouseClick(openConfirm()->dlg->stopButton(), Qt::LeftButton);

    // The run ends without waiting for the open, and the window closes with it.
    EXPECT_TRUE(eventually([this] { return !win->isVisible(); }, 8s));
    EXPECT_FALSE(a->run.control().active()) << "the run waited out the quit's time limit";
    EXPECT_TRUE(stall->waitUntilBlocked(rel("z_hung.png"), testing::StallFs::Op::Stat, 0s))
        << "the open is still hung";
    EXPECT_FALSE(partFilesLeft());
}

#endif  // PIXHAUL_HAVE_STALLFS

}  // namespace
}  // namespace pixhaul::ui
