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

#include "ui/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/widgets/rich_text.h"
#include "ui/summary/join_natural.h"
#include "ui/summary/summary_text.h"
#include "ui/theme/theme.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;

const QString kConnectedWords = QStringLiteral("Copies the newest");
const QString kNotConnected =
    QStringLiteral("LucidLink is not connected. Open LucidLink, then press Refresh.");
const QString kNotResponding =
    QStringLiteral("LucidLink is not responding. Check the connection, then press Refresh.");

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QTest::qWait(5);
    }
    return true;
}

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
summaryInput completeForm() {
    summaryInput form;
    form.year = "2026";
    form.brandLabels = {"Tavor Studio", "Verenne Solace"};
    form.product = "Luminaires";
    form.categoryLabels = {"App shot", "Renders"};
    form.formatKey = "tiff";
    form.formatLabel = "TIFF";
    return form;
}

TEST(SummaryOf, ReadsEveryStateOfTheFormAndDrive) {
    struct Case {
        const char* name;
        std::function<void(summaryInput&)> change;
        driveState drive;
        QStringList parts;
        bool canStart;
    };
    const QStringList example = {"Copies the newest ",
                                 "App shot and Renders (TIFF only)",
                                 " for ",
                                 "Tavor Studio and Verenne Solace",
                                 " luminaires, ",
                                 "2026",
                                 "."};
    auto with = [&example](int index, const QString& text) {
        QStringList parts = example;
        parts[index] = text;
        return parts;
    };
    const Case cases[] = {
        {"nothing chosen",
         [](summaryInput& f) { f = summaryInput{}; },
         driveConnected,
         {"To start, choose a year, at least one brand, a product type and at least one "
          "category."},
         false},
        {"only the category missing",
         [](summaryInput& f) { f.categoryLabels.clear(); },
         driveConnected,
         {"To start, choose at least one category."},
         false},
        {"year and product missing",
         [](summaryInput& f) {
             f.year.clear();
             f.product.clear();
         },
         driveConnected,
         {"To start, choose a year and a product type."},
         false},
        {"missing wins over the drive",
         [](summaryInput& f) { f.brandLabels.clear(); },
         driveNotConnected,
         {"To start, choose at least one brand."},
         false},
        {"the worked example", [](summaryInput&) {}, driveConnected, example, true},
        {"all image files", [](summaryInput& f) { f.formatKey = "all"; }, driveConnected,
         with(1, "App shot and Renders"), true},
        {"published", [](summaryInput& f) { f.published = true; }, driveConnected,
         with(0, "Copies the published "), true},
        {"three brands named",
         [](summaryInput& f) {
             f.brandLabels = {"Tavor Studio", "Tavor Select", "Tavor Chroma"};
         },
         driveConnected, with(3, "Tavor Studio, Tavor Select and Tavor Chroma"), true},
        {"four brands counted",
         [](summaryInput& f) {
             f.brandLabels = {"A", "B", "C", "D"};
         },
         driveConnected, with(3, "4 brands"), true},
        {"SKU family", [](summaryInput& f) { f.sku = "  tq318\t"; }, driveConnected,
         with(4, " luminaires in the tq318 family, "), true},
        {"blank SKU", [](summaryInput& f) { f.sku = "   "; }, driveConnected, example, true},
        {"fans", [](summaryInput& f) { f.product = "Fans"; }, driveConnected, with(4, " fans, "),
         true},
        {"not connected", [](summaryInput&) {}, driveNotConnected, {kNotConnected}, false},
        {"not responding", [](summaryInput&) {}, driveNotResponding, {kNotResponding}, false},
        {"still checking", [](summaryInput&) {}, driveChecking, example, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        summaryInput form = completeForm();
        c.change(form);
        const summaryResult result = summaryOf(form, c.drive);
        EXPECT_EQ(result.parts, c.parts);
        EXPECT_EQ(result.canStart, c.canStart);
    }
}

TEST(SummaryOf, ValuesAreOddPartsInTheForegroundColour) {
    const QStringList parts = summaryOf(completeForm(), driveConnected).parts;
    ASSERT_EQ(parts.size(), 7);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(summaryPartColor(i), i % 2 == 1 ? "foreground" : "pixhaul-muted");
    }
}

// The real record with its form, without filespace checks (they would change the drive).
class SummaryOnApp : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    void SetUp() override {
        built_ = newApp(&window_);
        a_ = built_.a;
        window_.setCentralWidget(built_.root);
        ASSERT_TRUE(a_->summary && a_->runBtn && a_->summaryDest);
        ASSERT_TRUE(a_->year && a_->brands && a_->product && a_->format && a_->versions && a_->sku);
        ASSERT_EQ(a_->categories.size(), 5);
    }

    // Year, product, file type and version come preselected; add a brand and a category.
    void completeTheForm() {
        a_->brands->setSelected("tavor_studio", true);
        a_->categories[1]->setChecked(true);  // Renders
        a_->refreshSummary();
    }

    void setDrive(driveState state) {
        a_->setDrive(state, "/Volumes/artvault-working");
        a_->refreshSummary();
    }

    QString sentence() const { return a_->summary->plainText(); }

    QMainWindow window_;
    newAppResult built_;
    std::shared_ptr<app> a_;
};

