// Copy runs from the window: the start/stop button on the real app record, against fixture
// trees (and the stalling FUSE filesystem to hold a copy mid-file), with what the panel
// shows and what lands on disk; and the run control's pieces on their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "support/wine.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef PIXHAUL_HAVE_STALLFS
#include "support/stallfs.h"
#endif
#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/activity/progress_text.h"
#include "ui/activity/run_log.h"
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/close/close_confirm.h"
#include "ui/hover/hover_layer.h"
#include "ui/run/open_folder.h"
#include "ui/run/run_control.h"
#include "ui/run/run_words.h"
#include "ui/run/taskbar_progress.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"
#include "worker/base/bytes.h"
#include "worker/base/catalog.h"
#include "worker/base/destination.h"
#include "worker/base/error.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pixhaul::testing::eventually;
using pixhaul::testing::TempTree;

// ---- the pieces ----

// A run's end with its counts: copied, already there, failed and removed of total.
worker::RunResult ended(worker::RunEnd end, std::int64_t copied, std::int64_t there,
                        std::int64_t failed, std::int64_t total, std::int64_t removed = 0) {
    // Starts from a default result, so what has no argument here (skuFolders, the destination
    // fault, the byte counts, foldersNotRead, the error) stays at its default, and a case that
    // needs one sets it afterwards. The total comes before the removed count: ended(Stopped, 5, 0,
    // 3, 11, 3) means 5 copied, none there, 3 failed, 11 in the plan and 3 unfinished files
    // removed.
    worker::RunResult r;
    r.end = end;
    r.counts.Copied = copied;
    r.counts.AlreadyThere = there;
    r.counts.Failed = failed;
    r.counts.TotalFiles = total;
    r.counts.Removed = removed;
    return r;
}

// Where the copies go, set field by field: GCC 12 takes a braced place for uninitialised.
RunPlace placeOf(bool onDesktop, const std::string& family = {}) {
    RunPlace where;
    where.place.folder = "pix-hauled";
    where.place.onDesktop = onDesktop;
    where.skuFamily = family;
    return where;
}

