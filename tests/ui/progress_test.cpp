// The activity panel's words and looks during and after a run: the bar following bytes, the
// speed and time left (on a clock of the test's own), planning's progress, counts in the
// right number, the close confirmation's bytes, the end statuses, the log's copy, context
// menu, tooltips and failure colour, and what a screen reader gets of the bar, the log and
// the status.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/access_events.h"
#include "support/eventually.h"
#include "support/test_window.h"
#include "ui/activity/file_folders.h"
#include "ui/activity/in_flight.h"
#include "ui/activity/log_list.h"
#include "ui/activity/log_model.h"
#include "ui/activity/progress_text.h"
#include "ui/activity/rate_estimate.h"
#include "ui/app/app.h"
#include "ui/close/close_message.h"
#include "ui/run/run_flow.h"
#include "ui/run/run_words.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"
#include "worker/copying/run.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using Clock = RateEstimate::Clock;

// A decimal megabyte, so that sizes and speeds in the tests come out as round words: 12.5 * kMB a
// second is "12.5 MB/s".
constexpr std::int64_t kMB = 1000 * 1000;

// ---- words ----

TEST(TimeLeft, CoarseStepsThatNeverClaimTooLittle) {
    // One row of the table: the seconds left and the exact words they must give.
    struct Case {
        double seconds;
        const char* want;
    };
    // The time is rounded up to a step that grows with it: 41 s goes to the next 5 s, 61 s to the
    // next full minute, 3601 s to the next 10 min past the hour. 55.5 s would round up to 60 s, so
    // it is told as a minute, and 0 s still says 5 s. 60 s and 3600 s sit exactly on a step and
    // must not move up to the next one.
    const Case cases[] = {
        {0, "about 5 s left"},
        {3, "about 5 s left"},
        {41, "about 45 s left"},
        {55.5, "about 1 min left"},
        {60, "about 1 min left"},
        {61, "about 2 min left"},
        {59 * 60, "about 59 min left"},
        {3600, "about 1 h left"},
        {3601, "about 1 h 10 min left"},
        {2 * 3600 + 25 * 60, "about 2 h 30 min left"},
        {1500.0 * 3600, "about 1,500 h left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(timeLeftText(c.seconds), c.want);
    }
    // The unit follows the size of the speed: below a megabyte a second it is told in KB.
    EXPECT_EQ(speedText(12.5 * kMB), "12.5 MB/s");
    EXPECT_EQ(speedText(850000), "850 KB/s");
}

// Each sample holds files done, files in all, files failed, bytes done and bytes in all, in that
// order. The times are made up from `t0`, so the test waits for nothing and gives the same result
// on a slow machine.
TEST(RateEstimate, ShowsNothingUntilBytesHaveFlowedForAFewSeconds) {
    RateEstimate rate;
    const Clock::time_point t0{};
    rate.add(t0, {0, 1, 0, 0, 100 * kMB});
    rate.add(t0 + 1s, {0, 1, 0, 0, 100 * kMB});  // files still opening: no flow yet
    rate.add(t0 + 2s, {0, 1, 0, 1 * kMB, 100 * kMB});
    rate.add(t0 + 3s, {0, 1, 0, 2 * kMB, 100 * kMB});
    // The first bytes came between the samples at 1 s and 2 s, so at 3 s the flow is counted as 2
    // s old. The idle first second must not count, or the speed would appear too early and too
    // low.
    EXPECT_EQ(rate.text(), "") << "bytes have flowed for 2 s only";
    rate.add(t0 + 4s, {0, 1, 0, 3 * kMB, 100 * kMB});
    // With the flow 3 s old, 3 MB have moved at 1 MB/s. The 97 MB left take 97 s, which rounds up
    // to 2 min.
    EXPECT_EQ(rate.text(), "1 MB/s \u00b7 about 2 min left");
}

// Feeds a steady 10 MB/s, then one burst, then a normal sample. It checks both kinds of damping:
// the rate itself gives way slowly, and its words are held for a while after they change.
TEST(RateEstimate, ASpikeMovesTheRateLittleAndTheWordsAtMostOnceASecond) {
    RateEstimate rate;
    Clock::time_point t{};
    std::int64_t done = 0;
    const std::int64_t total = 1000 * kMB;
    // The step comes after each add, so the last sample is 95 MB at 9.5 s, while `t` and `done`
    // leave the loop at 10 s and 100 MB, ready for the next sample.
    for (int i = 0; i < 20; ++i, t += 500ms, done += 5 * kMB) rate.add(t, {0, 10, 0, done, total});
    // Only the speed is compared, with the space after it, so that the time left may be worded
    // freely here.
    EXPECT_EQ(rate.text().substr(0, 8), "10 MB/s ") << rate.text();
    // Half a second with ten times the bytes (files already there counted at once).
    done += 50 * kMB;
    // This sample brings 55 MB in half a second, 110 MB/s taken alone, against the 5 MB of each
    // sample before it.
    rate.add(t, {0, 10, 0, done, total});
    const std::string afterSpike = rate.text();
    // std::stod throws on an empty string, so the text is checked before its leading number is
    // read.
    ASSERT_FALSE(afterSpike.empty());
    EXPECT_LT(std::stod(afterSpike), 20) << "one spike must not double the speed: " << afterSpike;
    t += 500ms;
    done += 5 * kMB;
    rate.add(t, {0, 10, 0, done, total});
    // The new sample comes 500 ms after the one before it, so the words must stay, whatever the
    // rate inside has become.
    EXPECT_EQ(rate.text(), afterSpike) << "the words change at most once a second";
    // After a reset the estimate is as new: no text until bytes have flowed long enough again.
    rate.reset();
    EXPECT_EQ(rate.text(), "");
}

TEST(ProgressTexts, CountsInTheRightNumberWithSpeedAndFailures) {
    // The noun follows the total and not the done count: "0 of 1 file", but "2 of 8 files". Both
    // amounts share the total's unit, so it is written once.
    EXPECT_EQ(progressTextsOf({0, 1, 0, 0, 300}).count, "0 of 1 file \u00b7 0 of 300 bytes");
    EXPECT_EQ(
        progressTextsOf({2, 8, 0, 1500 * kMB, 2500 * kMB}, "45 MB/s \u00b7 about 25 s left").count,
        "2 of 8 files \u00b7 1.5 of 2.5 GB \u00b7 45 MB/s \u00b7 about 25 s left");
    const ProgressTexts failing =
        progressTextsOf({3, 10, 1, 5, 10}, "1 KB/s \u00b7 about 5 s left");
    // The failures are a text of their own, so that the panel can show them in another widget. The
    // count therefore ends with a separator when there are failures, and "1 failed" follows it
    // directly.
    EXPECT_EQ(failing.count,
              "3 of 10 files \u00b7 5 of 10 bytes \u00b7 1 KB/s \u00b7 about 5 s "
              "left \u00b7 ");
    EXPECT_EQ(failing.failed, "1 failed");
    // With no SKU folder found yet there is nothing to count against, so the line leaves the
    // numbers out instead of saying "0 of 0".
    EXPECT_EQ(planningTextOf(0, 0), "Looking for files…");
    EXPECT_EQ(planningTextOf(120, 400), "Looking for files… 120 of 400 SKU folders");
    EXPECT_EQ(planningTextOf(0, 1), "Looking for files… 0 of 1 SKU folder");
    EXPECT_EQ(planningTextOf(1240, 3010), "Looking for files… 1,240 of 3,010 SKU folders");
}

// The value runs from 0 to 1 and is bytes done over bytes in all. In the first case 7 of 8 files
// are done, but 7,000 of 300,007,000 bytes is about 0.00002.
TEST(BarValue, FollowsTheBytesNotTheFiles) {
    // Eight files, the first seven tiny and done, the big one not begun.
    EXPECT_NEAR(barValueOf({7, 8, 0, 7000, 300 * kMB + 7000}), 0.0, 0.001);
    // The big one half done, nothing else.
    EXPECT_NEAR(barValueOf({0, 8, 0, 150 * kMB, 300 * kMB + 7000}), 0.5, 0.001);
    // Files already there count as done.
    EXPECT_DOUBLE_EQ(barValueOf({8, 8, 0, 300 * kMB + 7000, 300 * kMB + 7000}), 1.0);
    // Only empty files: the files are the measure.
    EXPECT_DOUBLE_EQ(barValueOf({1, 4, 0, 0, 0}), 0.25);
    // Nothing to do at all gives 0, not the result of a division by zero.
    EXPECT_DOUBLE_EQ(barValueOf({0, 0, 0, 0, 0}), 0.0);
}

// A report of `copied`, `there` already there and `failed` of `total` files, with bytes.
worker::Progress reportOf(std::int64_t copied, std::int64_t there, std::int64_t failed,
                          std::int64_t total, std::int64_t doneBytes, std::int64_t totalBytes) {
    // The first field counts every file dealt with, failed ones included: 2 copied, 1 there and 3
    // failed give 6 done. That sum is why the close message needs the copied and already there
    // counts as well.
    return {copied + there + failed, total, failed, doneBytes, totalBytes, copied, there};
}

TEST(CloseMessage, SaysTheBytesToo) {
    // The amounts follow the rule of the count line, one shared unit: 1,500 MB of 2,500 MB is "1.5
    // of 2.5 GB".
    EXPECT_EQ(closeMessage(reportOf(2, 0, 0, 8, 1500 * kMB, 2500 * kMB)),
              QStringLiteral("2 of 8 files copied so far (1.5 of 2.5 GB). Stop copying and quit?"));
    EXPECT_EQ(closeMessage(reportOf(0, 0, 0, 1, 0, 300)),
              QStringLiteral("0 of 1 file copied so far (0 of 300 bytes). Stop copying and quit?"));
    // An empty report, as before the first one of a run, has no total, so the message avoids "0 of
    // 0 files".
    EXPECT_EQ(closeMessage({}), QStringLiteral("No files copied yet. Stop copying and quit?"));
    // The decision must carry the same words as closeMessage, so that the dialog cannot drift from
    // the wording tested above.
    EXPECT_EQ(closeDecision(true, reportOf(1, 0, 0, 2, 5, 10)).message,
              QStringLiteral("1 of 2 files copied so far (5 of 10 bytes). Stop copying and quit?"));
}

// A run held by the user says so first; it is still a run to stop.
TEST(CloseMessage, APausedRunSaysItIsPaused) {
    // Being paused is a separate argument, as a report says nothing of it. It puts one word in
    // front and leaves the rest of the message as it is.
    EXPECT_EQ(closeMessage({}, true),
              QStringLiteral("Paused. No files copied yet. Stop copying and quit?"));
    const CloseChoice choice = closeDecision(true, reportOf(1, 0, 0, 2, 5, 10), true);
    // A paused run still has work to lose, so closing must ask, just as for a moving one.
    EXPECT_TRUE(choice.ask);
    EXPECT_EQ(choice.message, QStringLiteral("Paused. 1 of 2 files copied so far (5 of 10 "
                                             "bytes). Stop copying and quit?"));
}

// Failed files and files already there are never counted as copied.
TEST(CloseMessage, TellsCopiedAlreadyThereAndFailedApart) {
    // The report has 5 files done, yet only the 2 copied ones are told as copied. A part with a
    // count of zero is left out, and with no bytes in the report so is the bracketed amount.
    EXPECT_EQ(closeMessage(reportOf(2, 0, 3, 8, 0, 0)),
              QStringLiteral("2 of 8 files copied, 3 failed so far. Stop copying and quit?"));
    EXPECT_EQ(closeMessage(reportOf(2, 1, 3, 8, 0, 0)),
              QStringLiteral("2 of 8 files copied, 1 already there, 3 failed so far. Stop "
                             "copying and quit?"));
    EXPECT_EQ(
        closeMessage(reportOf(0, 4, 0, 8, 0, 0)),
        QStringLiteral("0 of 8 files copied, 4 already there so far. Stop copying and quit?"));
}

// Covers how the end status chooses its words and its colour. The colour is a role name, "error"
// or "foreground", compared together with the text where both matter.
TEST(EndStatus, NewCasesAndCounts) {
    // Set field by field: GCC 12 takes a braced place for uninitialised.
    RunPlace desktop;
    // Together these two give the phrase "pix-hauled on your Desktop" in the messages below.
    desktop.place.folder = "pix-hauled";
    desktop.place.onDesktop = true;
    // Builds the result of a run that ended by itself: `end` keeps its default, and the total is
    // the sum of the three counts, so no file is left over.
    const auto complete = [](std::int64_t copied, std::int64_t there, std::int64_t failed) {
        worker::RunResult r;
        r.counts.Copied = copied;
        r.counts.AlreadyThere = there;
        r.counts.Failed = failed;
        r.counts.TotalFiles = copied + there + failed;
        return r;
    };
    // The error colour is for a run in which nothing is in place at the end. One file already
    // there, as in the next check, is enough for the ordinary colour, even with 2 failures.
    EXPECT_EQ(
        endStatus(complete(0, 0, 3), desktop),
        (StatusMessage{"Copied 0 of 3 files. 3 could not be copied; see the list below.", "error"}))
        << "every file failed";
    EXPECT_EQ(endStatus(complete(0, 1, 2), desktop).color, "foreground") << "one was there already";
    worker::RunResult unusable;
    // Here the end is decided before any file is, so the status is built from the fault and the
    // place, and the counts stay at zero.
    unusable.end = worker::RunEnd::DestinationUnusable;
    unusable.destinationFault = worker::DestinationFault::FileInItsPlace;
    EXPECT_EQ(endStatus(unusable, desktop),
              (StatusMessage{"Cannot copy into pix-hauled on your Desktop: a file of that name is "
                             "in its place.",
                             "error"}));
    // Nothing copied and nothing failed is a success with its own sentence, and a single file
    // takes "is".
    EXPECT_EQ(endStatus(complete(0, 1, 0), desktop),
              (StatusMessage{"Nothing new to copy. The 1 file is already in pix-hauled on your "
                             "Desktop.",
                             "foreground"}));
    EXPECT_EQ(endStatus(complete(0, 0, 1), desktop).text,
              "Copied 0 of 1 file. 1 could not be copied; see the list below.");
}

// Each line about one file finds the file by the plan index the engine gave it, never another
// file of the same name.
TEST(PlanIndex, EachLineFindsTheFileTheEngineToldOf) {
    // setPlan keeps the order of the plan, and the index the engine gives with a line is a
    // position in it. Adding, dropping or sorting entries on one side only would attach lines to
    // the wrong file.
    PlanIndex index;
    const auto file = [](const std::string& sku, const std::string& name) {
        const std::string images = "/vault/" + sku + "/product_images/images/renders/";
        return worker::PlannedCopy{images + name, "/dest/" + sku + "/renders/" + name, 1, {}};
    };
    // Both files are called front.tif, so a lookup by name could not tell them apart. Only
    // position 1 leads to TQ400.
    index.setPlan({file("TQ318", "front.tif"), file("TQ400", "front.tif")});
    EXPECT_FALSE(index.foldersOf(worker::kNoFile)) << "a line about no one file";
    const auto second = index.foldersOf(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->sku, "TQ400");
    // The two paths are the folders that hold the file, without its name.
    EXPECT_EQ(second->from, "/vault/TQ400/product_images/images/renders");
    EXPECT_EQ(second->to, "/dest/TQ400/renders");
    const auto first = index.foldersOf(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sku, "TQ318");
    // The plan has positions 0 and 1, so 2 is just past its end. It gives an empty result, like
    // kNoFile, and is not an out of range access.
    EXPECT_FALSE(index.foldersOf(2)) << "no file of the plan";
}

// ---- the panel in the window ----

class PanelTest : public ::testing::Test {
  protected:
    // Leaves each test with a shown window whose panel is in its running state, though no run is
    // started. The tests play the engine's part by calling the panel and the run flow themselves.
    void SetUp() override {
        window = std::make_unique<testing::TestWindow>(testing::TestWindow::ChecksOff{});
        ASSERT_TRUE(window->show());
        a = window->a;
        // The panel's time is replaced before showRunning, so that what it measures from then on
        // follows `now` and not the real clock.
        a->activity.clock = [this] { return now; };
        a->activity.showRunning();
        model = logModelOf(a->activity.logList);
    }

    // Shows one report and lets the event loop turn once, so that work the panel has put off to
    // the loop is done before a test looks.
    void report(worker::Progress p) {
        a->activity.showReport(p);
        QTest::qWait(0);
    }
    // `files`: the plan index of the file each line is about, for the first lines.
    void addLines(const std::vector<std::string>& lines,
                  const std::vector<std::int64_t>& files = {}) {
        // Lines past the end of `files` are about no one file, so a test can add a closing summary
        // without giving it an index.
        for (std::size_t i = 0; i < lines.size(); ++i)
            a->run.appendLog(lines[i], i < files.size() ? files[i] : worker::kNoFile);
        // One refresh after all the lines brings them into the list, so a test may read the model
        // straight away.
        a->run.refreshPanel();
    }
    // May give null, so the tests that use the result further check it first.
    QAccessibleInterface* accessOf(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

    std::unique_ptr<testing::TestWindow> window;
    // A second owner of the window's app. It is declared after `window`, so it lets go first when
    // the fixture is destroyed.
    std::shared_ptr<app> a;
    // Not owned: it belongs to the log list and is only good while the window lives.
    LogModel* model = nullptr;
    // Moves only when a test adds to it, so speeds and pauses between updates are exact.
    Clock::time_point now{};
};

TEST_F(PanelTest, TheBarFollowsBytesOfFilesOfVeryDifferentSizes) {
    // The small files are 35 of the 36, about 97% by count but only about 0.01% by bytes, so a bar
    // that followed files would fail the first check clearly.
    const std::int64_t total = 300 * kMB + 35 * 1000;  // one big file, 35 small ones
    report({35, 36, 0, 35 * 1000, total});
    EXPECT_LT(a->activity.bar->value(), 0.001) << "35 small files are almost nothing";
    report({35, 36, 0, 35 * 1000 + 150 * kMB, total});
    EXPECT_NEAR(a->activity.bar->value(), 0.5, 0.001) << "half the big file is half the job";
    report({36, 36, 0, total, total});
    EXPECT_DOUBLE_EQ(a->activity.bar->value(), 1.0);
}

TEST_F(PanelTest, SpeedAndTimeLeftJoinTheCountLineThenLeaveItAtTheEnd) {
    std::int64_t done = 0;
    // Nine reports, 10 MB and 500 ms apart, end at 80 MB after 4 s. That is 20 MB/s, and the 320
    // MB left take 16 s, rounded up to 20 s.
    for (int i = 0; i <= 8; ++i, now += 500ms, done += 10 * kMB) report({0, 4, 0, done, 400 * kMB});
    EXPECT_EQ(a->activity.count->text(),
              QStringLiteral("0 of 4 files \u00b7 80 of 400 MB \u00b7 20 MB/s \u00b7 about 20 s "
                             "left"));
    a->activity.showEnded();
    // A speed and a time left mean nothing once the run is over, but the counts stay to be read.
    EXPECT_EQ(a->activity.count->text(), QStringLiteral("0 of 4 files \u00b7 80 of 400 MB"));
}

TEST_F(PanelTest, PlanningSaysHowFarItIsUntilCopyingBegins) {
    EXPECT_EQ(a->activity.count->text(), QStringLiteral("Looking for files…"));
    a->activity.showPlanning(120, 400);
    EXPECT_EQ(a->activity.count->text(),
              QStringLiteral("Looking for files… 120 of 400 SKU folders"));
    // The first report ends the planning words for good. A planning count that arrives after it
    // must not put them back over the copying count.
    report({0, 2, 0, 0, 10});
    a->activity.showPlanning(400, 400);  // a late refresh changes nothing any more
    EXPECT_EQ(a->activity.count->text(), QStringLiteral("0 of 2 files \u00b7 0 of 10 bytes"));
}

TEST_F(PanelTest, TheBarIsAProgressBarWithAValue) {
    report({1, 4, 0, 45, 100});
    // The widget's own value runs from 0 to 1, but a screen reader gets whole percent from 0 to
    // 100. One of 4 files but 45 of 100 bytes is done, so 45 also proves that bytes are read out.
    QAccessibleInterface* bar = accessOf(a->activity.bar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress"));
    EXPECT_EQ(bar->text(QAccessible::Value), QStringLiteral("45%"));
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 45);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    // The count line serves as the bar's description, so the figures beside it are heard with it.
    EXPECT_EQ(bar->text(QAccessible::Description),
              QStringLiteral("1 of 4 files \u00b7 45 of 100 bytes"));
}

TEST_F(PanelTest, TheEndStatusIsAnnouncedAsAnAlertWhenItAppears) {
    // The recorder must exist before the status is set, and be listening, or the announcements
    // would be missed.
    testing::AccessEvents events;
    ASSERT_TRUE(events.listening());
    a->run.setStatus("Copied 3 files to pix-hauled on your Desktop.", "foreground");
    EXPECT_EQ(accessOf(a->activity.runStatus)->text(QAccessible::Name),
              QStringLiteral("Copied 3 files to pix-hauled on your Desktop."));
    // Exactly one alert: a second one would have the same sentence read twice.
    EXPECT_EQ(events.of(a->activity.runStatus, QAccessible::Alert).size(), 1u);
    EXPECT_FALSE(events.of(a->activity.runStatus, QAccessible::NameChanged).empty());
    // Linux's bridge drops alerts; a notification that is shown is what it passes on.
    EXPECT_EQ(accessOf(a->activity.runStatus)->role(), QAccessible::Notification);
    EXPECT_FALSE(events.of(a->activity.runStatus, QAccessible::ObjectShow).empty());
}

// A job played into the panel as the run's refreshes show it: one refresh every 25 ms of
// the panel's clock, each with the newest report.
struct PlayedJob {
    const char* name;
    std::int64_t files;
    // The size of each single file; the job's total is this times `files`.
    std::int64_t fileBytes;
    // How long the job takes on the panel's clock. The test itself runs through it as fast as it
    // can.
    std::chrono::milliseconds length;
};

// Reports come 40 times a second, far too often to be spoken. Value changes must stay within 4 a
// second plus 2 for the two ends: for the 8 s job at most 34 out of 321 reports, but at least 8.
TEST_F(PanelTest, ScreenReadersHearTheBarMoveAFewTimesASecondOnEveryKindOfJob) {
    for (const PlayedJob job : {PlayedJob{"two 40 MB files", 2, 40 * kMB, 8000ms},
                                PlayedJob{"2,002 small files in 2 s", 2002, 200 * 1000, 2000ms},
                                PlayedJob{"2,002 small files in 40 s", 2002, 200 * 1000, 40000ms},
                                PlayedJob{"one file of 10 bytes", 1, 10, 100ms}}) {
        SCOPED_TRACE(job.name);
        a->activity.showRunning();
        // Made anew for each job, after showRunning, so the bar going back to its start is not
        // counted among the job's changes.
        testing::AccessEvents events;
        ASSERT_TRUE(events.listening());
        const Clock::time_point start = now;
        const std::int64_t total = job.files * job.fileBytes;
        // The end is included, and each length is a multiple of 25 ms, so the last report is the
        // whole job.
        for (auto t = 0ms; t <= job.length; t += 25ms) {
            now = start + t;
            // Multiplied before dividing, as whole numbers would otherwise give 0 until the end.
            // The largest product, about 400 MB times 40,000, fits in 64 bits with ease.
            const std::int64_t bytes = total * t.count() / job.length.count();
            report({bytes / job.fileBytes, job.files, 0, bytes, total});
        }
        a->activity.showEnded();
        const auto told = events.of(a->activity.bar, QAccessible::ValueChanged);
        ASSERT_FALSE(told.empty()) << "the bar moved unheard";
        // A change held back to keep the pace must still be told at the end, or a listener would
        // be left with a bar short of 100%.
        EXPECT_EQ(told.back().value.toInt(), 100) << "its last value is heard";
        const double seconds = std::chrono::duration<double>(job.length).count();
        EXPECT_LE(static_cast<double>(told.size()), 4 * seconds + 2)
            << told.size() << " value changes in " << seconds << " s";
        // A job of 100 ms is over too soon for a lower bound, so only its end has to be heard.
        if (seconds >= 2) {
            EXPECT_GE(static_cast<double>(told.size()), seconds) << "heard at least once a second";
        }
        // Puts a second between two jobs, so the last announcement of one cannot hold back the
        // first of the next.
        now += 1s;
    }
}

TEST_F(PanelTest, TheBarKeepsItsLengthHoweverLongTheCountLineGrows) {
    report({0, 2, 0, 0, 100});
    QTest::qWait(0);
    // The length is taken while the line beside the bar is short; the check after it makes sure
    // the bar is really laid out.
    const int length = a->activity.bar->width();
    ASSERT_GT(length, 300);
    // Thousands of files, gigabytes, the speed, the time left and failures.
    for (int i = 0; i <= 10; ++i, now += 500ms)
        report({1200 + i, 20014, 345, 1200 * kMB + i * 50 * kMB, 28000 * kMB});
    // Make sure the line has reached its full length, with time left and failures shown. Otherwise
    // an unchanged bar would prove nothing.
    ASSERT_TRUE(a->activity.count->text().contains(QStringLiteral("left")));
    ASSERT_TRUE(a->activity.failedText->isVisible());
    // The layout may need some turns of the event loop. The line must end up with all the width it
    // asks for, so the bar does not keep its length by cutting the text short.
    EXPECT_TRUE(testing::eventually([&] {
        return a->activity.count->width() >= a->activity.count->minimumSizeHint().width();
    }));
    EXPECT_EQ(a->activity.bar->width(), length);
    // The bar spans the field column: from the form's fields to the panel's right edge.
    const QWidget* row = window->part("progressRow");
    EXPECT_EQ(a->activity.bar->mapTo(row, QPoint(0, 0)).x(), 184);
    // The point at x = `length` is just past the bar's last pixel, so it equals the row's width
    // when the right edges meet.
    EXPECT_EQ(a->activity.bar->mapTo(row, QPoint(length, 0)).x(), row->width());
}

TEST_F(PanelTest, TheFilesBeingCopiedAreNamedAndTheStopWarningCountsThem) {
    std::vector<worker::PlannedCopy> plan;
    // Names count from 1 but plan positions from 0, so noteCopying(0, ...) is about big1.tif.
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "big" + std::to_string(i) + ".tif";
        plan.push_back({"/vault/SKU" + std::to_string(i) + "/" + name,
                        "/dest/SKU" + std::to_string(i) + "/" + name,
                        300 * kMB,
                        {}});
    }
    a->run.setRunning(true);
    a->run.notePlan(plan);
    QWidget* line = a->activity.inFlightText;
    // A hidden line counts as no text, even if the label still holds its last words.
    auto shown = [&] { return line->isVisible() ? a->activity.inFlightText->text() : QString(); };
    auto warning = [&] { return a->footer.summary->plainText(); };
    a->run.noteCopying(0, true);
    a->run.refreshPanel();
    EXPECT_EQ(shown(), QStringLiteral("Copying big1.tif"));
    EXPECT_EQ(warning(), QStringLiteral("Stopping removes the file being copied right now. "
                                        "Everything already copied stays in pix-hauled."));
    for (int i = 1; i < 8; ++i) a->run.noteCopying(i, true);
    // The clock moves on a second before each refresh that must show other names, so that a limit
    // on how often the words change cannot keep the old ones.
    now += 1s;
    a->run.refreshPanel();
    EXPECT_EQ(shown(), QStringLiteral("Copying big1.tif, big2.tif and 6 more"));
    EXPECT_EQ(warning(), QStringLiteral("Stopping removes the 8 files being copied right now. "
                                        "Everything already copied stays in pix-hauled."));
    // The line follows the files: two end, the next two begin.
    a->run.noteCopying(0, false);
    a->run.noteCopying(1, false);
    a->run.noteCopying(8, true);
    now += 1s;
    a->run.refreshPanel();
    // Positions 2 to 8 are now under way, 7 files: two are named, in the plan's order, and 5 are
    // counted.
    EXPECT_EQ(shown(), QStringLiteral("Copying big3.tif, big4.tif and 5 more"));
    a->run.noteCopying(2, false);
    now += 1s;
    a->run.refreshPanel();
    EXPECT_EQ(shown(), QStringLiteral("Copying big4.tif, big5.tif and 4 more"));
    for (int i = 3; i <= 8; ++i) a->run.noteCopying(i, false);
    // The clock has not moved since the last refresh: a line with nothing left to name must go at
    // once.
    a->run.refreshPanel();
    EXPECT_EQ(shown(), QString()) << "nothing is being copied";
    a->run.setRunning(false);
}

TEST_F(PanelTest, FileLinesShowTheirSkuFolderFainterAndCopyKeepsIt) {
    const std::string vault = "/vault/2026/products/tavor/luminaires/";
    a->run.notePlan({{vault + "TQ318/product_images/images/renders/front.tif",
                      "/dest/TQ318/renders/front.tif",
                      1,
                      {}},
                     {vault + "TQ320/product_images/images/renders/front.tif",
                      "/dest/TQ320/renders/front.tif",
                      1,
                      {}}});
    // The third line gets no index, so it is the one that must show no folder.
    addLines({"front.tif", "Could not copy front.tif: Permission denied", "Copied 1 of 2 files"},
             {0, 1});
    const LogRowText first = logRowTextOf(model->index(0));
    EXPECT_EQ(first.message, QStringLiteral("front.tif"));
    // The folder is a separate text with its own leading gap, so it can be drawn fainter than the
    // message beside it.
    EXPECT_EQ(first.folder, QStringLiteral("   TQ318"));
    EXPECT_EQ(first.folderColor, QStringLiteral("pixhaul-faint"));
    EXPECT_EQ(logRowTextOf(model->index(1)).folder, QStringLiteral("   TQ320"));
    EXPECT_EQ(logRowTextOf(model->index(2)).folder, QString()) << "not a line about a file";
    const QString ts = model->index(0).data(LogModel::StampRole).toString();
    auto* view = qobject_cast<LogView*>(a->activity.logList);
    ASSERT_NE(view, nullptr);
    // Copying joins stamp, message and folder with the same gaps as on screen, so two lines about
    // front.tif can still be told apart once pasted.
    view->copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              ts + "   front.tif   TQ318\n" + ts +
                  "   Could not copy front.tif: Permission denied   TQ320\n" + ts +
                  "   Copied 1 of 2 files");
}

