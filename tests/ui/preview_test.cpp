// What a press would copy, told under the summary sentence: its wording, and the preview on
// the real window over fixture trees: its sentence, its stop when the form changes (on the
// stalling FUSE filesystem, where planning really hangs), and that it writes nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#ifdef PIXHAUL_HAVE_STALLFS
#include "support/stallfs.h"
#endif
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/footer/footer_view.h"
#include "ui/preview/preview_flow.h"
#include "ui/preview/preview_text.h"
#include "ui/widgets/themed_text.h"
#include "worker/base/catalog.h"
#include "worker/base/paths.h"

namespace pixhaul::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pixhaul::testing::eventually;
using pixhaul::testing::TempTree;

TEST(PreviewText, SaysWhatAPressCopies) {
    const struct {
        std::int64_t toCopy, bytesToCopy, alreadyThere;
        worker::Error error;
        const char* want;
    } cases[] = {
        {1240, 18'200'000'000, 35, {}, "About 1,240 files, 18.2 GB; 35 already there"},
        {3, 32, 0, {}, "About 3 files, 32 bytes"},
        {1, 1'500, 1, {}, "About 1 file, 1.5 KB; 1 already there"},
        {0, 0, 2'000, {}, "Nothing new to copy; 2,000 already there"},
        {0, 0, 0, {}, "No files match these choices."},
        {0, 0, 0, worker::ErrStoppedResponding,
         "Cannot tell how much will be copied: LucidLink is not responding."},
        {0, 0, 0, worker::ErrNotConnected,
         "Cannot tell how much will be copied: LucidLink is not connected."},
        {0, 0, 0, worker::Error::message("Year is required"),
         "Cannot tell how much will be copied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // As Preview counts: the files already there are done, with their bytes.
        constexpr std::int64_t kThereBytes = 7'000;
        worker::PreviewResult preview;
        preview.counts.TotalFiles = c.toCopy + c.alreadyThere;
        preview.counts.DoneFiles = c.alreadyThere;
        preview.counts.AlreadyThere = c.alreadyThere;
        preview.counts.TotalBytes = c.bytesToCopy + kThereBytes;
        preview.counts.DoneBytes = kThereBytes;
        preview.error = c.error;
        EXPECT_EQ(previewText(preview), QString::fromUtf8(c.want));
    }
}

TEST(PreviewText, CountsTheSkuFoldersAsPlanningDoes) {
    const struct {
        std::int64_t walked, found;
        const char* want;
    } cases[] = {
        {0, 0, "Counting the files to copy…"},
        {0, 1, "Counting the files to copy… 0 of 1 SKU folder"},
        {412, 1002, "Counting the files to copy… 412 of 1,002 SKU folders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(previewCountingText(c.walked, c.found), QString::fromUtf8(c.want));
    }
    EXPECT_EQ(previewCountingText(), previewCountingText(0, 0));
}

constexpr const char* kBrand = "tavor_studio";

using testing::shotOf;
using testing::TreeShot;

class PreviewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        year = testing::testYears().front();
        dest = tree.path("home/Desktop/pix-hauled");
        tree.dir("home/Desktop");
        // The newest versions: 3 files, 32 bytes.
        render("TQ318", "front_v01.tif", 10);
        render("TQ318", "front_v02.tif", 20);
        render("TQ318", "back.tif", 5);
        render("TQ400", "side.png", 7);
    }
    void TearDown() override {
        if (a) {
            a->run.control().stopAndWait(10s);
            eventually([this] { return !a->run.running(); }, 10s);
        }
        window.reset();
    }

    void render(const std::string& sku, const std::string& name, std::int64_t size) const {
        tree.file("vault/" + year + "/products/" + kBrand + "/luminaires/" + sku +
                      "/product_images/images/renders/" + name,
                  size);
    }

    // The window over `root`, checked and connected, with the brand and Renders chosen.
    void open(const std::string& root) {
        Services services = testing::servicesWith(testing::probesAt(root));
        services.destBase = dest;
        window = std::make_unique<testing::TestWindow>(std::move(services), [&](app& r) {
            r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(year)));
        });
        window->show();
        a = window->a;
        ASSERT_TRUE(a);
        ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
        ASSERT_EQ(a->check.driveState(), driveConnected);
        a->form.brands->checks.at(kBrand)->setChecked(true);
        category("renders")->setChecked(true);
        ASSERT_TRUE(a->footer.startEnabled());
    }
    QCheckBox* category(const std::string& key) const {
        for (std::size_t i = 0; i < worker::Categories.size(); ++i)
            if (worker::Categories[i].Key == key) return a->form.categories[static_cast<int>(i)];
        return nullptr;
    }
    bool previewSays(const QString& text) {
        return eventually([&] { return a->footer.preview() == text; });
    }

    TempTree tree;
    std::string year, dest;
    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
};

TEST_F(PreviewWindow, TellsWhatAPressCopiesAndWritesNothing) {
    open(tree.path("vault"));
    EXPECT_EQ(a->footer.preview(), previewCountingText()) << "counting, right after a change";
    ASSERT_TRUE(previewSays(QStringLiteral("About 3 files, 32 bytes")))
        << a->footer.preview().toStdString();
    EXPECT_FALSE(fs::exists(worker::pathOf(dest))) << "a preview makes no folder";

    // A run copies them; during it the line goes, and after it the line stays away (the end
    // status tells what became of the job, and the log keeps its room) until the job changes.
    QTest::mouseClick(a->footer.runBtn, Qt::LeftButton);
    ASSERT_TRUE(a->run.running());
    EXPECT_TRUE(a->footer.preview().isEmpty());
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->footer.preview().isEmpty()) << a->footer.preview().toStdString();
    category("app_shot")->setChecked(true);
    ASSERT_TRUE(previewSays(QStringLiteral("Nothing new to copy; 3 already there")));
    category("app_shot")->setChecked(false);

    // One more file in the filespace; a change of the form counts again, reading only.
    render("TQ500", "new.tif", 11);
    const TreeShot before = shotOf(worker::pathOf(dest));
    ASSERT_FALSE(before.empty());
    category("app_shot")->setChecked(true);
    ASSERT_TRUE(previewSays(QStringLiteral("About 1 file, 11 bytes; 3 already there")));
    EXPECT_EQ(shotOf(worker::pathOf(dest)), before);
}

