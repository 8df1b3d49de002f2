// The window on Windows itself, on Qt's Windows platform (Windows builds only; under Wine in
// the cross build): a real copy from a sample filespace at the real mount point into
// pix-hauled in the Desktop known folder, the folder handed to the opener that would start
// Explorer, the run's progress on the window's taskbar button, and the dark title bar.
#include <windows.h>
#include <dwmapi.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/eventually.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/app/title_bar.h"
#include "ui/brands/brand_picker.h"
#include "ui/run/open_folder.h"
#include "ui/run/taskbar_progress.h"
#include "ui/theme/theme.h"
#include "ui/widgets/run_status_text.h"
#include "worker/base/catalog.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pixhaul::testing::eventually;

constexpr const char* kMountPoint = "C:\\Volumes\\artvault-working";
constexpr const char* kBrand = "tavor_studio";

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Distinct bytes per file, every byte value among them, so a short or mixed-up copy shows.
std::string contentFor(const std::string& name, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + name.size() * 13 + name[0]) % 256);
    return bytes;
}

// A small filespace at the program's own mount point and the Desktop's pix-hauled, both made
// by the test and removed after it. Never touches a real filespace or a user's copies: the
// test is skipped where either is already there.
class RealCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop = worker::systemDesktop();
        ASSERT_FALSE(desktop.empty()) << "the Desktop known folder";
        dest = fs::path(desktop) / "pix-hauled";
        if (fs::exists(kMountPoint)) GTEST_SKIP() << kMountPoint << " exists: a real filespace";
        if (fs::exists(dest)) GTEST_SKIP() << dest.string() << " exists: a user's copies";
        year = testing::testYears().front();
        const fs::path images = fs::path(kMountPoint) / year / "products" / kBrand / "luminaires" /
                                "TQ318" / "product_images" / "images" / "renders";
        const std::map<std::string, std::size_t> files = {
            {"front_v01.tif", 1000}, {"front_v02.tif", 300000}, {"back.tif", 4096}};
        for (const auto& [name, size] : files) writeAll(images / name, contentFor(name, size));
        newest = {{"front_v02.tif", images / "front_v02.tif"}, {"back.tif", images / "back.tif"}};
        made = true;
    }

    void TearDown() override {
        window.reset();
        if (!made) return;
        std::error_code ignored;
        fs::remove_all(fs::path(kMountPoint).parent_path(), ignored);
        fs::remove_all(dest, ignored);
    }

    std::string desktop, year;
    fs::path dest;
    std::map<std::string, fs::path> newest;  // destination name -> source
    std::vector<std::string> opened;
    std::unique_ptr<testing::TestWindow> window;
    bool made = false;
};

TEST_F(RealCopy, OneRunThroughTheWindowLandsByteForByteOnTheDesktop) {
    // Nothing injected but the day and the year: the engine's probes look at the real mount point
    // and the destination is the one the program finds, on the Desktop known folder.
    Services services = testing::testServices();
    services.openFolder = [this](const std::string& p) { opened.push_back(p); };
    window = std::make_unique<testing::TestWindow>(std::move(services), [&](app& r) {
        r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(year)));
    });
    ASSERT_TRUE(window->show());
    std::shared_ptr<app> a = window->a;
    EXPECT_EQ(fs::path(a->services.destBase), dest);
    ASSERT_TRUE(
        eventually([&] { return !a->check.checking() && a->check.driveState() == driveConnected; },
                   testing::kCheckEnds))
        << "the sample filespace at " << kMountPoint << " is found";

    a->form.brands->checks.at(kBrand)->setChecked(true);
    for (std::size_t i = 0; i < worker::Categories.size(); ++i)
        a->form.categories[static_cast<int>(i)]->setChecked(
            std::string(worker::Categories[i].Key) == "renders");
    ASSERT_TRUE(eventually([&] { return a->footer.runBtn->isEnabled(); }));
    QTest::mouseClick(a->footer.runBtn, Qt::LeftButton);
    ASSERT_TRUE(a->run.running()) << "the press starts a run";
    ASSERT_TRUE(eventually([&] { return !a->run.running() && !a->run.control().active(); }, 60s));

    EXPECT_EQ(a->activity.runStatus->text().toStdString(),
              "Copied 2 files to pix-hauled on your Desktop.");
    const fs::path folder = dest / year / kBrand / "luminaires" / "TQ318" / "renders";
    std::vector<std::string> landed;
    for (const auto& entry : fs::recursive_directory_iterator(dest))
        if (entry.is_regular_file()) landed.push_back(fs::relative(entry.path(), dest).string());
    EXPECT_EQ(landed.size(), newest.size()) << "only the newest versions, no .part left";
    for (const auto& [name, source] : newest) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(folder / name));
        EXPECT_TRUE(readAll(folder / name) == readAll(source)) << "byte for byte";
        EXPECT_EQ(fs::last_write_time(folder / name), fs::last_write_time(source));
    }
    // Explorer would be started on the Desktop's folder, its path in Windows form.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened.front()), dest);
    EXPECT_EQ(opened.front().find('/'), std::string::npos) << opened.front();

    // The window closes at once when asked, the run being over.
    a->close.requested();
    EXPECT_TRUE(eventually([&] { return !window->win->isVisible(); }));
}