// Every way a run ends, in its own words: files copied, already there and failed are told
// apart, and a failed file is never counted as copied.
TEST(EndStatus, EveryOutcomeInItsWords) {
    using worker::RunEnd;
    // The table below keeps pointers to these three places, so they must stay named locals that
    // live as long as it does.
    const RunPlace desktop = placeOf(true);
    const RunPlace home = placeOf(false);
    const RunPlace family = placeOf(true, "zz999");
    // The two empty results differ in skuFolders. With 2 the sentence says that no files matched
    // in 2 SKU folders; with none, and a family given, it names the family that no folder starts
    // with.
    worker::RunResult nothing = ended(RunEnd::NothingToCopy, 0, 0, 0, 0);
    nothing.skuFolders = 2;
    worker::RunResult noSku = ended(RunEnd::NothingToCopy, 0, 0, 0, 0);
    worker::RunResult cannotCreate = ended(RunEnd::DestinationUnusable, 0, 0, 0, 4);
    cannotCreate.destinationFault = worker::DestinationFault::CannotCreate;
    cannotCreate.destinationCause = "Permission denied";
    // Copied from cannotCreate, so the end (DestinationUnusable) and the total of 4 carry over and
    // just the fault and its cause change. The variants below are built the same way, which makes
    // the order of these lines matter: a copy takes what its source holds at that point.
    worker::RunResult readOnly = cannotCreate;
    readOnly.destinationFault = worker::DestinationFault::CannotWrite;
    readOnly.destinationCause = "Read-only file system";
    // Windows words each cause as a sentence of its own, with its period.
    worker::RunResult deniedOnWindows = readOnly;
    // The cause goes inside brackets in the middle of a sentence, so its own period has to be
    // dropped: "Access is denied." must come out as "(Access is denied).", with one period after
    // the bracket.
    deniedOnWindows.destinationCause = "Access is denied.";
    worker::RunResult notMadeOnWindows = cannotCreate;
    notMadeOnWindows.destinationCause = "The system cannot find the path specified.";
    // Still carries the cause "Permission denied" from cannotCreate, yet the expected sentence
    // does not mention it: for FileInItsPlace the fault alone decides the wording.
    worker::RunResult fileThere = cannotCreate;
    fileThere.destinationFault = worker::DestinationFault::FileInItsPlace;
    worker::RunResult full = ended(RunEnd::NotEnoughRoom, 0, 0, 0, 4);
    // Sizes are worded in decimal units with no needless fraction: 18'200'000'000 bytes read as
    // "18.2 GB", and 3'000'000'000 as "3 GB", not "3.0 GB".
    full.bytesToCopy = 18'200'000'000;
    full.bytesFree = 3'000'000'000;
    worker::RunResult oneUnread = ended(RunEnd::Complete, 36, 0, 0, 36);
    oneUnread.foldersNotRead = {"TQ400"};
    worker::RunResult manyUnread = ended(RunEnd::Complete, 36, 0, 0, 36);
    // Seven folders, two over the number that is named: the sentence gives the full count of 7,
    // lists TQ400 to TQ404 and ends the list with "2 more". With one unread folder, as in
    // oneUnread, there is no bracketed list and the wording turns singular.
    manyUnread.foldersNotRead = {"TQ400", "TQ401", "TQ402", "TQ403", "TQ404", "TQ405", "TQ406"};
    // Based on `nothing`, so both sentences must appear, first the one about no match and then the
    // one about the unread folders. An entry may be a path such as "tavor_select/luminaires",
    // which is shown as it stands.
    worker::RunResult onlyUnread = nothing;
    onlyUnread.foldersNotRead = {"TQ400", "tavor_select/luminaires"};
    worker::RunResult planning = ended(RunEnd::PlanningFailed, 0, 0, 0, 0);
    planning.error = worker::Error::message("ScanRoot is required");
    // `want` holds the text and the colour name together, so a right sentence in the wrong colour
    // fails as well.
    struct statusCase {
        const char* name;
        worker::RunResult result;
        const RunPlace* where;
        StatusMessage want;
    };
    // The colour does not follow from failures alone. A complete run with 8 copied and 1 failed
    // stays "foreground", while 0 copied and 3 failed is "error"; a stop by the user stays
    // "foreground" even with 0 copied and 2 failed. The verb follows the copied count, not the
    // total: "1 of 2 files was copied" but "5 of 11 files were copied".
    const statusCase cases[] = {
        {"complete",
         ended(RunEnd::Complete, 7, 0, 0, 7),
         &desktop,
         {"Copied 7 files to pix-hauled on your Desktop.", "foreground"}},
        {"complete, one file",
         ended(RunEnd::Complete, 1, 0, 0, 1),
         &desktop,
         {"Copied 1 file to pix-hauled on your Desktop.", "foreground"}},
        {"complete, some there already",
         ended(RunEnd::Complete, 7, 2, 0, 9),
         &desktop,
         {"Copied 7 files to pix-hauled on your Desktop; 2 already there.", "foreground"}},
        {"complete with failures",
         ended(RunEnd::Complete, 8, 1, 1, 10),
         &desktop,
         {"Copied 8 of 10 files, 1 already there. 1 could not be copied; see the list below.",
          "foreground"}},
        {"complete, thousands",
         ended(RunEnd::Complete, 3'010, 1'240, 0, 4'250),
         &desktop,
         {"Copied 3,010 files to pix-hauled on your Desktop; 1,240 already there.", "foreground"}},
        {"complete with failures, thousands",
         ended(RunEnd::Complete, 1'240, 1'000, 2'000, 4'240),
         &desktop,
         {"Copied 1,240 of 4,240 files, 1,000 already there. 2,000 could not be copied; see the "
          "list below.",
          "foreground"}},
        {"every file failed",
         ended(RunEnd::Complete, 0, 0, 3, 3),
         &desktop,
         {"Copied 0 of 3 files. 3 could not be copied; see the list below.", "error"}},
        {"nothing new",
         ended(RunEnd::Complete, 0, 12, 0, 12),
         &desktop,
         {"Nothing new to copy. All 12 files are already in pix-hauled on your Desktop.",
          "foreground"}},
        {"nothing new, thousands",
         ended(RunEnd::Complete, 0, 3'010, 0, 3'010),
         &desktop,
         {"Nothing new to copy. All 3,010 files are already in pix-hauled on your Desktop.",
          "foreground"}},
        {"nothing new, home folder",
         ended(RunEnd::Complete, 0, 1, 0, 1),
         &home,
         {"Nothing new to copy. The 1 file is already in pix-hauled in your home folder.",
          "foreground"}},
        {"nothing to copy",
         nothing,
         &desktop,
         {"Nothing to copy. No files matched in 2 SKU folders.", "foreground"}},
        {"a folder LucidLink did not answer for",
         oneUnread,
         &desktop,
         {"Copied 36 files to pix-hauled on your Desktop. LucidLink did not answer for the "
          "folder TQ400; run again to copy its files.",
          "foreground"}},
        {"folders LucidLink did not answer for, the first five named",
         manyUnread,
         &desktop,
         {"Copied 36 files to pix-hauled on your Desktop. LucidLink did not answer for 7 "
          "folders (TQ400, TQ401, TQ402, TQ403, TQ404 and 2 more); run again to copy their "
          "files.",
          "foreground"}},
        {"nothing to copy beside folders LucidLink did not answer for",
         onlyUnread,
         &desktop,
         {"Nothing to copy. No files matched in 2 SKU folders. LucidLink did not answer for 2 "
          "folders (TQ400, tavor_select/luminaires); run again to copy their files.",
          "foreground"}},
        {"a SKU family that matches no folder",
         noSku,
         &family,
         {"No SKU folders start with \"zz999\".", "foreground"}},
        {"stopped while planning",
         ended(RunEnd::Stopped, 0, 0, 0, 0),
         &desktop,
         {"Stopped before copying started.", "foreground"}},
        {"stopped between files",
         ended(RunEnd::Stopped, 3, 0, 0, 10),
         &desktop,
         {"Stopped after 3 of 10 files were copied.", "foreground"}},
        {"stopped in a file",
         ended(RunEnd::Stopped, 1, 0, 0, 2, 1),
         &desktop,
         {"Stopped after 1 of 2 files was copied. The unfinished file was removed.", "foreground"}},
        {"stopped in the first file",
         ended(RunEnd::Stopped, 0, 0, 0, 1, 1),
         &desktop,
         {"Stopped before any file was copied. The unfinished file was removed.", "foreground"}},
        {"stopped before anything but failures",
         ended(RunEnd::Stopped, 0, 0, 2, 6),
         &desktop,
         {"Stopped before any file was copied; 2 failed.", "foreground"}},
        {"stopped with failures",
         ended(RunEnd::Stopped, 5, 0, 3, 11, 3),
         &desktop,
         {"Stopped after 5 of 11 files were copied; 3 failed. The 3 unfinished files were "
          "removed.",
          "foreground"}},
        {"stopped with files there and failed",
         ended(RunEnd::Stopped, 5, 2, 3, 11),
         &desktop,
         {"Stopped after 5 of 11 files were copied; 2 already there, 3 failed.", "foreground"}},
        {"stopped with thousands",
         ended(RunEnd::Stopped, 1'240, 2'000, 1'000, 5'000, 1'001),
         &desktop,
         {"Stopped after 1,240 of 5,000 files were copied; 2,000 already there, 1,000 failed. "
          "The 1,001 unfinished files were removed.",
          "foreground"}},
        {"stopped responding while planning",
         ended(RunEnd::StoppedResponding, 0, 0, 0, 0),
         &desktop,
         {"LucidLink stopped responding while looking for files. Run again when it is back.",
          "error"}},
        {"stopped responding while copying",
         ended(RunEnd::StoppedResponding, 4, 0, 3, 10, 2),
         &desktop,
         {"LucidLink stopped responding after 4 of 10 files were copied; 3 failed. The 2 "
          "unfinished files were removed. Run again when it is back.",
          "error"}},
        {"not connected",
         ended(RunEnd::NotConnected, 0, 0, 0, 0),
         &desktop,
         {"Failed: LucidLink is not connected. Reconnect, then press Refresh.", "error"}},
        {"a file in the folder's place",
         fileThere,
         &desktop,
         {"Cannot copy into pix-hauled on your Desktop: a file of that name is in its place.",
          "error"}},
        {"a folder that cannot be made",
         cannotCreate,
         &home,
         {"Cannot copy into pix-hauled in your home folder: it cannot be created (Permission "
          "denied).",
          "error"}},
        {"a read-only folder",
         readOnly,
         &desktop,
         {"Cannot copy into pix-hauled on your Desktop: it cannot be written (Read-only file "
          "system).",
          "error"}},
        {"a cause in Windows' words, denied",
         deniedOnWindows,
         &desktop,
         {"Cannot copy into pix-hauled on your Desktop: it cannot be written (Access is "
          "denied).",
          "error"}},
        {"a cause in Windows' words, not made",
         notMadeOnWindows,
         &home,
         {"Cannot copy into pix-hauled in your home folder: it cannot be created (The system "
          "cannot find the path specified).",
          "error"}},
        {"another pix-haul copies there",
         ended(RunEnd::DestinationBusy, 0, 0, 0, 4),
         &desktop,
         {"Another pix-haul is copying into pix-hauled. Wait until it has finished, or stop it "
          "there.",
          "error"}},
        {"not enough room",
         full,
         &desktop,
         {"Not enough space on the Desktop's drive: 18.2 GB to copy, 3 GB free.", "error"}},
        {"planning failed", planning, &desktop, {"Failed: ScanRoot is required", "error"}},
    };
    for (const statusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An EXPECT, so one wrong sentence does not keep the later cases from being compared; the
        // trace above puts the case's name into the failure.
        EXPECT_EQ(endStatus(c.result, *c.where), c.want);
    }
}

// The phrase is worked out from the path's text: the test makes none of these folders. The paths
// are joined with fs::path so that the separators are right on each platform.
TEST(DestPhrase, NamesTheFolderAndWhereItLies) {
    const fs::path home = fs::path("home") / "ada";
    // Goes through both steps that lead from a path to the words: destinationPlaceOf splits the
    // path into a folder name and whether it lies on the Desktop, and destPhraseOf words that.
    const auto phrase = [](const fs::path& dest) {
        return destPhraseOf(worker::destinationPlaceOf(dest.string()));
    };
    EXPECT_EQ(phrase(home / "Desktop" / "pix-hauled"), "pix-hauled on your Desktop");
    EXPECT_EQ(phrase(home / "pix-hauled"), "pix-hauled in your home folder");
    EXPECT_EQ(phrase(home / "desktop" / "pix-hauled"), "pix-hauled in your home folder")
        << "only a parent named exactly Desktop";
}

TEST(ProgressTexts, CountLineAndFailedText) {
    // The values are files done, files in total, files failed, bytes done and bytes in total: {3,
    // 10, 0, 500000, 2500000} reads "3 of 10 files" and "0.5 of 2.5 MB".
    const ProgressTexts clean = progressTextsOf({3, 10, 0, 500000, 2500000});
    EXPECT_EQ(clean.count, "3 of 10 files \u00b7 0.5 of 2.5 MB");
    EXPECT_EQ(clean.failed, "");
    const ProgressTexts failing = progressTextsOf({3, 10, 2, 500000, 2500000});
    // With failures the count ends in a separator, because the failed part is a text of its own
    // that the window shows after it in another colour. Without failures the separator must be
    // missing, or the line would end in a loose dot.
    EXPECT_EQ(failing.count, "3 of 10 files \u00b7 0.5 of 2.5 MB \u00b7 ");
    EXPECT_EQ(failing.failed, "2 failed");
    const ProgressTexts large = progressTextsOf({1'240, 3'010, 1'000, 500000, 2500000});
    EXPECT_EQ(large.count, "1,240 of 3,010 files \u00b7 0.5 of 2.5 MB \u00b7 ");
    EXPECT_EQ(large.failed, "1,000 failed");
}

TEST(OpenFolder, IgnoresBlankPathsAndPassesOthersUntrimmed) {
    std::vector<std::string> opened;
    // Takes the place of the system's opener and keeps the paths as they arrive, so the test sees
    // both that blank paths never reach it and that the others are not altered.
    const FolderOpener recorder = [&](const std::string& p) { opened.push_back(p); };
    openFolder(recorder, "");
    openFolder(recorder, " \t ");
    // Spaces at either end can be part of a folder's name, so trimming this path could open a
    // different folder. Trimming may decide whether a path is blank, but not what is passed on.
    openFolder(recorder, " /tmp/pix-hauled ");
    EXPECT_EQ(opened, std::vector<std::string>{" /tmp/pix-hauled "});
}

TEST(RunControl, StopAndWaitWithoutARunReturnsAtOnce) {
    runControl run;
    // The ten seconds are a limit, not a delay. A wait that runs out gives false, as the next test
    // shows, so true here means that there was nothing to wait for.
    EXPECT_TRUE(run.stopAndWait(10s));
    int cancels = 0;
    const std::shared_ptr<RunTicket> t = run.begin([&] { ++cancels; });
    // Once its ticket has ended, the run's cancel function must not be called any more, so the
    // stopAndWait that follows leaves the counter at 0.
    run.end(t);
    EXPECT_TRUE(run.stopAndWait(10s));
    EXPECT_EQ(cancels, 0) << "no run under way: nothing to cancel";
}

TEST(RunControl, StopAndWaitCancelsAndWaitsForTheEnd) {
    runControl run;
    // Atomic because the cancel function sets it on this thread while the thread started below
    // reads it in a loop.
    std::atomic<bool> cancelled{false};
    const std::shared_ptr<RunTicket> t = run.begin([&] { cancelled = true; });
    // Twenty milliseconds pass without run.end, so the answer is false, but the cancel request has
    // been made by then and is not taken back when the wait gives up.
    EXPECT_FALSE(run.stopAndWait(20ms)) << "the run has not ended";
    EXPECT_TRUE(cancelled);
    std::thread ender([&] {
        while (!cancelled) std::this_thread::yield();
        // The flag is already set by the first stopAndWait, so this may happen before the second
        // wait begins or during it. The second call has to return true in both orders.
        run.end(t);
    });
    EXPECT_TRUE(run.stopAndWait(10s));
    // The thread uses run, t and cancelled by reference, so it must be joined before they go out
    // of scope. The checks above are EXPECTs for the same reason: an ASSERT would return past the
    // join, and destroying a joinable std::thread terminates the program.
    ender.join();
}

// The button works again once the old run's end is shown, before the old run has finished:
// the old run's end must leave the new run in charge.
TEST(RunControl, AnOldRunsEndLeavesTheNewRunAlone) {
    runControl run;
    int oldCancels = 0, newCancels = 0;
    const std::shared_ptr<RunTicket> oldRun = run.begin([&] { ++oldCancels; });
    // Gives the first run a report with 3 files done, so that the 0 read after the second begin
    // proves a new run starts with an empty report and does not inherit the old one.
    run.setReport({3, 10, 0, 0, 0, 3, 0});
    const std::shared_ptr<RunTicket> newRun = run.begin([&] { ++newCancels; });
    EXPECT_EQ(run.lastReport().DoneFiles, 0);
    // Ending goes by ticket: this marks oldRun as ended and nothing else. If end acted on
    // whichever run is current, active() would turn false here and the new run could no longer be
    // stopped.
    run.end(oldRun);
    EXPECT_TRUE(oldRun->ended());
    EXPECT_FALSE(newRun->ended());
    EXPECT_TRUE(run.active());
    // A stop reaches the newest run's cancel function, once, and leaves the replaced run's
    // function alone. The counters are read before the stopAndWait below, since that call asks for
    // a cancel too.
    run.stop();
    EXPECT_EQ(newCancels, 1);
    EXPECT_EQ(oldCancels, 0);
    EXPECT_FALSE(run.stopAndWait(10ms));
    run.end(newRun);
    EXPECT_FALSE(run.active());
    EXPECT_TRUE(run.stopAndWait(10s));
}

// ---- runs from the window ----

constexpr const char* kBrand = "tavor_studio";

// Drives the whole window over a temporary tree in which vault holds the source files and
// home/Desktop/pix-hauled receives the copies. A test lays out its files, calls open(), which on
// success leaves the start button ready to press, and then presses or calls runToEnd(). `a` is the
// window's app record and stays null until open() has made a window.
class RunWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The year is part of the source paths and of the destination paths, and open() also looks
        // it up in the form's list, so it has to be one that the form offers.
        year = testing::testYears().front();
        vault = tree.path("vault");
        dest = tree.path("home/Desktop/pix-hauled");
        // Just the Desktop is made. pix-hauled itself is left for the run to create, or for a test
        // to block with a file or fill beforehand.
        tree.dir("home/Desktop");
    }

    void TearDown() override {
        // gtest calls TearDown after a skip or a fatal failure too, and a test that skips for want
        // of FUSE never opened a window, so `a` may be null.
        if (a) {
            // A run still going must end before the window goes.
            a->run.control().stopAndWait(10s);
            // stopAndWait covers the run itself; the window takes note of the end separately, so
            // its own running state is waited for as well before the window is destroyed.
            eventually([this] { return !a->run.running(); }, 10s);
        }
        // Members are destroyed in reverse order of declaration, so `opened` and `a` would go
        // before the window. Resetting it here takes the window down while the app record and the
        // list that its folder opener writes to still exist.
        window.reset();
    }

    std::string rel(const std::string& sku, const std::string& name,
                    const std::string& category = "renders") const {
        // For example rel("TQ318", "back.tif") gives the year followed by
        // "/products/tavor_studio/luminaires/TQ318/product_images/images/renders/back.tif". The
        // path is relative to the filespace root, so the same string names the file in the tree
        // and in a mounted StallFs.
        return year + "/products/" + kBrand + "/luminaires/" + sku + "/product_images/images/" +
               category + "/" + name;
    }
    void render(const std::string& sku, const std::string& name, std::int64_t size) const {
        tree.file("vault/" + rel(sku, name), size);
    }
    // The three files the usual job copies (32 bytes), one older version left behind.
    void threeFiles() const {
        // front_v01.tif is the older version, and its 10 bytes are in no total: 20 + 5 + 7 gives
        // the 32 bytes that the log and the count line show.
        render("TQ318", "front_v01.tif", 10);
        render("TQ318", "front_v02.tif", 20);
        render("TQ318", "back.tif", 5);
        render("TQ400", "side.png", 7);
    }
    std::string destOf(const std::string& sku, const std::string& name) const {
        // The destination has fewer levels than the source: "products" and "product_images/images"
        // are dropped, and the category comes straight after the SKU. For TQ400 and side.png the
        // path below pix-hauled is the year, then tavor_studio/luminaires/TQ400/renders/side.png.
        return (fs::path(dest) / year / kBrand / "luminaires" / sku / "renders" / name).string();
    }

    // The window over `root`, checked and connected, with the brand and Renders chosen;
    // `taskbar`, when given, replaces the window's taskbar progress, and `spawn` the way the
    // window starts its background tasks.
    void open(const std::string& root, std::unique_ptr<TaskbarProgress> taskbar = nullptr,
              std::function<void(std::function<void()>)> spawn = {}) {
        // All services are set before the window is made from them. A test that wants another
        // filespaceRecheck must therefore change the member before it calls open().
        Services services = testing::servicesWith(testing::probesAt(root));
        services.destBase = dest;
        services.filespaceRecheck = filespaceRecheck;
        // Records the path where the real service would open a file manager, so a test can count
        // how often a folder was opened and which one.
        services.openFolder = [this](const std::string& p) { opened.push_back(p); };
        if (spawn) services.spawn = std::move(spawn);
        if (taskbar) {
            // services.taskbar is given a copyable function and a unique_ptr cannot be copied, so
            // the lambda holds it through a shared_ptr. The first call moves the object out; a
            // further call would hand over a null pointer.
            auto given = std::make_shared<std::unique_ptr<TaskbarProgress>>(std::move(taskbar));
            services.taskbar = [given](QWidget*) { return std::move(*given); };
        }
        // Opening a second time in one test is allowed: the new window is built first, the
        // assignment then destroys the old one, and `a` keeps the old app record until it is set
        // again below.
        window = std::make_unique<testing::TestWindow>(std::move(services), [&](app& r) {
            // findText gives -1 for a year that is not in the list, which would leave the box with
            // no choice, and then the button waited for at the end would have no year to work
            // with.
            r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(year)));
        });
        window->show();
        a = window->a;
        ASSERT_TRUE(a);
        // The window checks the filespace in the background when it opens. Brand and categories
        // are chosen after that check has ended and found the drive connected, so the choices are
        // made on a settled form.
        ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
        ASSERT_EQ(a->check.driveState(), driveConnected);
        a->form.brands->checks.at(kBrand)->setChecked(true);
        chooseCategories({"renders"});
        // Leaves open() once the button is enabled, so a press right after it is a press that
        // counts. An ASSERT that fails in here returns from open() alone, not from the test that
        // called it.
        ASSERT_TRUE(eventually([this] { return a->footer.runBtn->isEnabled(); }));
    }

    void chooseCategories(const std::set<std::string>& keys) {
        // Sets every box, so categories left out of `keys` are switched off and an earlier choice
        // does not linger. It relies on the form's boxes standing in the same order as
        // worker::Categories; a key that is not in the catalog selects nothing.
        for (std::size_t i = 0; i < worker::Categories.size(); ++i)
            a->form.categories[static_cast<int>(i)]->setChecked(
                keys.count(worker::Categories[i].Key) == 1);
    }

    // A real mouse click, not a call to start(): Qt gives no click to a disabled button, so tests
    // can also use this to show that a press does nothing.
    void press() { QTest::mouseClick(a->footer.runBtn, Qt::LeftButton); }

    // Presses start and waits for the run to end in the window.
    void runToEnd() {
        press();
        ASSERT_TRUE(a->run.running()) << "the press must start a run";
        // Two conditions, because the window may show a run's end before the run control sees it
        // finished. Waiting for both means that no old run is still at work when the test reads
        // the disk or presses again.
        ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    }

    std::vector<std::string> logMessages() {
        // The run adds lines while the test reads, so the list is read under its mutex. The
        // messages are copied out, and the caller compares them with no lock held.
        worker::MutexLock lock(a->log.logMu);
        std::vector<std::string> out;
        for (const logLine& l : a->log.logLines) out.push_back(l.msg);
        return out;
    }

    std::set<std::string> destFiles() const {
        std::set<std::string> files;
        // The folder does not exist before the first copy run, and the iterator would throw on a
        // missing path. No folder counts the same as an empty one here.
        if (!fs::exists(dest)) return files;
        for (const auto& e : fs::recursive_directory_iterator(dest))
            if (!e.is_directory()) files.insert(fs::relative(e.path(), dest).generic_string());
        return files;
    }

    void expectStatus(const std::string& text, const std::string& color) {
        EXPECT_TRUE(a->activity.runStatus->isVisible());
        EXPECT_FALSE(a->activity.bar->isVisible()) << "bar and status share one place";
        EXPECT_EQ(a->activity.runStatus->text().toStdString(), text);
        EXPECT_EQ(a->activity.runStatus->color().toStdString(), color);
    }

    void expectIdleButton() {
        EXPECT_EQ(a->footer.runBtn->text(), QStringLiteral("Start copying"));
        // The "importance" property carries the button's look: "high" for starting and "danger"
        // while it stops a run. Text and look are checked together so that one cannot change
        // without the other.
        EXPECT_EQ(a->footer.runBtn->property("importance").toString(), QStringLiteral("high"));
        EXPECT_TRUE(a->form.year->isEnabled()) << "the form is enabled again";
    }

    // Declared first and so destroyed last: the files on disk outlive the window and the app
    // record that work on them.
    TempTree tree;
    std::string year, vault, dest;
    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
    std::vector<std::string> opened;
    // The engine's own interval unless a test shortens it. The test that waits for a lost
    // filespace sets 50 ms so that the return is noticed quickly.
    std::chrono::milliseconds filespaceRecheck = worker::kFilespaceRecheck;
};

