// The summary sentence beside the start button: the words for every state of the form and
// the filespace, the colours of its parts, the start button following it, and user text
// shown literally. Checked on the pure sentence and on the real record.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/summary/join_natural.h"
#include "ui/summary/summary_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using pixhaul::testing::eventually;
using pixhaul::testing::TempTree;

// Only the opening words, for startsWith checks: the rest of the sentence depends on the form.
// They fit a complete form that asks for the newest version, both while the drive is connected and
// while it is still being checked.
const QString kConnectedWords = QStringLiteral("Copies the newest");
const QString kNotConnected =
    QStringLiteral("LucidLink is not connected. Open LucidLink, then press Refresh.");
const QString kNotResponding =
    QStringLiteral("LucidLink is not responding. Check the connection, then press Refresh.");

// The last two items are joined by "and" and the earlier ones by commas, with no comma before the
// "and". An empty list gives an empty string, and an empty item keeps its place, which is why {"",
// "b"} reads " and b".
TEST(JoinNatural, ListsItemsInWords) {
    struct Case {
        QStringList items;
        QString want;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b"}, "a and b"},
        {{"a", "b", "c"}, "a, b and c"},
        {{"a", "b", "c", "d"}, "a, b, c and d"},
        {{"", "b"}, " and b"},  // items are taken as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.join('|').toStdString());
        EXPECT_EQ(joinNatural(c.items), c.want);
    }
}

// A complete form: the job of the worked example.
SummaryInput completeForm() {
    // The base that each case below alters. The SKU and the published flag keep their defaults, so
    // the sentence says "newest" and names no family.
    SummaryInput form;
    form.year = "2026";
    form.brandLabels = {"Tavor Studio", "Verenne Solace"};
    form.product = "Luminaires";
    form.categoryLabels = {"App shot", "Renders"};
    form.formatKey = "tiff";
    form.formatLabel = "TIFF";
    return form;
}

// Pins the order of precedence: a drive that is not connected or not responding hides a missing
// choice, and a missing choice hides a check in progress. A complete form during a check already
// reads as the finished sentence, yet canStart stays false until the drive is connected.
TEST(SummaryOf, ReadsEveryStateOfTheFormAndDrive) {
    struct Case {
        const char* name;
        std::function<void(SummaryInput&)> change;
        driveState drive;
        QStringList parts;
        bool canStart;
    };
    // Fixed words and chosen values alternate, with the values at indexes 1, 3 and 5. The product
    // sits in lower case inside part 4, a fixed-words part, because the SKU family is worded
    // together with it. The hints and drive messages are a single part instead.
    const QStringList example = {"Copies the newest ",
                                 "App shot and Renders (TIFF only)",
                                 " for ",
                                 "Tavor Studio and Verenne Solace",
                                 " luminaires, ",
                                 "2026",
                                 "."};
    // Copies the example and swaps one part, so a case also proves that the other six stay as they
    // were: with(3, "4 brands") changes the brands and nothing else.
    auto with = [&example](int index, const QString& text) {
        QStringList parts = example;
        parts[index] = text;
        return parts;
    };
    // The edges worth keeping: three brands are named and four are counted; the SKU loses its
    // outer blanks but keeps its letter case, so "  tq318\t" reads "tq318"; a SKU of blanks alone
    // reads like none; and the "all" format drops the bracketed file type.
    const Case cases[] = {
        {"nothing chosen",
         [](SummaryInput& f) { f = SummaryInput{}; },
         driveConnected,
         {"To start, choose a year, at least one brand, a product type and at least one "
          "category."},
         false},
        {"only the category missing",
         [](SummaryInput& f) { f.categoryLabels.clear(); },
         driveConnected,
         {"To start, choose at least one category."},
         false},
        {"year and product missing",
         [](SummaryInput& f) {
             // Two gaps out of four: the hint names just the missing choices, in the form's order,
             // joined by "and".
             f.year.clear();
             f.product.clear();
         },
         driveConnected,
         {"To start, choose a year and a product type."},
         false},
        {"not connected wins over a missing choice",
         [](SummaryInput& f) { f.brandLabels.clear(); },
         driveNotConnected,
         {"LucidLink is not connected. Open LucidLink, then press Refresh."},
         false},
        {"not responding wins over a missing choice",
         [](SummaryInput& f) {
             f.brandLabels.clear();
             f.year.clear();
         },
         driveNotResponding,
         {"LucidLink is not responding. Check the connection, then press Refresh."},
         false},
        {"a missing choice while checking",
         [](SummaryInput& f) { f.brandLabels.clear(); },
         driveChecking,
         {"To start, choose at least one brand."},
         false},
        {"the worked example", [](SummaryInput&) {}, driveConnected, example, true},
        {"all image files", [](SummaryInput& f) { f.formatKey = "all"; }, driveConnected,
         with(1, "App shot and Renders"), true},
        {"published", [](SummaryInput& f) { f.published = true; }, driveConnected,
         with(0, "Copies the published "), true},
        {"three brands named",
         [](SummaryInput& f) {
             f.brandLabels = {"Tavor Studio", "Tavor Select", "Tavor Chroma"};
         },
         driveConnected, with(3, "Tavor Studio, Tavor Select and Tavor Chroma"), true},
        {"four brands counted",
         [](SummaryInput& f) {
             f.brandLabels = {"A", "B", "C", "D"};
         },
         driveConnected, with(3, "4 brands"), true},
        {"SKU family", [](SummaryInput& f) { f.sku = "  tq318\t"; }, driveConnected,
         with(4, " luminaires in the tq318 family, "), true},
        {"blank SKU", [](SummaryInput& f) { f.sku = "   "; }, driveConnected, example, true},
        {"fans", [](SummaryInput& f) { f.product = "Fans"; }, driveConnected, with(4, " fans, "),
         true},
        {"not connected", [](SummaryInput&) {}, driveNotConnected, {kNotConnected}, false},
        {"not responding", [](SummaryInput&) {}, driveNotResponding, {kNotResponding}, false},
        {"still checking", [](SummaryInput&) {}, driveChecking, example, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a change made by one never reaches the next.
        SummaryInput form = completeForm();
        c.change(form);
        const SummaryResult result = summaryOf(form, c.drive);
        EXPECT_EQ(result.parts, c.parts);
        EXPECT_EQ(result.canStart, c.canStart);
    }
}

TEST(SummaryOf, ValuesAreOddPartsInTheForegroundColour) {
    const QStringList parts = summaryOf(completeForm(), driveConnected).parts;
    ASSERT_EQ(parts.size(), 7);
    // Indexes 1, 3 and 5 hold the values and take the foreground colour; 0, 2, 4 and 6 are muted.
    // The size is asserted first because the rule is only meaningful for the seven-part sentence.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(summaryPartColor(i), i % 2 == 1 ? "foreground" : "pixhaul-muted");
    }
}

