// Pausing a run from the window: the Pause button and its key, what the panel, the footer,
// the taskbar button, the close confirmation and a screen reader show while the run is held,
// Resume, and a stop while paused. The runs are real, on the stalling filesystem, whose gated
// reads let a copy be caught with its ".part" half written.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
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
#include "ui/run/taskbar_progress.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::eventually;
using testing::TempTree;

constexpr const char* kBrand = "tavor_studio";

// The taskbar button's last mood.
class TaskbarMoods final : public TaskbarProgress {
  public:
    explicit TaskbarMoods(std::vector<TaskbarMood>& moods) : moods_(moods) {}
    void showProgress(std::int64_t, std::int64_t, TaskbarMood mood) override {
        moods_.push_back(mood);
    }
    void clear() override {}

  private:
    std::vector<TaskbarMood>& moods_;
};

class PauseWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        year = testing::testYears().front();
        dest = tree.path("home/Desktop/pix-hauled");
        tree.dir("home/Desktop");
    }

    void TearDown() override {
        if (a) {
            a->run.control().stopAndWait(10s);
            eventually([this] { return !a->run.running(); }, 10s);
        }
        window.reset();
    }

    std::string rel(const std::string& sku, const std::string& name) const {
        return year + "/products/" + kBrand + "/luminaires/" + sku +
               "/product_images/images/renders/" + name;
    }
    void render(const std::string& sku, const std::string& name, std::int64_t size) const {
        tree.file("vault/" + rel(sku, name), size);
    }

    // The window over `root`, checked and connected, with the brand and Renders chosen.
    void open(const std::string& root) {
        Services services = testing::servicesWith(testing::probesAt(root));
        services.destBase = dest;
        services.openFolder = [](const std::string&) {};
        auto given = std::make_shared<std::unique_ptr<TaskbarProgress>>(
            std::make_unique<TaskbarMoods>(moods));
        services.taskbar = [given](QWidget*) { return std::move(*given); };
        window = std::make_unique<testing::TestWindow>(std::move(services), [&](app& r) {
            r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(year)));
        });
        window->show();
        a = window->a;
        ASSERT_TRUE(a);
        ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
        a->form.brands->checks.at(kBrand)->setChecked(true);
        for (std::size_t i = 0; i < worker::Categories.size(); ++i)
            a->form.categories[static_cast<int>(i)]->setChecked(worker::Categories[i].Key ==
                                                                std::string("renders"));
        ASSERT_TRUE(eventually([this] { return a->footer.runBtn->isEnabled(); }));
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool ended() { return !a->run.running() && !a->run.control().active(); }

    // Every file under the destination, `.part`s included.
    std::set<std::string> destFiles() const {
        std::set<std::string> files;
        if (!fs::exists(dest)) return files;
        for (const auto& e : fs::recursive_directory_iterator(dest))
            if (!e.is_directory()) files.insert(e.path().filename().string());
        return files;
    }
    bool holdsPart() const {
        for (const std::string& f : destFiles())
            if (f.ends_with(".part")) return true;
        return false;
    }

    // The window as the user sees it while the run is held.
    void expectPausedLook() {
        EXPECT_EQ(a->state.now(), ScreenState::Paused);
        EXPECT_TRUE(a->footer.pauseBtn->isVisible());
        EXPECT_EQ(a->footer.pauseBtn->text(), QStringLiteral("Resume"));
        EXPECT_EQ(a->footer.runBtn->text(), QStringLiteral("Stop copying"));
        EXPECT_TRUE(a->footer.runBtn->isEnabled()) << "a held run can be stopped";
        EXPECT_FALSE(a->form.year->isEnabled());
        EXPECT_TRUE(a->activity.count->text().startsWith(QStringLiteral("Paused \u00b7 ")))
            << a->activity.count->text().toStdString();
        // A screen reader hears the pause on the count line and on the bar.
        QAccessibleInterface* count = QAccessible::queryAccessibleInterface(a->activity.count);
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->text(QAccessible::Name).startsWith(QStringLiteral("Paused")))
            << count->text(QAccessible::Name).toStdString();
        QAccessibleInterface* pause = QAccessible::queryAccessibleInterface(a->footer.pauseBtn);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->text(QAccessible::Name), QStringLiteral("Resume"));
        ASSERT_FALSE(moods.empty());
        EXPECT_EQ(moods.back(), TaskbarMood::Paused);
    }

    TempTree tree;
    std::string year, dest;
    std::vector<TaskbarMood> moods;
    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
};