TEST_F(RunWindow, FirstRunThenTheSameJobAgain) {
    threeFiles();
    open(vault);

    press();
    // What start shows at once, before the engine reports anything.
    EXPECT_TRUE(a->run.running());
    EXPECT_EQ(a->footer.runBtn->text(), QStringLiteral("Stop copying"));
    EXPECT_EQ(a->footer.runBtn->property("importance").toString(), QStringLiteral("danger"));
    EXPECT_TRUE(a->footer.runBtn->isEnabled());
    EXPECT_FALSE(a->form.year->isEnabled());
    EXPECT_EQ(a->activity.count->text(), QStringLiteral("Looking for files…"));
    EXPECT_TRUE(a->activity.bar->isVisible());
    EXPECT_EQ(a->activity.bar->value(), 0.0);
    EXPECT_FALSE(a->activity.runStatus->isVisible());
    EXPECT_FALSE(a->activity.idleText->isVisible());
    EXPECT_TRUE(a->activity.logBox->isVisible());
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));

    const std::string scope = year + " \u203a " + kBrand + " \u203a luminaires";
    // The order is fixed: what was found, the files for each category, the size of the job, one
    // name for each copied file in the order of the plan, and the closing counts. front_v01.tif
    // has no line, since an older version never enters the plan.
    EXPECT_EQ(logMessages(), (std::vector<std::string>{
                                 "Found 2 SKU folders under " + scope,
                                 "Renders: 3 files in 2 SKU folders",
                                 "Copying 3 files (32 bytes)",
                                 "back.tif",
                                 "front_v02.tif",
                                 "side.png",
                                 "Copied 3 of 3 files (0 already there, 0 failed)",
                             }));
    LogModel* model = logModelOf(a->activity.logList);
    ASSERT_EQ(model->rowCount(), 7) << "every line reaches the list";
    // Rows 0 to 6 hold the three opening lines, three file names and the closing line. Just the
    // last row may carry the newest mark, so the row before it is checked to have lost it.
    EXPECT_TRUE(model->index(6).data(LogModel::NewestRole).toBool());
    EXPECT_FALSE(model->index(5).data(LogModel::NewestRole).toBool());
    QScrollBar* scroll = a->activity.logList->verticalScrollBar();
    EXPECT_GT(scroll->maximum(), 0) << "seven rows overflow the 96-high card";
    // Under Wine the offscreen fonts leave the list one pixel short of its end here.
    if (!pixhaul::testing::underWine()) {
        EXPECT_EQ(scroll->value(), scroll->maximum()) << "the newest line is in view";
    }

    expectStatus("Copied 3 files to pix-hauled on your Desktop.", "foreground");
    EXPECT_EQ(a->activity.count->text().toStdString(),
              "3 of 3 files \u00b7 " + worker::FormatBytesOf(32, 32));
    EXPECT_FALSE(a->activity.failedText->isVisible());
    // The bar is hidden by now, as expectStatus has checked, but its value must still have reached
    // the end: 3 of 3 files and 32 of 32 bytes.
    EXPECT_EQ(a->activity.bar->value(), 1.0);
    expectIdleButton();
    EXPECT_EQ(destFiles(), (std::set<std::string>{
                               year + "/tavor_studio/luminaires/TQ318/renders/back.tif",
                               year + "/tavor_studio/luminaires/TQ318/renders/front_v02.tif",
                               year + "/tavor_studio/luminaires/TQ400/renders/side.png",
                           }));
    EXPECT_EQ(testing::readAll(destOf("TQ318", "front_v02.tif")),
              testing::readAll(tree.path("vault/" + rel("TQ318", "front_v02.tif"))));
    EXPECT_EQ(opened, std::vector<std::string>{dest}) << "the folder opens once";
    EXPECT_EQ(a->run.control().lastReport().Copied, 3);

    // The same job again: nothing new, the folder stays shut, the log starts afresh.
    runToEnd();
    expectStatus("Nothing new to copy. All 3 files are already in pix-hauled on your Desktop.",
                 "foreground");
    // The job line counts the whole plan, with the files that are already there, so it says 3
    // files and 32 bytes again; the closing line tells that none was copied. No file names come
    // between them, which leaves 4 lines, and not 7 + 4, as the log is emptied at the start.
    EXPECT_EQ(logMessages(), (std::vector<std::string>{
                                 "Found 2 SKU folders under " + scope,
                                 "Renders: 3 files in 2 SKU folders",
                                 "Copying 3 files (32 bytes)",
                                 "Copied 0 of 3 files (3 already there, 0 failed)",
                             }));
    EXPECT_EQ(logModelOf(a->activity.logList)->rowCount(), 4);
    // Still the one entry from the first run: a run that copies nothing does not open the folder
    // by itself.
    EXPECT_EQ(opened.size(), 1u);
    expectIdleButton();
}