// The real record with its form, without filespace checks (they would change the drive).
class SummaryOnApp : public ::testing::Test {
  protected:
    // Runs once, before the first window of the suite is built.
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    // Also called by hand to get a fresh record in the middle of a test. The new window is built
    // before the old one is released, and a_ keeps the old record alive until it is reassigned.
    // When the framework calls it, a failed assertion here keeps the test body from running, so
    // the tests can use these widgets without null checks.
    void SetUp() override {
        screen_ = std::make_unique<testing::TestWindow>(testing::TestWindow::ChecksOff{});
        a_ = screen_->a;
        ASSERT_TRUE(a_->footer.summary && a_->footer.runBtn && a_->footer.summaryDest);
        ASSERT_TRUE(a_->form.year && a_->form.brands && a_->form.product && a_->form.format &&
                    a_->form.versions && a_->form.sku);
        ASSERT_EQ(a_->form.categories.size(), 5);
    }

    // Year, product, file type and version come preselected; add a brand and a category.
    void completeTheForm() {
        a_->form.brands->setSelected("tavor_studio", true);
        a_->form.categories[1]->setChecked(true);  // Renders
        // Redraws explicitly, so that the sentence and the button match the form as soon as this
        // returns.
        a_->check.refreshSummary();
    }

    // Stands in for the outcome of a filespace check, which this window does not run by itself.
    // The redraw is part of the helper, so a test can read the sentence straight after it.
    void setDrive(driveState state) {
        a_->check.setDrive(state, "/Volumes/artvault-working");
        a_->check.refreshSummary();
    }

    QString sentence() const { return a_->footer.summary->plainText(); }

    std::unique_ptr<testing::TestWindow> screen_;
    std::shared_ptr<app> a_;
};

// Year and product type are preselected, so the hint names only the other two choices. The
// destination line is tested with isHidden, which reports an explicit hide and does not depend on
// the window being on screen.
TEST_F(SummaryOnApp, DefaultsAskForBrandAndCategoryWithTheButtonOff) {
    EXPECT_EQ(sentence(), "To start, choose at least one brand and at least one category.");
    EXPECT_FALSE(a_->footer.runBtn->isEnabled());
    EXPECT_FALSE(a_->footer.summaryDest->isHidden());
}