TEST_F(PauseWindow, ThePauseButtonShowsOnlyWhileARunGoesOn) {
    render("TQ318", "back.tif", 5);
    open(tree.path("vault"));
    EXPECT_FALSE(a->footer.pauseBtn->isVisible()) << "no run to pause";
    a->run.togglePause();
    EXPECT_EQ(a->state.now(), ScreenState::Idle) << "a press without a run changes nothing";
    click(a->footer.runBtn);
    EXPECT_TRUE(a->footer.pauseBtn->isVisible());
    EXPECT_EQ(a->footer.pauseBtn->text(), QStringLiteral("Pause"));
    ASSERT_TRUE(eventually([this] { return ended(); }));
    EXPECT_FALSE(a->footer.pauseBtn->isVisible());
}

#ifdef PIXHAUL_HAVE_STALLFS
// Paused with a large file half read: the files stay where they are, nothing fails, the
// window says so everywhere it tells the run; Ctrl+P resumes and every file lands.
TEST_F(PauseWindow, PauseHoldsTheRunAndResumeLandsEveryFile) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "huge.tif", 8 << 20);
    render("TQ400", "wide.tif", 8 << 20);
    render("TQ500", "back.tif", 5);
    testing::StallFs stall(tree.path("vault"));
    ASSERT_TRUE(stall.mount(&why)) << why;
    const std::string huge = rel("TQ318", "huge.tif");
    const std::string wide = rel("TQ400", "wide.tif");
    for (const std::string& f : {huge, wide}) {
        stall.slowRead(f, 64 << 10);
        stall.allowChunks(f, 2);
    }
    open(stall.mountPoint().string());
    window->win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->win));

    click(a->footer.runBtn);
    ASSERT_TRUE(stall.waitUntilBlocked(huge, testing::StallFs::Op::Read));
    ASSERT_TRUE(stall.waitUntilBlocked(wide, testing::StallFs::Op::Read));
    ASSERT_TRUE(eventually([this] { return holdsPart(); }));
    ASSERT_TRUE(eventually([this] {
        return a->activity.count->text().startsWith(QStringLiteral("1 of 3 files"));
    })) << a->activity.count->text().toStdString();
    click(a->footer.pauseBtn);
    expectPausedLook();
    EXPECT_TRUE(a->activity.count->text().startsWith(QStringLiteral("Paused \u00b7 1 of 3 files")))
        << a->activity.count->text().toStdString();

    // The gates open while paused: the copies stop at their next chunk instead of going on.
    for (const std::string& f : {huge, wide}) stall.allowChunks(f, 1000);
    EXPECT_FALSE(eventually([this] { return ended() || destFiles().count("huge.tif") == 1; }, 2s))
        << "a held run copied on";
    EXPECT_TRUE(holdsPart()) << "the files in flight keep their .part";
    EXPECT_EQ(a->activity.failedText->isVisible(), false) << "a pause is no failure";
    expectPausedLook();

    a->close.requested();
    ASSERT_NE(a->close.confirm(), nullptr);
    const QString asked = a->close.confirm()->msg->plainText();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Paused. "))) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("Stop copying and quit?"))) << asked.toStdString();
    QTest::mouseClick(a->close.confirm()->dlg->keepButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return a->close.confirm() == nullptr; }));

    QTest::keyClick(a->activity.logList, Qt::Key_P, Qt::ControlModifier);  // Resume
    EXPECT_EQ(a->state.now(), ScreenState::Running);
    EXPECT_EQ(a->footer.pauseBtn->text(), QStringLiteral("Pause"));
    EXPECT_FALSE(a->activity.count->text().startsWith(QStringLiteral("Paused")));
    EXPECT_NE(moods.back(), TaskbarMood::Paused);
    ASSERT_TRUE(eventually([this] { return ended(); }));
    EXPECT_EQ(a->activity.runStatus->text(),
              QStringLiteral("Copied 3 files to pix-hauled on your Desktop."))
        << a->activity.runStatus->text().toStdString();
    EXPECT_EQ(destFiles(), (std::set<std::string>{"huge.tif", "wide.tif", "back.tif"}));
    EXPECT_FALSE(a->footer.pauseBtn->isVisible());
    stall.unmount();
}