TEST_F(RunWindow, AJobThatMatchesNothing) {
    threeFiles();
    open(vault);
    // The tree holds renders alone, so this choice matches no file, while the two SKU folders are
    // still found and counted in the sentence.
    chooseCategories({"photography"});
    runToEnd();
    expectStatus("Nothing to copy. No files matched in 2 SKU folders.", "foreground");
    EXPECT_EQ(a->activity.count->text(), QString())
        << "no progress came: the count line is emptied";
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(destFiles().empty());
    expectIdleButton();
}

// One file cannot be written (a folder stands where it would land): it is counted as
// failed, listed in the log, and the others are copied.
TEST_F(RunWindow, AJobWithOneFileThatFails) {
    threeFiles();
    // Making "keep" turns front_v02.tif into a folder, so the copy of that name has nowhere to
    // land. The other two files lie beside it and are not affected, which gives 2 of 3 copied.
    tree.file("home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/TQ318/renders/" +
                  "front_v02.tif/keep",
              1);
    open(vault);
    runToEnd();
    expectStatus("Copied 2 of 3 files. 1 could not be copied; see the list below.", "foreground");
    EXPECT_TRUE(a->activity.failedText->isVisible());
    EXPECT_EQ(a->activity.failedText->text(), QStringLiteral("1 failed"));
    EXPECT_EQ(a->activity.failedText->color(), QStringLiteral("pixhaul-danger"));
    EXPECT_TRUE(a->activity.count->text().endsWith(QStringLiteral(" \u00b7 ")));
    const std::vector<std::string> lines = logMessages();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               // rfind with start 0 matches at the beginning or not at all. Just
                               // the beginning is compared because the reason after the colon
                               // comes from the system and differs between platforms.
                               return l.rfind("Could not copy front_v02.tif: ", 0) == 0;
                           }),
              lines.end());
    EXPECT_EQ(opened, std::vector<std::string>{dest}) << "files were copied: the folder opens";
}