TEST(SkuFolder, IsTheFolderThatHoldsTheProductImages) {
    // The folder is found by its place just above product_images, whatever lies below that. A path
    // without product_images gives an empty name, and not a guess from another part of it.
    EXPECT_EQ(skuFolderOf("/v/2026/products/b/t/TQ318/product_images/images/renders/a.tif"),
              "TQ318");
    EXPECT_EQ(skuFolderOf("/v/2026/products/b/t/TQ318/product_images/web_thumbnails/x/a.png"),
              "TQ318");
    EXPECT_EQ(skuFolderOf("/somewhere/else/a.tif"), "");
}

TEST(InFlightWords, NamesTwoFilesAndCountsTheRest) {
    EXPECT_EQ(inFlightTextOf({}), "");
    EXPECT_EQ(inFlightTextOf({"a.tif"}), "Copying a.tif");
    EXPECT_EQ(inFlightTextOf({"a.tif", "b.tif"}), "Copying a.tif and b.tif");
    EXPECT_EQ(inFlightTextOf({"a.tif", "b.tif", "c.tif"}), "Copying a.tif, b.tif and 1 more");
    // A count of 0 takes the wording for one file, so the warning has a sensible sentence before
    // the first copy begins.
    EXPECT_EQ(stopWarningOf(0), stopWarningOf(1));
    EXPECT_EQ(stopWarningOf(3),
              "Stopping removes the 3 files being copied right now. Everything "
              "already copied stays in pix-hauled.");
    EXPECT_EQ(stopWarningOf(1'240),
              "Stopping removes the 1,240 files being copied right now. Everything "
              "already copied stays in pix-hauled.");
    // Equal names are not merged: 1,002 entries are 2 named and 1,000 counted, with the thousands
    // separator.
    const std::vector<std::string> many(1'002, "a.tif");
    EXPECT_EQ(inFlightTextOf(many), "Copying a.tif, a.tif and 1,000 more");
}

TEST_F(PanelTest, TheLogIsANamedListThatTakesFocus) {
    QAccessibleInterface* log = accessOf(a->activity.logList);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->role(), QAccessible::List);
    EXPECT_EQ(log->text(QAccessible::Name), QStringLiteral("Run log"));
    EXPECT_TRUE(log->state().focusable);
    // The focus policy is a set of bits, so only the Tab bit is compared; the list may take focus
    // by mouse as well.
    EXPECT_EQ(a->activity.logList->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(PanelTest, LinesAreSelectedAndCopiedWithCtrlCAndTheContextMenu) {
    addLines({"Found 2 SKU folders under x", "back.tif", "side.png"});
    ASSERT_EQ(model->rowCount(), 3);
    QListView* list = a->activity.logList;
    list->setFocus();
    // Emptied first, so that text left by an earlier copy cannot make the check pass.
    QGuiApplication::clipboard()->clear();
    // The later row is selected first, to show that the copy follows the order of the log and not
    // the order of selection.
    list->selectionModel()->select(model->index(2), QItemSelectionModel::Select);
    list->selectionModel()->select(model->index(1), QItemSelectionModel::Select);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString ts = model->index(1).data(LogModel::StampRole).toString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              ts + QStringLiteral("   back.tif\n") + ts + QStringLiteral("   side.png"))
        << "in the log's order, with their stamps";

    auto* view = qobject_cast<LogView*>(list);
    ASSERT_NE(view, nullptr);
    // The caller owns the new menu, so the test deletes it.
    std::unique_ptr<QMenu> menu(view->newContextMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Copy all"));
    actions[1]->trigger();
    // Three lines joined by two line breaks, with none at the end. "Copy all" also takes the first
    // row, which is not selected.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(ts + QStringLiteral("   Found")));

    list->clearSelection();
    // A new menu is needed, as its entries are set for the selection at the time it is made.
    std::unique_ptr<QMenu> empty(view->newContextMenu());
    EXPECT_FALSE(empty->actions()[0]->isEnabled()) << "nothing selected: nothing to copy";
}

TEST_F(PanelTest, TooltipsTellSameNamedFilesApartAndFailuresStandOut) {
    // Only the folders differ, so each tooltip must find its paths through the plan index.
    a->run.notePlan({{"/vault/renders/QL302_01.png", "/dest/renders/QL302_01.png", 1, {}},
                     {"/vault/app_shot/QL302_01.png", "/dest/app_shot/QL302_01.png", 1, {}}});
    addLines(
        {"QL302_01.png", "Could not copy QL302_01.png: Permission denied", "Copied 1 of 2 files"},
        {0, 1});
    const QString first = model->index(0).data(Qt::ToolTipRole).toString();
    const QString second = model->index(1).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(
        first.endsWith(QStringLiteral("   QL302_01.png\nFrom: /vault/renders\nTo: /dest/renders")))
        << first.toStdString();
    EXPECT_TRUE(
        second.contains(QStringLiteral("Permission denied\nFrom: /vault/app_shot\nTo: "
                                       "/dest/app_shot")))
        << second.toStdString();
    EXPECT_FALSE(
        model->index(2).data(Qt::ToolTipRole).toString().contains(QStringLiteral("From:")));
    // A line is added with just its text and its index, so the failure colour has to follow from
    // the text. An ordinary file line stays muted, which makes the failure stand out.
    EXPECT_EQ(logRowTextOf(model->index(1)).messageColor, QStringLiteral("error"));
    EXPECT_EQ(logRowTextOf(model->index(0)).messageColor, QStringLiteral("pixhaul-muted"));
}

}  // namespace
}  // namespace pixhaul::ui