TEST_F(PreviewWindow, GoesWhenTheFormCannotStartAndSaysWhenItCannotTell) {
    open(tree.path("vault"));
    ASSERT_TRUE(previewSays(QStringLiteral("About 3 files, 32 bytes")));
    category("renders")->setChecked(false);
    EXPECT_TRUE(a->footer.preview().isEmpty()) << "nothing to tell while the form cannot start";

    // The filespace goes, its mount folder left empty, before the check has noticed.
    fs::rename(tree.root() / "vault", tree.root() / "away");
    tree.dir("vault");
    category("renders")->setChecked(true);
    EXPECT_TRUE(previewSays(
        QStringLiteral("Cannot tell how much will be copied: LucidLink is not connected.")));
}

#ifdef PIXHAUL_HAVE_STALLFS
using pixhaul::testing::StallFs;

// A change of the form stops the preview under way: its planning, hung on a listing of
// the filespace, ends at once instead of at the stall bound.
TEST_F(PreviewWindow, AChangeStopsThePreviewUnderWay) {
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    StallFs fs(tree.root() / "vault");
    ASSERT_TRUE(fs.mount(&why)) << why;
    const std::string skus = year + "/products/" + kBrand + "/luminaires";
    fs.hang(skus, StallFs::Op::List);
    open(fs.mountPoint().string());
    // The preview starts from the window's event loop, which must go on meanwhile.
    ASSERT_TRUE(
        eventually([&] { return fs.waitUntilBlocked(skus, StallFs::Op::List, 10ms); }, 20s));
    EXPECT_EQ(a->check.preview().tasksRunning(), 1);
    EXPECT_EQ(a->footer.preview(), previewCountingText());

    QElapsedTimer sinceChange;
    sinceChange.start();
    category("renders")->setChecked(false);
    EXPECT_TRUE(eventually([this] { return a->check.preview().tasksRunning() == 0; }, 15s))
        << "the hung preview was not stopped";
    std::cout << "[ measure  ] a hung preview ended " << sinceChange.elapsed()
              << " ms after the change\n";

    fs.release(skus, StallFs::Op::List);
    category("renders")->setChecked(true);
    EXPECT_TRUE(previewSays(QStringLiteral("About 3 files, 32 bytes")));
    window.reset();
    a.reset();
    fs.unmount();
}
// While the preview walks, its line counts the SKU folders as planning does; Start then
// takes up that walk, and the run plans from it once it ends.
TEST_F(PreviewWindow, CountsTheSkuFoldersAndStartJoinsItsWalk) {
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    StallFs fs(tree.root() / "vault");
    ASSERT_TRUE(fs.mount(&why)) << why;
    const std::string second =
        year + "/products/" + kBrand + "/luminaires/TQ400/product_images/images/renders";
    fs.hang(second, StallFs::Op::List);
    open(fs.mountPoint().string());
    const QString halfWay = QStringLiteral("Counting the files to copy… 1 of 2 SKU folders");
    EXPECT_TRUE(eventually([&] { return a->footer.preview() == halfWay; }, 20s))
        << a->footer.preview().toStdString();
    ASSERT_TRUE(fs.waitUntilBlocked(second, StallFs::Op::List));

    QTest::mouseClick(a->footer.runBtn, Qt::LeftButton);
    ASSERT_TRUE(a->run.running());
    EXPECT_TRUE(eventually([this] {
        return a->activity.count->text() == QStringLiteral("Looking for files… 1 of 2 SKU folders");
    })) << a->activity.count->text().toStdString();
    // The run's planning counts the preview's walk, and no walk of its own waits beside it.
    EXPECT_EQ(fs.blocked(second, StallFs::Op::List), 1u);
    EXPECT_TRUE(eventually([this] { return a->check.preview().tasksRunning() == 0; }))
        << "the preview stops at Start; its walk goes on for the run";
    fs.release(second, StallFs::Op::List);
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    EXPECT_TRUE(fs::is_regular_file(
        worker::pathOf(dest + "/" + year + "/" + kBrand + "/luminaires/TQ400/renders/side.png")));
    EXPECT_EQ(a->run.lastLeft().size(), 0u);
    window.reset();
    a.reset();
    fs.unmount();
}
#endif  // PIXHAUL_HAVE_STALLFS

}  // namespace
}  // namespace pixhaul::ui