// "Open folder" stands beside every end whose destination exists, also when nothing new
// was copied, and opens the destination.
TEST_F(RunWindow, OpenFolderAfterNothingNewToCopy) {
    threeFiles();
    open(vault);
    runToEnd();
    EXPECT_TRUE(a->activity.openFolderBtn->isVisible());
    runToEnd();
    expectStatus("Nothing new to copy. All 3 files are already in pix-hauled on your Desktop.",
                 "foreground");
    ASSERT_TRUE(a->activity.openFolderBtn->isVisible());
    // The first run has already opened the folder once. Emptying the record means that the entry
    // checked below can come from the click alone.
    opened.clear();
    QTest::mouseClick(a->activity.openFolderBtn, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{dest});
    press();
    EXPECT_FALSE(a->activity.openFolderBtn->isVisible()) << "a new run hides it";
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
}

// A file where pix-hauled should be: one sentence in the error colour, nothing copied, no
// folder to open.
TEST_F(RunWindow, ADestinationThatCannotBeWritten) {
    threeFiles();
    // Takes the very path of the destination, so the run fails before any copy. The file has to
    // survive it: the run may report what stands in its way but must not replace it.
    tree.file("home/Desktop/pix-hauled", 4);
    open(vault);
    runToEnd();
    expectStatus(
        "Cannot copy into pix-hauled on your Desktop: a file of that name is in its place.",
        "error");
    EXPECT_FALSE(a->activity.openFolderBtn->isVisible());
    EXPECT_TRUE(fs::is_regular_file(dest));
    EXPECT_TRUE(opened.empty());
}

// A file cannot be written (a folder stands where it would land): after the run "Try
// failed files again" stands beside the status; with the obstacle gone it copies that file
// alone, and the button goes.
TEST_F(RunWindow, TryingFailedFilesAgainCopiesJustThose) {
    threeFiles();
    const std::string blocker =
        "home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/TQ318/renders/front_v02.tif";
    tree.file(blocker + "/keep", 1);
    open(vault);
    runToEnd();
    expectStatus("Copied 2 of 3 files. 1 could not be copied; see the list below.", "foreground");
    ASSERT_TRUE(a->activity.retryBtn->isVisible());
    // The label depends on what is left: with failures alone it speaks of failed files, while
    // after a stop it says "Copy the 3 remaining files", as the unfinished one is then among them.
    EXPECT_EQ(a->activity.retryBtn->text(), QStringLiteral("Try the 1 failed file again"));
    ASSERT_EQ(a->run.lastLeft().size(), 1u);

    // The copies already made are not touched again: their times tell.
    const auto backTime = fs::last_write_time(destOf("TQ318", "back.tif"));
    fs::remove_all(tree.path(blocker));
    opened.clear();
    QTest::mouseClick(a->activity.retryBtn, Qt::LeftButton);
    ASSERT_TRUE(a->run.running()) << "the press must start a run";
    EXPECT_FALSE(a->activity.retryBtn->isVisible()) << "a new run hides it";
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    expectStatus("Copied 1 file to pix-hauled on your Desktop.", "foreground");
    // The lines about SKU folders and categories are missing because the retry works from the list
    // that the last run left and does not search again. 20 bytes is the size of front_v02.tif
    // alone.
    EXPECT_EQ(logMessages(), (std::vector<std::string>{
                                 "Copying 1 file (20 bytes)",
                                 "front_v02.tif",
                                 "Copied 1 of 1 file (0 already there, 0 failed)",
                             }));
    EXPECT_EQ(testing::readAll(destOf("TQ318", "front_v02.tif")),
              testing::readAll(tree.path("vault/" + rel("TQ318", "front_v02.tif"))));
    EXPECT_EQ(fs::last_write_time(destOf("TQ318", "back.tif")), backTime);
    EXPECT_FALSE(a->activity.retryBtn->isVisible()) << "nothing failed this time";
    EXPECT_TRUE(a->run.lastLeft().empty());
    EXPECT_EQ(opened, std::vector<std::string>{dest});
}

// A click on "Try failed files again" hides it as the run starts, and Qt hands its focus
// on "by Tab": that is no move of the user's keys, so no ring shows and no card opens over
// the form, during the run or after it.
TEST_F(RunWindow, AClickOnTryFailedFilesAgainLeavesNoRingAndOpensNoCard) {
    threeFiles();
    const std::string blocker =
        "home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/TQ318/renders/front_v02.tif";
    tree.file(blocker + "/keep", 1);
    open(vault);
    // Qt gives no widget the keyboard focus in a window that is not active, and the checks on
    // focus below would then pass without testing anything.
    window->win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->win));
    runToEnd();
    ASSERT_TRUE(a->activity.retryBtn->isVisible());
    fs::remove_all(tree.path(blocker));
    QTest::mouseClick(a->activity.retryBtn, Qt::LeftButton);
    ASSERT_TRUE(a->run.running()) << "the press must start a run";
    auto noRingNoCard = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(a->hover->card()->isVisible());
        EXPECT_EQ(a->hover->owner(), nullptr);
        // No focus at all is fine too, as there is then nothing to draw a ring on. A widget that
        // never had the property gives an empty QVariant, which reads as false.
        if (QWidget* focus = QApplication::focusWidget()) {
            EXPECT_FALSE(focus->property(kKeyboardFocus).toBool())
                << focus->metaObject()->className() << " shows a ring";
        }
    };
    noRingNoCard("while the run goes on");
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    // Checked a second time because the form is enabled again when the run ends, which is another
    // moment at which focus can move.
    noRingNoCard("after it");
}

// Return in the SKU family field starts the run, which greys the field out; Qt hands its
// focus on to the field's info icon "by Tab", which must not open its card over the form.
TEST_F(RunWindow, ReturnInTheSkuFamilyFieldStartsWithoutOpeningACard) {
    threeFiles();
    open(vault);
    window->win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->win));
    a->form.sku->setText(QStringLiteral("tq3"));
    ASSERT_TRUE(eventually([this] { return a->footer.runBtn->isEnabled(); }));
    // Focus is given as if by a mouse click, so the field does not count as reached by the
    // keyboard, and a card that opened afterwards could be blamed on the focus that Return sets
    // off.
    a->form.sku->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(a->form.sku, Qt::Key_Return);
    ASSERT_TRUE(a->run.running()) << "Return must start a run";
    EXPECT_FALSE(a->hover->card()->isVisible());
    EXPECT_EQ(a->hover->owner(), nullptr);
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    EXPECT_FALSE(a->hover->card()->isVisible());
}