TEST_F(SummaryOnApp, DefaultsAskForBrandAndCategoryWithTheButtonOff) {
    EXPECT_EQ(sentence(), "To start, choose at least one brand and at least one category.");
    EXPECT_FALSE(a_->runBtn->isEnabled());
    EXPECT_FALSE(a_->summaryDest->isHidden());
}

TEST_F(SummaryOnApp, ButtonFollowsTheDriveState) {
    completeTheForm();
    struct Case {
        driveState drive;
        QString start;
        bool enabled;
    };
    const Case cases[] = {
        {driveChecking, kConnectedWords, false},   {driveConnected, kConnectedWords, true},
        {driveNotConnected, kNotConnected, false}, {driveNotResponding, kNotResponding, false},
        {driveConnected, kConnectedWords, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.drive));
        setDrive(c.drive);
        EXPECT_TRUE(sentence().startsWith(c.start)) << sentence().toStdString();
        EXPECT_EQ(a_->runBtn->isEnabled(), c.enabled);
    }
}

TEST_F(SummaryOnApp, ButtonIsOffWhileAnyChoiceIsMissing) {
    struct Case {
        const char* name;
        std::function<void(app&)> unset;
        QString sentence;
    };
    const Case cases[] = {
        {"no year", [](app& a) { a.year->setCurrentIndex(-1); }, "To start, choose a year."},
        {"no brand", [](app& a) { a.brands->setSelected("tavor_studio", false); },
         "To start, choose at least one brand."},
        {"no product type", [](app& a) { a.product->setCurrentIndex(-1); },
         "To start, choose a product type."},
        {"no category", [](app& a) { a.categories[1]->setChecked(false); },
         "To start, choose at least one category."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh record for every case
        setDrive(driveConnected);
        completeTheForm();
        ASSERT_TRUE(a_->runBtn->isEnabled());
        c.unset(*a_);
        a_->refreshSummary();
        EXPECT_EQ(sentence(), c.sentence);
        EXPECT_FALSE(a_->runBtn->isEnabled());
    }
}

TEST_F(SummaryOnApp, SentenceReadsTheFormWithColouredParts) {
    setDrive(driveConnected);
    completeTheForm();
    a_->categories[0]->setChecked(true);  // App shot
    a_->brands->setSelected("verenne_solace", true);
    a_->format->setCurrentIndex(a_->format->findText("TIFF"));
    a_->year->setCurrentIndex(a_->year->findText("2026"));
    a_->refreshSummary();
    EXPECT_EQ(sentence(),
              "Copies the newest App shot and Renders (TIFF only) for Tavor Studio and "
              "Verenne Solace luminaires, 2026.");
    const std::vector<richSegment>& segments = a_->summary->segments();
    ASSERT_EQ(segments.size(), 7u);
    EXPECT_EQ(segments[3].text, "Tavor Studio and Verenne Solace");
    EXPECT_EQ(segments[3].color, "foreground");
    EXPECT_EQ(segments[4].color, "pixhaul-muted");

    for (QAbstractButton* option : a_->versions->buttons())
        if (option->text() == "Published only") option->click();
    a_->refreshSummary();
    EXPECT_TRUE(sentence().startsWith("Copies the published ")) << sentence().toStdString();
}

TEST_F(SummaryOnApp, UserTextIsShownLiterally) {
    setDrive(driveConnected);
    completeTheForm();
    const QString hostile = QStringLiteral("<b>x</b>&amp;<img src=y>");
    a_->sku->setText(hostile);
    a_->refreshSummary();
    EXPECT_EQ(a_->summary->segments().at(4).text, " luminaires in the " + hostile + " family, ");
    EXPECT_TRUE(sentence().contains(hostile));
    EXPECT_TRUE(a_->runBtn->isEnabled());
}

TEST_F(SummaryOnApp, UpdateWaitsForRunsAndChecksToEnd) {
    setDrive(driveConnected);
    completeTheForm();
    const QString before = sentence();
    for (std::atomic<bool>* busy : {&a_->running, &a_->checking}) {
        *busy = true;
        a_->sku->setText("tq318");
        a_->updateSummary();
        EXPECT_EQ(sentence(), before);
        a_->sku->clear();
        *busy = false;
    }
    a_->sku->setText("tq318");
    a_->updateSummary();
    EXPECT_TRUE(sentence().contains("in the tq318 family")) << sentence().toStdString();
}

TEST_F(SummaryOnApp, RefreshFromABackgroundTaskLandsOnTheUiThread) {
    setDrive(driveConnected);
    completeTheForm();
    // As a run shows it: the stop hint, no destination line, the button managed elsewhere.
    a_->setSummary({"Stopping removes the file being copied right now."});
    a_->summaryDest->hide();
    a_->runBtn->setEnabled(false);
    std::thread task([a = a_] { a->refreshSummary(); });
    task.join();
    ASSERT_TRUE(eventually([this] { return a_->runBtn->isEnabled(); }));
    EXPECT_TRUE(sentence().startsWith(kConnectedWords)) << sentence().toStdString();
    EXPECT_FALSE(a_->summaryDest->isHidden());
}

}  // namespace
}  // namespace pixhaul::ui