// A shown window of its own on the Windows platform.
class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { setVariantOverride(std::nullopt); }
    HWND hwnd() { return reinterpret_cast<HWND>(window.winId()); }
    QMainWindow window;
};

TEST_F(RealWindow, TaskbarProgressTalksToTheShellsTaskbarOfTheWindow) {
    // Every state a run shows, in a run's order; the window stays whole throughout.
    std::unique_ptr<TaskbarProgress> progress = newTaskbarProgress(&window);
    progress->showProgress(0, 0, TaskbarMood::Normal);
    progress->showProgress(0, 0, TaskbarMood::Paused);
    progress->showProgress(3, 10, TaskbarMood::Normal);
    progress->showProgress(7, 10, TaskbarMood::Failed);
    progress->showProgress(7, 10, TaskbarMood::Paused);
    progress->clear();
    progress.reset();
    EXPECT_TRUE(window.isVisible());

    // The shell object the progress goes through, for a real window (COM joined here as the
    // progress joins it). Wine has no taskbar object to give; Windows always has one.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ITaskbarList3* list = nullptr;
    const HRESULT made = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_ITaskbarList3, reinterpret_cast<void**>(&list));
    if (made == REGDB_E_CLASSNOTREG) {
        CoUninitialize();
        GTEST_SKIP() << "this system has no taskbar object (Wine registers none)";
    }
    ASSERT_TRUE(SUCCEEDED(made)) << "CoCreateInstance: 0x" << std::hex << made;
    EXPECT_TRUE(SUCCEEDED(list->HrInit()));
    EXPECT_TRUE(SUCCEEDED(list->SetProgressValue(hwnd(), 1, 2)));
    EXPECT_TRUE(SUCCEEDED(list->SetProgressState(hwnd(), TBPF_NOPROGRESS)));
    list->Release();
    CoUninitialize();
}

TEST_F(RealWindow, DarkWindowGetsTheDarkTitleBar) {
    constexpr DWORD kUseImmersiveDarkMode = 20;
    setVariantOverride(Variant::Dark);
    followTitleBar(&window);
    BOOL dark = FALSE;
    if (FAILED(DwmGetWindowAttribute(hwnd(), kUseImmersiveDarkMode, &dark, sizeof(dark))))
        GTEST_SKIP() << "this system's window manager does not report the title bar's mode "
                        "(Wine keeps no DWM attributes)";
    EXPECT_TRUE(dark);
    setVariantOverride(Variant::Light);
    ASSERT_TRUE(
        SUCCEEDED(DwmGetWindowAttribute(hwnd(), kUseImmersiveDarkMode, &dark, sizeof(dark))));
    EXPECT_FALSE(dark) << "follows the variant when it changes";
}

TEST(DesktopFolder, IsTheDesktopKnownFolder) {
    PWSTR raw = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &raw)));
    const fs::path known(raw);
    CoTaskMemFree(raw);
    EXPECT_EQ(fs::path(worker::systemDesktop()), known);
    EXPECT_EQ(fs::path(worker::DefaultDestBase().path), known / "pix-hauled");
}

}  // namespace
}  // namespace pixhaul::ui