#ifndef _WIN32
// Every file fails (a pipe stands where the year's folder would be made): pix-hauled exists
// but holds no copy, so there is no folder worth opening; once a run has copied, there is.
TEST_F(RunWindow, OpenFolderOnlyWhenTheDestinationHoldsCopies) {
    threeFiles();
    tree.dir("home/Desktop/pix-hauled");
    // The pipe has the name of the year's folder, the first level that every copy needs below
    // pix-hauled, so one obstacle makes all three fail. It is neither a folder nor a file, and so
    // holds nothing that could count as a copy.
    const std::string pipe = tree.path("home/Desktop/pix-hauled/" + year);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    open(vault);
    runToEnd();
    expectStatus("Copied 0 of 3 files. 3 could not be copied; see the list below.", "error");
    EXPECT_FALSE(a->activity.openFolderBtn->isVisible()) << "nothing there to show";
    EXPECT_TRUE(a->activity.retryBtn->isVisible());

    fs::remove(pipe);
    QTest::mouseClick(a->activity.retryBtn, Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    expectStatus("Copied 3 files to pix-hauled on your Desktop.", "foreground");
    EXPECT_TRUE(a->activity.openFolderBtn->isVisible());
}
#endif

TEST_F(RunWindow, ASkuFamilyThatMatchesNothing) {
    threeFiles();
    open(vault);
    // The fixture's folders are TQ318 and TQ400, so this family fits none of them and the run ends
    // before a destination is needed.
    a->form.sku->setText(QStringLiteral("zz999"));
    runToEnd();
    expectStatus("No SKU folders start with \"zz999\".", "foreground");
    EXPECT_FALSE(a->activity.openFolderBtn->isVisible()) << "no destination was made";
}

// The window's looks, state by state, each reached by the user's acts: a Refresh whose
// check's task is held, a press whose run's monitor task is held (the window sees nothing
// of the run until it goes), the run's end, and stop-and-quit during a second run.
TEST_F(RunWindow, EachStateShowsItsLook) {
    threeFiles();
    std::vector<std::function<void()>> held;
    bool holding = false;
    const std::function<void(std::function<void()>)> real = testing::testServices().spawn;
    // Decides at each call, by the flag as it then stands. open() runs with holding false, so the
    // window's first check goes through as usual, and the test can hold back single tasks later.
    open(vault, nullptr, [&](std::function<void()> task) {
        if (holding) {
            held.push_back(std::move(task));
        } else {
            real(std::move(task));
        }
    });
    auto let = [&] {
        // The flag goes down before the tasks are released, so that whatever they start in turn
        // runs at once and is not put into the list being walked.
        holding = false;
        for (std::function<void()>& task : held) real(std::move(task));
        held.clear();
    };
    const QString stopWarning = QStringLiteral("Stopping removes the file being copied");
    struct Look {
        bool form;
        const char* button;
        bool enabled;
        bool jobSentence;  // the job's sentence with the destination line, or the stop warning
    };
    auto expectLook = [&](const char* name, const Look& want) {
        SCOPED_TRACE(name);
        EXPECT_EQ(a->form.year->isEnabled(), want.form);
        EXPECT_EQ(a->form.sku->isEnabled(), want.form);
        EXPECT_EQ(a->header.refreshBtn->isEnabled(), want.form);
        EXPECT_EQ(a->footer.runBtn->text(), QString::fromUtf8(want.button));
        EXPECT_EQ(a->footer.runBtn->isEnabled(), want.enabled);
        EXPECT_EQ(a->footer.summary->plainText().startsWith(QStringLiteral("Copies ")),
                  want.jobSentence);
        // Checked together with the line above so that exactly one of the two sentences shows:
        // neither both checks failing to match nor an unrelated text can pass.
        EXPECT_EQ(a->footer.summary->plainText().startsWith(stopWarning), !want.jobSentence);
        EXPECT_EQ(a->footer.summaryDest->isVisible(), want.jobSentence);
    };
    expectLook("idle", {true, "Start copying", true, true});

    holding = true;
    a->check.refresh();
    ASSERT_EQ(held.size(), 1u);
    // During a check the form and the button are off, but the summary goes on describing the job,
    // as there is no run that a stop warning could be about.
    expectLook("checking", {false, "Start copying", false, true});
    let();
    ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
    expectLook("idle after the check", {true, "Start copying", true, true});

    holding = true;
    press();
    ASSERT_EQ(held.size(), 1u) << "the run's monitor task";
    // The button must stay enabled here although the form is not: it is the way to stop the run.
    expectLook("running", {false, "Stop copying", true, false});
    let();
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    expectLook("idle after the run", {true, "Start copying", true, true});

    holding = true;
    press();
    ASSERT_EQ(held.size(), 1u);
    holding = false;  // the quit's wait goes at once; it waits for the held run
    a->close.stopAndQuit();
    expectLook("quitting", {false, "Stopping…", false, false});
    // Lets the held monitor task go, and with it the run that the quit is waiting for. The window
    // must still be open until then and close after it.
    let();
    ASSERT_TRUE(eventually([this] { return !window->win->isVisible(); }));
    // The run's end would normally bring back the idle look. Once the window is quitting it must
    // not, or the button would offer a new run in a window that is going away.
    expectLook("quitting after the run's end", {false, "Stopping…", false, false});
}

TEST_F(RunWindow, TheFilespaceVanishesBeforeTheRun) {
    threeFiles();
    open(vault);
    // Removed after the check, so the window still takes the drive for connected and allows the
    // press. The run finds out, and its result has to change the drive state, the header and the
    // button without a Refresh.
    fs::remove_all(vault);
    runToEnd();
    expectStatus("Failed: LucidLink is not connected. Reconnect, then press Refresh.", "error");
    EXPECT_EQ(a->check.driveState(), driveNotConnected);
    EXPECT_EQ(a->header.statusText->text(), QStringLiteral("LucidLink not connected"));
    EXPECT_FALSE(a->footer.runBtn->isEnabled());
    EXPECT_TRUE(opened.empty());
}

// After a run with a failed file, the filespace goes (its mount folder left empty) and
// Refresh finds it not connected: the start button and "Try failed files again" are off, and
// a press of either starts nothing; connected again, both are on.
TEST_F(RunWindow, AfterARefreshFindsTheFilespaceGoneTheStartButtonIsOff) {
    threeFiles();
    tree.file(
        "home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/TQ318/renders/back.tif/keep",
        1);
    open(vault);
    runToEnd();
    ASSERT_TRUE(a->activity.retryBtn->isVisible());
    EXPECT_TRUE(a->activity.retryBtn->isEnabled());
    EXPECT_TRUE(a->footer.runBtn->isEnabled());
    const fs::path kept = tree.path("kept");
    fs::rename(vault, kept);
    // An empty folder at the same path is what a mount point looks like with nothing mounted, so
    // the check must not take the folder's existence for a connection.
    tree.dir("vault");
    QTest::mouseClick(a->header.refreshBtn, Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
    EXPECT_EQ(a->header.statusText->text(), QStringLiteral("LucidLink not connected"));
    EXPECT_FALSE(a->footer.runBtn->isEnabled()) << "the button follows the drive state";
    EXPECT_FALSE(a->activity.retryBtn->isEnabled()) << "so does the retry";
    press();
    EXPECT_FALSE(a->run.running());
    QTest::mouseClick(a->activity.retryBtn, Qt::LeftButton);
    EXPECT_FALSE(a->run.running());

    fs::remove(vault);
    fs::rename(kept, vault);
    QTest::mouseClick(a->header.refreshBtn, Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
    EXPECT_EQ(a->check.driveState(), driveConnected);
    EXPECT_TRUE(a->activity.retryBtn->isEnabled());
}

TEST_F(RunWindow, PressesTheStateDoesNotAllowAreIgnored) {
    threeFiles();
    open(vault);
    auto expectRefused = [this] {
        // Calls start() directly, past the button, so that the refusal is shown to come from
        // start() itself and not just from a disabled button that swallows clicks.
        a->run.start();
        EXPECT_FALSE(a->run.running());
        EXPECT_FALSE(a->run.control().active());
        EXPECT_TRUE(a->activity.runStatus->isHidden()) << "refused without a message";
        EXPECT_TRUE(a->activity.idleText->isVisible());
    };
    // A Refresh whose check's task is held back until the case ends.
    const std::function<void(std::function<void()>)> spawn = a->services.spawn;
    std::vector<std::function<void()>> heldChecks;
    struct refusal {
        const char* name;
        std::function<void(app&, bool)> set;
    };
    const refusal cases[] = {
        {"checking",
         [&](app& r, bool on) {
             if (on) {
                 r.services.spawn = [&](std::function<void()> task) {
                     heldChecks.push_back(std::move(task));
                 };
                 r.check.refresh();
                 ASSERT_EQ(heldChecks.size(), 1u);
                 return;
             }
             // The real spawn is put back before the held check is released, so tasks that the
             // check starts are not caught again and checking() can turn false.
             r.services.spawn = spawn;
             for (std::function<void()>& task : heldChecks) spawn(std::move(task));
             heldChecks.clear();
             ASSERT_TRUE(eventually([&] { return !r.check.checking(); }, testing::kCheckEnds));
         }},
        {"button disabled (no brand)",
         [](app& r, bool on) { r.form.brands->checks.at(kBrand)->setChecked(!on); }},
        {"not connected",
         [](app& r, bool on) {
             // Only the drive state changes; the mount root is passed back as it was, so undoing
             // the case needs no new check.
             r.check.setDrive(on ? driveNotResponding : driveConnected, r.check.mountRoot());
         }},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Each state is set, tried and undone, and the button must then be enabled again. A
        // refusal can thus come from its own case alone and not from one left over.
        c.set(*a, true);
        expectRefused();
        c.set(*a, false);
        ASSERT_TRUE(a->footer.runBtn->isEnabled()) << "a run may start again";
    }
    // No home folder: one message, no run.
    a->services.destBase.clear();
    a->run.start();
    EXPECT_FALSE(a->run.running());
    expectStatus("Failed: no home folder to save into", "error");
    // The window's going ends the window's state for good: a fresh window for each, shown
    // again after its close so that the idle look can be seen.
    struct going {
        const char* name;
        std::function<void(app&)> act;
    };
    const going ends[] = {
        {"quitting", [](app& r) { r.close.stopAndQuit(); }},
        {"closed", [](app& r) { r.close.requested(); }},
    };
    for (const going& e : ends) {
        SCOPED_TRACE(e.name);
        open(vault);
        e.act(*a);
        ASSERT_TRUE(eventually([this] { return !window->win->isVisible(); }));
        // Qt reports a widget as visible only while its window is, so the idle text could not be
        // checked in the closed window.
        ASSERT_TRUE(window->show());
        expectRefused();
    }
}

#ifdef PIXHAUL_HAVE_STALLFS
// Stop while a large file is half copied: its partial file goes and the engine's own line
// is the status.
TEST_F(RunWindow, StopWhileALargeFileIsBeingCopied) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "huge.tif", 8 << 20);
    // This local hides the namespace alias fs inside the test; the tests that need both call the
    // filesystem object stall.
    testing::StallFs fs(tree.path("vault"));
    ASSERT_TRUE(fs.mount(&why)) << why;
    const std::string big = rel("TQ318", "huge.tif");
    // The file of 8 MiB is read in chunks of 64 KiB, 128 in all. Two are let through, so the copy
    // has begun and stands still after 128 KiB, which leaves a partial file for the stop to
    // remove.
    fs.slowRead(big, 64 << 10);
    fs.allowChunks(big, 2);
    open(fs.mountPoint().string());

    press();
    ASSERT_TRUE(fs.waitUntilBlocked(big, testing::StallFs::Op::Read));
    ASSERT_TRUE(eventually(
        [this] { return a->activity.count->text().contains(QStringLiteral("0 of 1 file")); }));
    press();                 // "Stop copying"
    fs.allowChunks(big, 1);  // the engine sees the stop at its next chunk
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    expectStatus("Stopped before any file was copied. The unfinished file was removed.",
                 "foreground");
    EXPECT_EQ(logMessages().back(), a->activity.runStatus->text().toStdString())
        << "the log ends with the same sentence";
    EXPECT_TRUE(destFiles().empty()) << "no partial file is left";
    EXPECT_TRUE(opened.empty());
    expectIdleButton();
    // Unmounted after the run has ended, when no read is held in the mount, and before the tree
    // that lies under it is removed.
    fs.unmount();
}

// Stop while a large file is held and two others have failed: the counts never take a
// failed file for a copied one, in the close confirmation during the run or in the status
// and the log's last line after the stop.
TEST_F(RunWindow, AStopAfterFailuresTellsCopiedAndFailedApart) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "back.tif", 5);
    render("TQ318", "front.tif", 10);
    render("TQ400", "side.tif", 7);
    render("TQ400", "huge.tif", 8 << 20);
    // Folders where two of the copies would land make them fail.
    for (const char* blocked : {"TQ318/renders/front.tif", "TQ400/renders/side.tif"})
        tree.file(
            "home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/" + blocked + "/keep", 1);
    testing::StallFs stall(tree.path("vault"));
    ASSERT_TRUE(stall.mount(&why)) << why;
    const std::string big = rel("TQ400", "huge.tif");
    stall.slowRead(big, 64 << 10);
    stall.allowChunks(big, 2);
    open(stall.mountPoint().string());

    press();
    ASSERT_TRUE(stall.waitUntilBlocked(big, testing::StallFs::Op::Read));
    ASSERT_TRUE(eventually([this] {
        // The count line counts files that are dealt with, failed ones included: 1 copied and 2
        // failed make 3 of 4, and huge.tif is the one held. This is why the failed text and the
        // sentences below must tell the two apart.
        return a->activity.count->text().startsWith(QStringLiteral("3 of 4 files"));
    })) << a->activity.count->text().toStdString();
    EXPECT_EQ(a->activity.failedText->text(), QStringLiteral("2 failed"));

    a->close.requested();
    ASSERT_NE(a->close.confirm(), nullptr);
    const QString asked = a->close.confirm()->msg->plainText();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("1 of 4 files copied, 2 failed so far (")))
        << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("). Stop copying and quit?"))) << asked.toStdString();
    // Keeps the run going. It is still held at its third chunk, so the stop that follows meets the
    // same counts as the question did.
    QTest::mouseClick(a->close.confirm()->dlg->keepButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return a->close.confirm() == nullptr; }));

    press();                    // "Stop copying"
    stall.allowChunks(big, 1);  // the engine sees the stop at its next chunk
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    const std::string said =
        "Stopped after 1 of 4 files was copied; 2 failed. The unfinished file was removed.";
    expectStatus(said, "foreground");
    EXPECT_EQ(logMessages().back(), said) << "the log ends with the same sentence";
    EXPECT_EQ(a->run.lastLeft().size(), 3u) << "the two failed and the one stopped";
    ASSERT_TRUE(a->activity.retryBtn->isVisible());
    EXPECT_EQ(a->activity.retryBtn->text(), QStringLiteral("Copy the 3 remaining files"));
    EXPECT_TRUE(a->activity.openFolderBtn->isVisible()) << "back.tif was copied";
    EXPECT_FALSE(fs::exists(destOf("TQ400", "huge.tif")));

    // Pressed once the obstacles are gone, it copies all three, the stopped one too.
    stall.releaseAll();
    for (const char* blocked : {"TQ318/renders/front.tif", "TQ400/renders/side.tif"})
        fs::remove_all(
            tree.path("home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/" + blocked));
    QTest::mouseClick(a->activity.retryBtn, Qt::LeftButton);
    ASSERT_TRUE(a->run.running()) << "the press must start a run";
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    // The status counts the retry's own files, so it says 3 although the destination now holds 4
    // with back.tif from the first run.
    expectStatus("Copied 3 files to pix-hauled on your Desktop.", "foreground");
    EXPECT_TRUE(fs::exists(destOf("TQ400", "huge.tif")));
    EXPECT_FALSE(a->activity.retryBtn->isVisible());
    stall.unmount();
}