// The filespace goes away while the user holds the run: the window stays paused (Resume
// is what the user asked for next), and once Resume is pressed the run waits for the
// filespace as any run that lost it, with Stop alone; when it is back the run goes on.
TEST_F(PauseWindow, AFilespaceLostWhilePausedIsShownOnceResumed) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "huge.tif", 8 << 20);
    testing::StallFs stall(tree.path("vault"));
    ASSERT_TRUE(stall.mount(&why)) << why;
    const std::string huge = rel("TQ318", "huge.tif");
    stall.slowRead(huge, 64 << 10);
    stall.allowChunks(huge, 2);
    open(stall.mountPoint().string());

    click(a->footer.runBtn);
    ASSERT_TRUE(stall.waitUntilBlocked(huge, testing::StallFs::Op::Read));
    click(a->footer.pauseBtn);
    ASSERT_EQ(a->state.now(), ScreenState::Paused);
    // What the run's monitor posts when the run tells FilespaceLost.
    a->run.showWaiting(worker::Progress{0, 1, 0, 0, 8 << 20});
    EXPECT_EQ(a->state.now(), ScreenState::Paused);
    EXPECT_EQ(a->footer.pauseBtn->text(), QStringLiteral("Resume"));

    click(a->footer.pauseBtn);  // Resume
    EXPECT_EQ(a->state.now(), ScreenState::Waiting);
    EXPECT_FALSE(a->footer.pauseBtn->isVisible()) << "Stop alone while the run waits";
    EXPECT_EQ(a->footer.runBtn->text(), QStringLiteral("Stop copying"));
    EXPECT_TRUE(a->activity.runStatus->text().startsWith(QStringLiteral("LucidLink disconnected")))
        << a->activity.runStatus->text().toStdString();

    a->run.showBack();  // FilespaceBack
    EXPECT_EQ(a->state.now(), ScreenState::Running);
    EXPECT_TRUE(a->footer.pauseBtn->isVisible());
    stall.allowChunks(huge, 1000);
    ASSERT_TRUE(eventually([this] { return ended(); }));
    EXPECT_EQ(destFiles(), (std::set<std::string>{"huge.tif"}));
    stall.unmount();
}

// A stop while paused ends the run Stopped and removes the unfinished file, as a stop does.
TEST_F(PauseWindow, AStopWhilePausedRemovesTheUnfinishedFile) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "huge.tif", 8 << 20);
    testing::StallFs stall(tree.path("vault"));
    ASSERT_TRUE(stall.mount(&why)) << why;
    const std::string huge = rel("TQ318", "huge.tif");
    stall.slowRead(huge, 64 << 10);
    stall.allowChunks(huge, 2);
    open(stall.mountPoint().string());
    window->win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->win));

    click(a->footer.runBtn);
    ASSERT_TRUE(stall.waitUntilBlocked(huge, testing::StallFs::Op::Read));
    QTest::keyClick(a->activity.logList, Qt::Key_P, Qt::ControlModifier);  // Pause
    EXPECT_EQ(a->state.now(), ScreenState::Paused);
    stall.allowChunks(huge, 1000);
    ASSERT_TRUE(eventually([this] { return holdsPart(); }));

    click(a->footer.runBtn);  // "Stop copying"
    ASSERT_TRUE(eventually([this] { return ended(); }));
    EXPECT_EQ(
        a->activity.runStatus->text(),
        QStringLiteral("Stopped before any file was copied. The unfinished file was removed."));
    EXPECT_TRUE(destFiles().empty()) << "no .part is left";
    EXPECT_FALSE(a->footer.pauseBtn->isVisible());
    EXPECT_EQ(a->footer.runBtn->text(), QStringLiteral("Start copying"));
    EXPECT_FALSE(a->activity.count->text().startsWith(QStringLiteral("Paused")));
    stall.unmount();
}
#endif

}  // namespace
}  // namespace pixhaul::ui