TEST_F(SummaryOnApp, ButtonFollowsTheDriveState) {
    completeTheForm();
    struct Case {
        driveState drive;
        QString start;
        bool enabled;
    };
    // Connected comes a second time at the end to show that the button comes back on after the
    // drive was lost. Checking and connected share the same opening words, so there only the
    // button tells them apart.
    const Case cases[] = {
        {driveChecking, kConnectedWords, false},   {driveConnected, kConnectedWords, true},
        {driveNotConnected, kNotConnected, false}, {driveNotResponding, kNotResponding, false},
        {driveConnected, kConnectedWords, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.drive));
        setDrive(c.drive);
        EXPECT_TRUE(sentence().startsWith(c.start)) << sentence().toStdString();
        EXPECT_EQ(a_->footer.runBtn->isEnabled(), c.enabled);
    }
}

TEST_F(SummaryOnApp, ButtonIsOffWhileAnyChoiceIsMissing) {
    struct Case {
        const char* name;
        std::function<void(app&)> unset;
        QString sentence;
    };
    // Each case takes back a single choice from a complete form. Index -1 leaves a combo box with
    // nothing selected, and categories[1] is the one box completeTheForm ticks, so clearing it
    // leaves no category at all.
    const Case cases[] = {
        {"no year", [](app& a) { a.form.year->setCurrentIndex(-1); }, "To start, choose a year."},
        {"no brand", [](app& a) { a.form.brands->setSelected("tavor_studio", false); },
         "To start, choose at least one brand."},
        {"no product type", [](app& a) { a.form.product->setCurrentIndex(-1); },
         "To start, choose a product type."},
        {"no category", [](app& a) { a.form.categories[1]->setChecked(false); },
         "To start, choose at least one category."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh record for every case
        setDrive(driveConnected);
        completeTheForm();
        // Proves the button was on beforehand; otherwise the final check could pass on a form that
        // was never complete.
        ASSERT_TRUE(a_->footer.runBtn->isEnabled());
        c.unset(*a_);
        a_->check.refreshSummary();
        EXPECT_EQ(sentence(), c.sentence);
        EXPECT_FALSE(a_->footer.runBtn->isEnabled());
    }
}

// Ties the pure sentence to the real widgets: labels, file type and year are read from the form,
// and each part reaches the screen as a segment with its own colour.
TEST_F(SummaryOnApp, SentenceReadsTheFormWithColouredParts) {
    setDrive(driveConnected);
    completeTheForm();
    a_->form.categories[0]->setChecked(true);  // App shot
    a_->form.brands->setSelected("verenne_solace", true);
    // Looked up by label, so the test does not rely on the order of the entries. A label that is
    // absent would give -1 and clear the selection, and for the year that turns the sentence into
    // a hint.
    a_->form.format->setCurrentIndex(a_->form.format->findText("TIFF"));
    a_->form.year->setCurrentIndex(a_->form.year->findText("2026"));
    a_->check.refreshSummary();
    EXPECT_EQ(sentence(),
              "Copies the newest App shot and Renders (TIFF only) for Tavor Studio and "
              "Verenne Solace luminaires, 2026.");
    const std::vector<RichSegment>& segments = a_->footer.summary->segments();
    ASSERT_EQ(segments.size(), 7u);
    EXPECT_EQ(segments[3].text, "Tavor Studio and Verenne Solace");
    EXPECT_EQ(segments[3].color, "foreground");
    EXPECT_EQ(segments[4].color, "pixhaul-muted");

    // Presses the option by its label, the way a user would, instead of setting its state from
    // code.
    for (QAbstractButton* option : a_->form.versions->buttons())
        if (option->text() == "Published only") option->click();
    a_->check.refreshSummary();
    EXPECT_TRUE(sentence().startsWith("Copies the published ")) << sentence().toStdString();
}

TEST_F(SummaryOnApp, UserTextIsShownLiterally) {
    setDrive(driveConnected);
    completeTheForm();
    // Has both a tag and an entity: read as markup, the tags would vanish and "&amp;" would shrink
    // to "&", so any interpretation changes the text compared below.
    const QString hostile = QStringLiteral("<b>x</b>&amp;<img src=y>");
    a_->form.sku->setText(hostile);
    a_->check.refreshSummary();
    EXPECT_EQ(a_->footer.summary->segments().at(4).text,
              " luminaires in the " + hostile + " family, ");
    EXPECT_TRUE(sentence().contains(hostile));
    // The SKU is optional free text, so odd characters in it do not make the form incomplete.
    EXPECT_TRUE(a_->footer.runBtn->isEnabled());
}

// Sets updateSummary apart from refreshSummary: it leaves the sentence alone while a run or a
// check is under way and redraws it once both are over. The test changes the SKU in each busy
// phase, expects no change, and then repeats the call when idle.
TEST_F(SummaryOnApp, UpdateWaitsForRunsAndChecksToEnd) {
    setDrive(driveConnected);
    completeTheForm();
    const TempTree home;
    // Points the run at a temporary folder, which lives until the test ends, instead of the user's
    // real destination.
    a_->services.destBase = home.path("pix-hauled");
    // A press starts a real run (it ends as soon as the engine finds no filespace there); a
    // Refresh a real check whose task waits until the case ends.
    std::vector<std::function<void()>> heldChecks;
    // Each setter starts one kind of work with true and waits for its end with false, so the loop
    // below treats both alike. An ASSERT inside returns from the setter only, not from the test.
    const std::function<void(bool)> busySetters[] = {
        [this](bool on) {
            if (on) {
                a_->run.start();
                ASSERT_TRUE(a_->run.running());
                return;
            }
            // Waits for the run to end and for its control to go inactive as well, so nothing of
            // it is left when the next setter begins.
            ASSERT_TRUE(eventually(
                [this] { return !a_->run.running() && !a_->run.control().active(); }, 10s));
            setDrive(driveConnected);  // the run found the filespace gone
        },
        [&](bool on) {
            if (on) {
                a_->services.probe = testing::everythingProbes("/Volumes/artvault-working");
                // The real spawn is kept aside while a version that only stores its task takes its
                // place. The check has then begun but cannot finish, so the busy phase lasts as
                // long as the test needs and does not depend on timing.
                const auto spawn = a_->services.spawn;
                a_->services.spawn = [&](std::function<void()> task) {
                    heldChecks.push_back(std::move(task));
                };
                // The window was built with checks off, so they have to be allowed before refresh
                // can start one.
                a_->check.allowChecks();
                a_->check.refresh();
                // Put back at once, since the held task itself goes through the real spawn when
                // the setter is switched off.
                a_->services.spawn = spawn;
                // Exactly one stored task shows that the refresh did start a check; with none, the
                // busy phase would be an idle one.
                ASSERT_EQ(heldChecks.size(), 1u);
                return;
            }
            // Hands the held task on to run for real. The list is cleared afterwards because its
            // entries have been moved from.
            for (std::function<void()>& task : heldChecks) a_->services.spawn(std::move(task));
            heldChecks.clear();
            ASSERT_TRUE(eventually([this] { return !a_->check.checking(); }, testing::kCheckEnds));
        },
    };
    for (const std::function<void(bool)>& busy : busySetters) {
        busy(true);
        // Read after the work has begun, because a run or a check may change what is shown by
        // starting.
        const QString before = sentence();
        a_->form.sku->setText("tq318");
        a_->check.updateSummary();
        EXPECT_EQ(sentence(), before);
        // Cleared while still busy, so the SKU is gone from the form before the work ends and the
        // next round starts from the same form.
        a_->form.sku->clear();
        busy(false);
    }
    // The same text and the same call now do change the sentence, which shows that the work under
    // way held it back before, not a call that does nothing.
    a_->form.sku->setText("tq318");
    a_->check.updateSummary();
    EXPECT_TRUE(sentence().contains("in the tq318 family")) << sentence().toStdString();
}

// A background task never redraws the sentence itself: it posts the refresh through the one
// seam, and the refresh lands on the UI thread.
TEST_F(SummaryOnApp, RefreshFromABackgroundTaskLandsOnTheUiThread) {
    setDrive(driveConnected);
    completeTheForm();
    // As a run shows it: the stop hint, no destination line, the button managed elsewhere.
    a_->check.setSummary({"Stopping removes the file being copied right now."});
    a_->footer.summaryDest->hide();
    a_->footer.runBtn->setEnabled(false);
    // The thread only posts. Its copies of the shared pointer keep the record alive until the
    // posted refresh has run, and the form's widgets are touched by that refresh alone.
    std::thread task([a = a_] { a->ui.post([a] { a->check.refreshSummary(); }); });
    // Joining here blocks the UI thread, so post must return without waiting for the refresh. The
    // refresh gets its turn in the wait that follows, which lets the UI thread handle its events.
    task.join();
    ASSERT_TRUE(eventually([this] { return a_->footer.runBtn->isEnabled(); }));
    EXPECT_TRUE(sentence().startsWith(kConnectedWords)) << sentence().toStdString();
    EXPECT_FALSE(a_->footer.summaryDest->isHidden());
}

}  // namespace
}  // namespace pixhaul::ui