// The filespace goes away mid-copy and comes back: the window waits with the run (header not
// connected, the status saying how far it got, Stop beside it, a close asking first), then
// follows it back, and every file lands with none failed.
TEST_F(RunWindow, AFilespaceThatGoesAwayMidCopyIsWaitedFor) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "back.tif", 5);
    render("TQ318", "front.tif", 10);
    render("TQ400", "side.tif", 7);
    render("TQ400", "huge.tif", 8 << 20);
    testing::StallFs stall(tree.path("vault"));
    ASSERT_TRUE(stall.mount(&why)) << why;
    const std::string big = rel("TQ400", "huge.tif");
    stall.slowRead(big, 64 << 10);
    stall.allowChunks(big, 2);
    // Has to come before open(), which copies the value into the window's services.
    filespaceRecheck = 50ms;
    open(stall.mountPoint().string());

    press();
    ASSERT_TRUE(stall.waitUntilBlocked(big, testing::StallFs::Op::Read));
    ASSERT_TRUE(eventually([this] {
        return a->activity.count->text().startsWith(QStringLiteral("3 of 4 files"));
    })) << a->activity.count->text().toStdString();
    // Comes after the three small files are done and while huge.tif is held in a read, so the run
    // loses the filespace in the middle of a copy, and the status can say 3 of 4.
    stall.disconnect();

    ASSERT_TRUE(eventually([this] { return a->state.now() == ScreenState::Waiting; }));
    expectStatus(
        "LucidLink disconnected after 3 of 4 files were copied. Waiting for it to come back\u2026",
        "foreground");
    EXPECT_EQ(a->header.statusText->text(), QStringLiteral("LucidLink not connected"));
    EXPECT_EQ(a->footer.runBtn->text(), QStringLiteral("Stop copying"));
    EXPECT_TRUE(a->footer.runBtn->isEnabled()) << "Stop stays beside the status";
    EXPECT_FALSE(a->form.year->isEnabled());
    EXPECT_TRUE(a->run.running());
    a->close.requested();
    ASSERT_NE(a->close.confirm(), nullptr) << "a waiting run is a run: the close asks first";
    QTest::mouseClick(a->close.confirm()->dlg->keepButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return a->close.confirm() == nullptr; }));
    EXPECT_EQ(a->activity.failedText->isVisible(), false) << "nothing failed for it";
    EXPECT_FALSE(a->activity.count->text().contains(QStringLiteral("left")))
        << "no time left while nothing flows: " << a->activity.count->text().toStdString();

    // Comes back at the same mount point, where the run looks for it. Releasing the held reads
    // afterwards lets huge.tif be copied to its end.
    ASSERT_TRUE(stall.mount(&why)) << why;
    stall.releaseAll();
    ASSERT_TRUE(eventually([this] { return a->state.now() != ScreenState::Waiting; }));
    EXPECT_EQ(a->header.statusText->text(), QStringLiteral("Connected to LucidLink"));
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    expectStatus("Copied 4 files to pix-hauled on your Desktop.", "foreground");
    EXPECT_TRUE(a->run.lastLeft().empty());
    EXPECT_FALSE(a->activity.retryBtn->isVisible());
    for (const char* file :
         {"TQ318/back.tif", "TQ318/front.tif", "TQ400/side.tif", "TQ400/huge.tif"}) {
        // The SKU names are five characters long, so "TQ318/back.tif" splits into "TQ318" and,
        // past the slash, "back.tif".
        const std::string sku = std::string(file).substr(0, 5);
        EXPECT_TRUE(fs::exists(destOf(sku, std::string(file).substr(6)))) << file;
    }
    EXPECT_TRUE(a->footer.runBtn->isEnabled()) << "connected again: a new run may start";
    stall.unmount();
}

