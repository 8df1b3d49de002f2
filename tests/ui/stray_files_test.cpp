// Nothing is written outside the destination: with TMPDIR pointed at an empty folder before
// the theme is first installed in this process, the window starts, switches between light
// and dark, checks the filespace and copies files, and afterwards that folder is still
// empty and nothing new lies anywhere in the test's tree but under the destination.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/run/open_folder.h"
#include "ui/theme/theme.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;
using pixhaul::testing::TempTree;
namespace fs = std::filesystem;

// Collects the files and folders at any depth, but not root itself. A missing root makes the
// iterator throw, so the folder has to exist before the call.
std::set<fs::path> everythingUnder(const fs::path& root) {
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) found.insert(entry.path());
    return found;
}

// Decided on the path text alone, without touching the disk. A sibling or a parent yields a
// relative path that begins with "..", so Desktop is not under Desktop/pix-hauled. A path equal to
// the folder yields "." and counts as under it. An empty result means no relative path exists
// between the two.
bool isUnder(const fs::path& path, const fs::path& folder) {
    const auto rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

TEST(StrayFiles, StartVariantSwitchCheckAndCopyWriteOnlyUnderTheDestination) {
    TempTree work;
    // Made before the snapshot below, so the folder itself counts as old and only what lands
    // inside it can fail the test.
    const fs::path watched = work.dir("tmp");
    const fs::path dest = work.root() / "Desktop" / "pix-hauled";
    // The same two images are laid down for each test year, so whichever of those years the form
    // has preselected, a run finds exactly two files.
    for (const std::string& year : testing::testYears()) {
        work.file("space/" + year + "/products/tavor_studio/luminaires/TQ318/app_shot/a_one.png",
                  64);
        work.file("space/" + year + "/products/tavor_studio/luminaires/TQ318/app_shot/b_one.png",
                  64);
    }
    // Has to come after the fixtures and before the window: whatever is in this set is skipped at
    // the end, and whatever is not must belong to the destination.
    const std::set<fs::path> before = everythingUnder(work.root());

    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(watched.string())));
    {
        // The theme's first installation in this process happens with TMPDIR watched.
        installAppTheme(*qApp);
        setVariantOverride(Variant::Light);
        Services services = testing::servicesWith(testing::mountedProbes(work.path("space")));
        services.destBase = dest.string();
        services.openFolder = [](const std::string&) {};
        testing::TestWindow window(std::move(services));
        ASSERT_TRUE(window.show());
        const std::shared_ptr<app> a = window.a;
        // Both halves matter: the drive state tells what was found, checking() whether a check is
        // still under way, and the start button needs the first without the second.
        ASSERT_TRUE(eventually(
            [&] { return a->check.driveState() == driveConnected && !a->check.checking(); },
            testing::kCheckEnds));
        // Two switches in a row, so that both variants are applied while the window is up and
        // TMPDIR still points at the watched folder.
        setVariantOverride(Variant::Dark);
        setVariantOverride(Variant::Light);
        a->check.refresh();
        ASSERT_TRUE(eventually(
            [&] { return a->check.driveState() == driveConnected && !a->check.checking(); },
            testing::kCheckEnds));

        a->form.brands->setSelected("tavor_studio", true);
        a->form.categories[0]->setChecked(true);
        ASSERT_TRUE(eventually([&] { return a->footer.runBtn->isEnabled(); }));
        QTest::mouseClick(a->footer.runBtn, Qt::LeftButton);
        // Seeing the run begin first keeps the next wait honest: its condition also holds before a
        // run has started, and would pass at once with nothing copied.
        ASSERT_TRUE(eventually([&] { return a->run.running(); }));
        ASSERT_TRUE(eventually([&] { return !a->run.running() && !a->run.control().active(); }));
        setVariantOverride(std::nullopt);
    }
    qputenv("TMPDIR", previousTmp);

    EXPECT_TRUE(fs::is_empty(watched)) << "written into the temporary folder";
    int copied = 0;
    // Walks the tree again and looks only at new paths. The Desktop folder above the destination
    // has to be allowed by name, because isUnder turns a parent down. Folders are accepted without
    // being counted, so the total of 2 stands for a_one.png and b_one.png of the one chosen year.
    for (const fs::path& path : everythingUnder(work.root())) {
        if (before.count(path) != 0) continue;
        if (isUnder(path, dest) || path == dest || path == dest.parent_path()) {
            copied += fs::is_regular_file(path) ? 1 : 0;
            continue;
        }
        ADD_FAILURE() << "written outside the destination: " << path;
    }
    EXPECT_EQ(copied, 2) << "the copy itself went to the destination";
}

}  // namespace
}  // namespace pixhaul::ui