// A failure is said when it happens, before the name of a file earlier in the plan: its row
// still shows its own SKU folder, not that of the earlier file of the same name.
TEST_F(RunWindow, AFailureSaidFirstShowsItsOwnSkuFolder) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "front.tif", 4 << 20);
    render("TQ400", "front.tif", 10);
    // A folder where the second copy would land makes it fail at once.
    tree.file(
        "home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/TQ400/renders/front.tif/keep",
        1);
    testing::StallFs stall(tree.path("vault"));
    ASSERT_TRUE(stall.mount(&why)) << why;
    const std::string held = rel("TQ318", "front.tif");
    stall.slowRead(held, 64 << 10);
    // One chunk of 64 KiB out of 4 MiB: the first file in the plan is still being read when the
    // second one, with the same name, fails.
    stall.allowChunks(held, 1);
    open(stall.mountPoint().string());

    press();
    ASSERT_TRUE(stall.waitUntilBlocked(held, testing::StallFs::Op::Read));
    // The first row whose words begin so.
    const auto rowOf = [this](const std::string& start) -> std::optional<logLine> {
        worker::MutexLock lock(a->log.logMu);
        for (const logLine& l : a->log.logLines)
            if (l.msg.starts_with(start)) return l;
        return std::nullopt;
    };
    ASSERT_TRUE(eventually([&] { return rowOf("Could not copy front.tif: ").has_value(); }))
        << ::testing::PrintToString(logMessages());
    EXPECT_EQ(rowOf("Could not copy front.tif: ")->sku, "TQ400");
    stall.releaseAll();
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    // The failure's row begins with "Could not copy", so a search for rows that begin with the
    // file name passes over it and finds the line of the file that was copied.
    const auto copied = rowOf("front.tif");  // the name line, after the failure's
    ASSERT_TRUE(copied.has_value()) << ::testing::PrintToString(logMessages());
    EXPECT_EQ(copied->sku, "TQ318");
    stall.unmount();
}

// Two large files copying at once: both are named, the stop warning counts them, and
// Ctrl+Return from the log starts the run and stops it.
TEST_F(RunWindow, TwoLargeFilesInFlightAreNamedAndCtrlReturnStopsThem) {
    std::string why;
    if (!testing::StallFs::available(&why)) GTEST_SKIP() << "no FUSE here: " << why;
    render("TQ318", "huge.tif", 8 << 20);
    render("TQ400", "wide.tif", 8 << 20);
    testing::StallFs fs(tree.path("vault"));
    ASSERT_TRUE(fs.mount(&why)) << why;
    const std::string huge = rel("TQ318", "huge.tif");
    const std::string wide = rel("TQ400", "wide.tif");
    for (const std::string& f : {huge, wide}) {
        fs.slowRead(f, 64 << 10);
        // Each file has its own limit, so both stand still at the same time and the window has two
        // names to show. After the stop each is given one more chunk, because each copy notices
        // the stop for itself.
        fs.allowChunks(f, 2);
    }
    open(fs.mountPoint().string());
    window->win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->win));

    QWidget* log = a->activity.logList;
    a->form.categories[1]->setFocus();
    // The shortcut is pressed once in a form field to start and once in the log to stop. The
    // fields are disabled during a run, so the second press has to work from a widget outside the
    // form.
    QTest::keyClick(a->form.categories[1], Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(a->run.running()) << "Ctrl+Return starts the run";
    ASSERT_TRUE(fs.waitUntilBlocked(huge, testing::StallFs::Op::Read));
    ASSERT_TRUE(fs.waitUntilBlocked(wide, testing::StallFs::Op::Read));
    EXPECT_TRUE(eventually([this] {
        return a->activity.inFlightText->isVisible() &&
               a->activity.inFlightText->text() == QStringLiteral("Copying huge.tif and wide.tif");
    })) << a->activity.inFlightText->text().toStdString();
    EXPECT_EQ(a->footer.summary->plainText(),
              QStringLiteral("Stopping removes the 2 files being copied right now. Everything "
                             "already copied stays in pix-hauled."));
    log->setFocus();
    QTest::keyClick(log, Qt::Key_Return, Qt::ControlModifier);  // "Stop copying"
    for (const std::string& f : {huge, wide}) fs.allowChunks(f, 1);
    ASSERT_TRUE(eventually([this] { return !a->run.running() && !a->run.control().active(); }));
    EXPECT_FALSE(a->activity.inFlightText->isVisible());
    EXPECT_TRUE(destFiles().empty()) << "no partial file is left";
    expectIdleButton();
    fs.unmount();
}
#endif

}  // namespace
}  // namespace pixhaul::ui

namespace pixhaul::ui {
namespace {

// What a run asks of the taskbar button, recorded in order.
class TaskbarLog final : public TaskbarProgress {
  public:
    // The defaults describe an untouched step, so clear() can record just {true} and leave the
    // amounts at 0.
    struct Step {
        bool cleared = false;
        std::int64_t done = 0, total = 0;
        bool failed = false;
        bool paused = false;
    };
    explicit TaskbarLog(std::vector<Step>& steps) : steps_(steps) {}
    void showProgress(std::int64_t done, std::int64_t total, TaskbarMood mood) override {
        // The mood is stored as two flags, and a mood other than Failed or Paused leaves both
        // false, which is how ordinary progress is recognised.
        steps_.push_back(
            {false, done, total, mood == TaskbarMood::Failed, mood == TaskbarMood::Paused});
    }
    void clear() override { steps_.push_back({true}); }

  private:
    // The window takes ownership of the TaskbarLog, so the steps go into the test's own vector,
    // which it can still read afterwards.
    std::vector<Step>& steps_;
};

TEST_F(RunWindow, TaskbarShowsProgressWhileCopyingTheFailuresAndNothingWhenIdle) {
    threeFiles();
    tree.file("home/Desktop/pix-hauled/" + year + "/tavor_studio/luminaires/TQ318/renders/" +
                  "front_v02.tif/keep",
              1);
    std::vector<TaskbarLog::Step> steps;
    open(vault, std::make_unique<TaskbarLog>(steps));
    runToEnd();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_FALSE(steps.front().cleared) << "the run starts with progress";
    EXPECT_FALSE(steps.front().failed);
    bool sawFailure = false;
    // Leaves out the last step, which is checked separately as the one that clears the button.
    // Writing i + 1 < size() avoids size() - 1, which would wrap round for an empty vector.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        EXPECT_FALSE(steps[i].cleared) << "cleared while the run went on";
        // While files are still being looked for the total is 0 and there is no bound to check, so
        // the value is compared with itself. After that the amount done may not pass the total.
        EXPECT_LE(steps[i].done, steps[i].total == 0 ? steps[i].done : steps[i].total);
        sawFailure = sawFailure || steps[i].failed;
    }
    EXPECT_TRUE(sawFailure) << "the failed file never showed as the error state";
    EXPECT_TRUE(steps.back().cleared) << "idle after the run";
}

}  // namespace
}  // namespace pixhaul::ui
