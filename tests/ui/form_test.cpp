// The selection form on the real app record: its readers, its defaults and callbacks, the
// file type tag, greying out, geometry, keyboard order and the names screen readers read.
// The filespace probes are replaced by ones over an empty temporary folder, so the first
// check ends "not connected" at once and nothing outside the test is touched.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/form/form_view.h"
#include "ui/hover/hover_tip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using pixhaul::testing::eventually;
using Strings = std::vector<std::string>;

// Where `widget` lies inside `ancestor`.
QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
    // The ancestor must be a parent, at some depth, of the widget, since mapTo walks up the parent
    // chain. The result is in the ancestor's coordinates, so widgets from different cells can be
    // compared. QRect's right() and bottom() name the last unit inside, which is why the tests
    // below add 1 to get the true edge.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Each test gets its own window, folder and counter. Tests read the counter before an action and
// compare afterwards, which is how they know that a check really ran.
class FormTest : public ::testing::Test {
  protected:
    // The theme goes on the application object once, before the first window is built, so qApp
    // must already exist when the suite starts.
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    // Waiting for the first check to end gives every test a settled counter and an idle form. A
    // fatal failure here makes googletest skip the test body, so tests can use the pointers
    // without checking them.
    void SetUp() override {
        window = std::make_unique<testing::TestWindow>(
            testing::servicesWith(testing::unmountedProbes(tree.path(), &detects)));
        // The raw pointers set here and below are borrowed: nothing in this fixture deletes them.
        win = window->win;
        a = window->a;
        ASSERT_TRUE(a);
        form = window->part("form");
        ASSERT_TRUE(form);
        // The first check ended.
        ASSERT_TRUE(eventually([this] { return !a->check.checking(); }, testing::kCheckEnds));
    }

    // Needed before measuring geometry, moving focus or asking isVisible(). The ASSERT returns
    // from this helper only, so a failed show marks the test as failed while its body still runs
    // on.
    void showWindow() { ASSERT_TRUE(window->show()); }

    // Every input of the form, the brand field and the Refresh button.
    QList<QWidget*> inputs() const {
        // Labels and the file type tag are left out because they show greying by colour, not by
        // isEnabled(), and are checked apart from these.
        QList<QWidget*> all{a->form.year,    a->form.brands->field, a->form.product,
                            a->form.format,  a->form.sku,           a->form.family,
                            a->form.flatten, a->header.refreshBtn};
        for (QCheckBox* box : a->form.categories) all << box;
        for (QAbstractButton* option : a->form.versions->buttons()) all << option;
        return all;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // folder and the counter outlive the window whose probes use them.
    pixhaul::testing::TempTree tree;
    // Atomic, so a probe may count on another thread while a test reads the value.
    std::atomic<int> detects{0};
    std::unique_ptr<testing::TestWindow> window;
    QMainWindow* win = nullptr;
    std::shared_ptr<app> a;
    QWidget* form = nullptr;
};

TEST_F(FormTest, DefaultsAreChosenAndTheRestIsEmpty) {
    // The expected year comes from the same fixed test day as the window's, so the result does not
    // change with the calendar.
    const QString thisYear = QString::number(worker::LocalYear(testing::testToday()));
    // findText gives -1 when the year is not offered. The expected index is then the last entry,
    // so a list of two years would give 1.
    const int at = a->form.year->findText(thisYear);
    EXPECT_EQ(a->form.year->currentIndex(), at >= 0 ? at : a->form.year->count() - 1);
    EXPECT_EQ(a->form.product->currentText(), "Luminaires");
    EXPECT_EQ(a->form.format->currentText(), "All image files");
    ASSERT_EQ(a->form.versions->buttons().size(), 2);
    EXPECT_EQ(a->form.versions->checkedButton()->text(), "Newest version");
    EXPECT_EQ(a->form.versions->buttons()[1]->text(), "Published only");
    EXPECT_TRUE(a->form.versions->exclusive());
    for (QCheckBox* box : a->form.categories)
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_TRUE(a->form.sku->text().isEmpty());
    EXPECT_EQ(a->form.sku->placeholderText(), "Optional, for example tq318");
    EXPECT_FALSE(a->form.family->isChecked());
    EXPECT_FALSE(a->form.flatten->isChecked());
    EXPECT_EQ(a->form.family->text(), "Group the family in its own folder");
    EXPECT_EQ(a->form.flatten->text(), "One folder per category");
    for (QComboBox* select : {a->form.year, a->form.product, a->form.format})
        EXPECT_EQ(select->placeholderText(), "(Select one)");
    // isHidden() tells whether the tag itself was hidden. isVisible() would be false for every
    // child here, because this test does not show the window.
    EXPECT_FALSE(a->form.formatTag->isHidden());
    EXPECT_EQ(a->form.formatTag->text(), "TIFF, JPEG, PNG, AVIF, WebP");
    EXPECT_EQ(a->form.brands->folders(), Strings{});
}

// Other tests pick entries by index and rely on this order: file type 1 is TIFF and 5 is WebP,
// category 0 is App shot and 4 is PPID images.
TEST_F(FormTest, OptionsFollowTheTablesInOrder) {
    QStringList formats;
    for (int i = 0; i < a->form.format->count(); ++i) formats << a->form.format->itemText(i);
    EXPECT_EQ(formats, QStringList({"All image files", "TIFF", "JPEG", "PNG", "AVIF", "WebP"}));
    QStringList categories;
    for (QCheckBox* box : a->form.categories) categories << box->text();
    EXPECT_EQ(categories, QStringList({"App shot", "Renders", "Light expression", "Photography",
                                       "PPID images"}));
}

// The form takes today from its services, never from the system clock: the years it offers
// and the one it chooses first follow the day the window is given.
TEST(FormYears, FollowTheDayTheServicesGive) {
    installAppTheme(*qApp);
    // Converts a year and month to noon on the first day, local time. Noon keeps the date well
    // away from midnight, where a small shift would land on another day or even another year.
    const auto noonOf = [](int year, int month) {
        std::tm noon{};
        // std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and
        // 0.
        noon.tm_year = year - 1900;
        noon.tm_mon = month - 1;
        noon.tm_mday = 1;
        noon.tm_hour = 12;
        // A negative value lets mktime work out whether summer time applies. A fixed 0 would move
        // the June case by an hour where it does.
        noon.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&noon));
    };
    struct Case {
        int year, month;
        QStringList offered;
        QString chosen;
    };
    // The offered list starts at 2026 in each case and ends at the given year or 2027, whichever
    // is later. That is why January 2026 still offers 2027, and 2031 offers six years.
    const Case cases[] = {
        {2026, 1, {"2026", "2027"}, "2026"},
        {2027, 12, {"2026", "2027"}, "2027"},
        {2031, 6, {"2026", "2027", "2028", "2029", "2030", "2031"}, "2031"},
        // Before the first year folder (a clock set wrong): the last year offered.
        {2019, 6, {"2026", "2027"}, "2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // Declared before the window, so the folder is removed only after the window is gone.
        const testing::TempTree tree;
        Services services = testing::servicesWith(testing::unmountedProbes(tree.path()));
        // The day is captured by value because the services are moved into the window and asked
        // later. The clock has to be replaced before the window is built, since the year list is
        // read straight afterwards.
        services.now = [day = noonOf(c.year, c.month)] { return day; };
        testing::TestWindow window(std::move(services));
        QStringList offered;
        for (int i = 0; i < window.a->form.year->count(); ++i)
            offered << window.a->form.year->itemText(i);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(window.a->form.year->currentText(), c.chosen);
        // Lets the check finish before this round's window and folder are destroyed.
        EXPECT_TRUE(eventually([&] { return !window.a->check.checking(); }, testing::kCheckEnds));
    }
}

// A year list without the current year: the last year is chosen, through the normal
// selection update (so yearChanged runs for it).
TEST_F(FormTest, MissingCurrentYearSelectsTheLastYear) {
    {
        // Clearing and refilling a combo box changes its current index and would emit signals,
        // which could start checks and disturb the counter. The block ends with this scope, so the
        // selection made by selectDefaults is heard again.
        const QSignalBlocker quiet(a->form.year);
        a->form.year->clear();
        a->form.year->addItems({"1990", "1991", "1992"});
        // Adding items to an empty combo box selects the first one. Going back to -1 leaves no
        // choice, so the default selection is a real change, from -1 to 2.
        a->form.year->setCurrentIndex(-1);
    }
    const int before = detects;
    a->form.selectDefaults();
    EXPECT_EQ(a->form.year->currentText(), "1992");
    // yearChanged ran: with no cached result for 1992 it starts a check.
    EXPECT_TRUE(eventually([&] { return detects > before; }));
}

TEST_F(FormTest, YearChangeStartsACheck) {
    ASSERT_GE(a->form.year->count(), 2);
    const int before = detects;
    // Picks an index that differs from the current one, because setting the same index emits
    // nothing: 0 becomes 1, and anything else becomes 0.
    a->form.year->setCurrentIndex(a->form.year->currentIndex() == 0 ? 1 : 0);
    // Both conditions are needed. An idle state alone could be the one from before the change, and
    // a higher count alone could be seen while the check is still running.
    EXPECT_TRUE(
        eventually([&] { return detects > before && !a->check.checking(); }, testing::kCheckEnds));
}

TEST_F(FormTest, ReadersTurnChoicesIntoKeys) {
    struct testCase {
        const char* name;
        std::vector<int> ticked;  // category boxes to tick
        // These replace the entries of the product select, so the key has to be found from the
        // label's text and not from its position in the usual list.
        QStringList productOptions;
        int product;  // index, -1 none
        int format;   // index, -1 none
        Strings keys;
        Strings labels;
        std::string productKey;
        std::string formatKey;
    };
    // Keys come out in table order, not in the order of ticking: ticking 4 and then 0 gives
    // app_shot before ppid_images. No product, or a label the tables do not know, gives an empty
    // key, while no file type reads as "all".
    const testCase cases[] = {
        {"nothing chosen", {}, {"Luminaires"}, -1, -1, {}, {}, "", "all"},
        {"defaults", {}, {"Luminaires"}, 0, 0, {}, {}, "luminaires", "all"},
        {"first and last category",
         {4, 0},
         {"Luminaires", "Fans"},
         1,
         1,
         {"app_shot", "ppid_images"},
         {"App shot", "PPID images"},
         "fans",
         "tiff"},
        {"all categories",
         {0, 1, 2, 3, 4},
         {"Luminaires", "Fans"},
         0,
         5,
         {"app_shot", "renders", "light_expression", "photography", "ppid_images"},
         {"App shot", "Renders", "Light expression", "Photography", "PPID images"},
         "luminaires",
         "webp"},
        {"unknown product label",
         {2},
         {"Lamps"},
         0,
         3,
         {"light_expression"},
         {"Light expression"},
         "",
         "png"},
    };
    for (const testCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one form, so ticks left by the case before must go first.
        for (QCheckBox* box : a->form.categories) box->setChecked(false);
        for (int i : c.ticked) a->form.categories[i]->setChecked(true);
        a->form.product->clear();
        a->form.product->addItems(c.productOptions);
        // Set even for -1, because refilling the cleared select has already chosen its first
        // entry.
        a->form.product->setCurrentIndex(c.product);
        a->form.format->setCurrentIndex(c.format);
        const ChosenCategories chosen = a->form.categoryKeys();
        EXPECT_EQ(chosen.keys, c.keys);
        EXPECT_EQ(chosen.labels, c.labels);
        EXPECT_EQ(a->form.productKey(), c.productKey);
        EXPECT_EQ(a->form.formatKey(), c.formatKey);
    }
}

// Each control reaches the summary through its change callback; the two folder options do
// not, because the sentence leaves the folder layout out.
TEST_F(FormTest, ChangesReachTheSummary) {
    a->check.setDrive(driveConnected, tree.path());  // a full sentence, which names every choice
    a->form.brands->setSelected("tavor_studio", true);
    a->check.refreshSummary();
    // Delivers queued events first, so an update that was posted and not made at once is included.
    // The sentence is stored in styled segments, which are joined here to compare plain text.
    const auto shown = [&] {
        QCoreApplication::sendPostedEvents();
        QString text;
        for (const RichSegment& segment : a->footer.summary->segments()) text += segment.text;
        return text;
    };
    struct step {
        const char* name;
        std::function<void()> act;
        bool changes;
    };
    // The steps build on each other and must stay in order: the two untick steps undo earlier
    // ticks, and the second keystroke extends the first from "t" to "tq".
    const step steps[] = {
        {"tick a category", [&] { a->form.categories[1]->click(); }, true},
        {"tick family", [&] { a->form.family->click(); }, false},
        {"tick flatten", [&] { a->form.flatten->click(); }, false},
        {"first keystroke", [&] { QTest::keyClick(a->form.sku, Qt::Key_T); }, true},
        {"second keystroke", [&] { QTest::keyClick(a->form.sku, Qt::Key_Q); }, true},
        {"published only", [&] { a->form.versions->buttons()[1]->click(); }, true},
        {"one file type", [&] { a->form.format->setCurrentIndex(1); }, true},
        {"untick family", [&] { a->form.family->click(); }, false},
        {"untick the category", [&] { a->form.categories[1]->click(); }, true},
    };
    for (const step& st : steps) {
        SCOPED_TRACE(st.name);
        // Read again for each step, so a step is compared with the state just before it and not
        // with the start.
        const QString before = shown();
        st.act();
        const QString after = shown();
        EXPECT_EQ(after != before, st.changes) << after.toStdString();
    }
}

TEST_F(FormTest, FileTypeTagShowsOnlyForAllImageFilesAfterTheText) {
    showWindow();
    QWidget* cell = a->form.formatTag->parentWidget();
    // geometry() is relative to the parent, so the subtraction below is a true distance only while
    // the tag and the select share one parent.
    ASSERT_EQ(a->form.format->parentWidget(), cell);
    const auto tagOffset = [&] {
        QCoreApplication::sendPostedEvents();  // let the layout run
        // Runs a layout that is still pending, so the positions belong to the current choice and
        // not to the one before.
        cell->layout()->activate();
        return a->form.formatTag->geometry().x() - a->form.format->geometry().x();
    };
    // The expected offset is the text's width in the theme font plus 24 units, counted from the
    // select's left edge. The width is fractional and positions are whole, hence the tolerance of
    // 1 below.
    const qreal textWidth = QFontMetricsF(themeFont(cell)).horizontalAdvance("All image files");
    EXPECT_TRUE(a->form.formatTag->isVisible());
    EXPECT_NEAR(tagOffset(), textWidth + 24, 1.0);

    a->form.format->setCurrentIndex(a->form.format->findText("TIFF"));
    EXPECT_TRUE(a->form.formatTag->isHidden());
    a->form.format->setCurrentIndex(-1);  // no choice reads as "all"
    EXPECT_FALSE(a->form.formatTag->isHidden());
    a->form.format->setCurrentIndex(a->form.format->findText("JPEG"));
    EXPECT_TRUE(a->form.formatTag->isHidden());
    // Index 0 is "All image files" again. The tag must come back at the same offset, not just
    // reappear.
    a->form.format->setCurrentIndex(0);
    EXPECT_TRUE(a->form.formatTag->isVisible());
    EXPECT_NEAR(tagOffset(), textWidth + 24, 1.0);
    // The tag lies inside the select box and does not take its clicks.
    EXPECT_TRUE(a->form.format->geometry().contains(a->form.formatTag->geometry()));
    EXPECT_TRUE(a->form.formatTag->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(FormTest, SetFormEnabledGreysInputsLabelsAndTag) {
    ASSERT_EQ(a->form.formLabels.size(), 8);
    // Two rounds, so enabling is shown to restore everything that greying took away, and greying
    // to work again after that.
    for (const bool on : {false, true, false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        a->setFormEnabled(on);
        for (QWidget* input : inputs())
            EXPECT_EQ(input->isEnabled(), on) << input->accessibleName().toStdString();
        for (themedText* label : a->form.formLabels)
            EXPECT_EQ(label->color(), on ? "foreground" : "disabled")
                << label->text().toStdString();
        // The tag is muted even when the form is enabled, so its normal colour differs from that
        // of the labels.
        EXPECT_EQ(a->form.formatTag->color(), on ? "pixhaul-muted" : "disabled");
    }
}

// A task greys the form only through the one seam: its posts land on the UI thread in order.
TEST_F(FormTest, SetFormEnabledFromAnotherThreadKeepsOrder) {
    // The thread and each posted function hold their own shared pointer, which keeps the record
    // alive until the last post has run.
    std::thread([record = a] {
        // The posts go off, on, off. If they ran out of order the form could end enabled, which
        // the checks below would catch.
        record->ui.post([record] { record->setFormEnabled(false); });
        record->ui.post([record] { record->setFormEnabled(true); });
        record->ui.post([record] { record->setFormEnabled(false); });
    }).join();
    // join() has returned, so all three posts are queued, but this thread has not handled events
    // since.
    EXPECT_TRUE(a->form.year->isEnabled());  // nothing touched off the UI thread
    EXPECT_TRUE(eventually([&] { return !a->form.year->isEnabled(); }));
    // The wait above can end after the first post already, so the remaining ones are delivered
    // before the final state is read.
    QCoreApplication::sendPostedEvents();
    for (QWidget* input : inputs()) EXPECT_FALSE(input->isEnabled());
    EXPECT_EQ(a->form.formLabels.front()->color(), "disabled");
}

TEST_F(FormTest, HeadingsLabelsAndInfoTipsReadAsWritten) {
    QStringList labels;
    for (themedText* label : a->form.formLabels) labels << label->text();
    EXPECT_EQ(labels, QStringList({"Year", "Brand", "Product type", "Categories", "File type",
                                   "Version", "SKU family", "Folders"}));
    QStringList headings;
    // Headings are recognised by their look, the helperText size in bold, so other text given that
    // look would turn up in this list too.
    for (themedText* text : form->findChildren<themedText*>()) {
        if (text->sizeName() == "helperText" && text->style().bold) headings << text->text();
    }
    EXPECT_EQ(headings, QStringList({"WHAT TO FETCH", "OPTIONS"}));

    // Keyed by title, so the order in which tips are found does not matter. Titles have to be
    // distinct, since a second tip with the same title would replace the first.
    std::map<QString, QString> tips;
    for (hoverTip* tip : form->findChildren<hoverTip*>()) tips[tip->title()] = tip->text();
    const std::map<QString, QString> expected = {
        {"Categories",
         "Pick any mix. Light expression comes from the folder next to Renders and is saved in "
         "its own folder."},
        {"File type",
         "All image files copies TIFF, JPEG, PNG, AVIF and WebP. Photoshop files are never "
         "copied."},
        {"Version",
         "Newest version copies the highest version of each image. Published only copies the "
         "files the team has marked as published, and uses the newest version where nothing is "
         "published yet. PPID images always copy every export."},
        {"SKU family", "Type the start of a SKU, like tq318, to copy only that family."},
        {"Group the family in its own folder",
         "Puts every SKU in that family inside one folder named after it."},
        {"One folder per category",
         "Normally every SKU gets its own folder. Turn this on to put all files of one category "
         "together instead, for example every photo in a single Photography folder. Files with "
         "the same name get a number added."},
    };
    EXPECT_EQ(tips, expected);
}

TEST_F(FormTest, RowsLineUpInTheLabelAndFieldColumns) {
    showWindow();
    for (themedText* label : a->form.formLabels) {
        SCOPED_TRACE(label->text().toStdString());
        const QRect at = rectIn(label, form);
        EXPECT_EQ(at.x(), 32);                // the form's left inset
        // The label column ends at 32 + 160 = 192, and the field column begins at 32 + 184 = 216,
        // which leaves 24 units between them.
        EXPECT_LE(at.right() + 1, 32 + 160);  // inside the label column
    }
    struct fieldCase {
        const char* name;
        QWidget* widget;
        int height;
    };
    const fieldCase fields[] = {
        {"year", a->form.year, 40},       {"brand", a->form.brands->field, 40},
        {"product", a->form.product, 40}, {"format", a->form.format, 40},
        {"sku", a->form.sku, 40},
    };
    // The right inset equals the left one: a form 980 wide would have its fields end at 948.
    const int fieldRight = form->width() - 32;
    for (const fieldCase& f : fields) {
        SCOPED_TRACE(f.name);
        const QRect at = rectIn(f.widget, form);
        EXPECT_EQ(at.x(), 32 + 184);
        EXPECT_EQ(at.height(), f.height);
        EXPECT_EQ(at.right() + 1, fieldRight);  // stretched across the field column
    }
    // Three columns of check box cells, 32 high, 16 apart, rows 4 apart; each box sits at its
    // cell's left edge, centred on its height and no wider than its text, so its focus ring
    // hugs it.
    QList<QRect> boxes;
    // The parent of each box is its grid cell. Both are measured, because the cell follows the
    // columns while the box keeps to its own size hint.
    for (QCheckBox* box : a->form.categories) {
        const QRect cell = rectIn(box->parentWidget(), form);
        const QRect own = rectIn(box, form);
        EXPECT_EQ(own.x(), cell.x());
        EXPECT_NEAR(own.center().y(), cell.center().y(), 1);
        EXPECT_EQ(own.width(), box->sizeHint().width());
        EXPECT_LE(own.width(), cell.width());
        boxes << cell;
    }
    // Cells fill row by row: 0 to 2 form the first row, and 3 and 4 sit below 0 and 1.
    EXPECT_EQ(boxes[0].x(), 32 + 184);
    EXPECT_EQ(boxes[0].y(), boxes[1].y());
    EXPECT_EQ(boxes[1].y(), boxes[2].y());
    EXPECT_EQ(boxes[3].x(), boxes[0].x());
    EXPECT_EQ(boxes[4].x(), boxes[1].x());
    EXPECT_EQ(boxes[3].y(), boxes[0].y() + 32 + 4);
    EXPECT_EQ(boxes[0].height(), 32);
    // With cell 0 at 216 and 200 wide, right() is 415 and cell 1 starts at 432: 432 - 415 - 1 =
    // 16. The tolerance covers column widths that do not divide evenly.
    EXPECT_NEAR(boxes[1].x() - boxes[0].right() - 1, 16, 1);
    EXPECT_NEAR(boxes[2].right() + 1, fieldRight, 1);
    // A tall row keeps its label on its first 40-unit line.
    const QRect categoriesLabel = rectIn(a->form.formLabels[3], form);
    // Label 3 is Categories. Its centre is expected 20 below the top of the first cell, half of a
    // 40-unit line, not at the middle of the two rows.
    EXPECT_NEAR(categoriesLabel.center().y(), boxes[0].y() + 20, 1);
    const QRect skuLabel = rectIn(a->form.formLabels[6], form);
    EXPECT_NEAR(skuLabel.center().y(), rectIn(a->form.sku, form).center().y(), 1);
    // The family option sits under the entry, in the field column.
    const QRect familyBox = rectIn(a->form.family, form);
    EXPECT_EQ(familyBox.x(), 32 + 184);
    // bottom() is the last unit inside the entry, so this asks for a gap of at least 5 units.
    EXPECT_GE(familyBox.y(), rectIn(a->form.sku, form).bottom() + 6);
}

TEST_F(FormTest, TabFollowsReadingOrder) {
    showWindow();
    // Each info icon comes right after its row's control.
    const QList<hoverTip*>& tips = a->form.infoTips;
    // The order of this list is used below: 0 follows the categories, 1 the file type, 2 the
    // version, 3 the SKU entry, and 4 and 5 the two folder options.
    ASSERT_EQ(tips.size(), 6);
    QList<QWidget*> expected{a->form.year, a->form.brands->field, a->form.product};
    for (QCheckBox* box : a->form.categories) expected << box;
    // Only the checked version option is expected, because Tab enters an exclusive group at its
    // checked button and the arrow keys move within it.
    expected << tips[0] << a->form.format << tips[1] << a->form.versions->checkedButton() << tips[2]
             << a->form.sku << tips[3] << a->form.family << tips[4] << a->form.flatten << tips[5];
    // Refresh comes just before Year in the focus order, so the first Tab should land on Year.
    a->header.refreshBtn->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == a->header.refreshBtn; }));
    QList<QWidget*> seen;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The key goes to whichever widget has focus now, so each step starts where the last one
        // landed and one wrong stop shows in all that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget();
    }
    // The names serve the failure message only; the comparison itself is between the widgets.
    QStringList seenNames;
    for (QWidget* w : seen) seenNames << (w ? w->accessibleName() : QStringLiteral("(none)"));
    EXPECT_EQ(seen, expected) << seenNames.join(", ").toStdString();
}

TEST_F(FormTest, BrandFieldOpensFromTheKeyboardAndClosesOnEscapeOrClickOutside) {
    showWindow();
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return};
    for (Qt::Key key : keys) {
        SCOPED_TRACE(key);
        a->form.brands->field->setFocus();
        QTest::keyClick(a->form.brands->field, key);
        ASSERT_TRUE(eventually([&] { return a->form.brands->popup->isVisible(); }));
        // Sent to the focused widget and not to the field, because opening the pop-up may move the
        // focus into it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(eventually([&] { return !a->form.brands->popup->isVisible(); }));
    }
    // A click outside the pop-up closes it too.
    a->form.brands->open();
    ASSERT_TRUE(eventually([&] { return a->form.brands->popup->isVisible(); }));
    QWidget* outside = a->form.formLabels.front();
    // The click goes to the native window at the label's position, so Qt chooses the receiver as
    // it does for a real click, open pop-up included. A click sent straight to the label would
    // skip that step.
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {},
                      outside->mapTo(win, outside->rect().center()));
    EXPECT_TRUE(eventually([&] { return !a->form.brands->popup->isVisible(); }));
}

TEST_F(FormTest, SelectsAnnounceTheirLabelAndTheirValue) {
    struct Case {
        QComboBox* select;
        const char* label;
    };
    const Case cases[] = {{a->form.year, "Year"},
                          {a->form.product, "Product type"},
                          {a->form.format, "File type"},
                          {a->form.brands->field, "Brand"}};
    // The loop also requires a value that is not empty from the brand field, so a brand is chosen
    // and the field's text refreshed first.
    a->form.brands->setSelected("tavor_studio", true);
    a->form.brands->refreshLabels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Qt keeps and owns this interface, so the test must not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.select);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox);
        EXPECT_EQ(iface->text(QAccessible::Name), c.label);
        EXPECT_EQ(iface->text(QAccessible::Value), c.select->currentText());
        EXPECT_FALSE(iface->text(QAccessible::Value).isEmpty());
        // Fatal, because the next line uses the pointer.
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, -1), c.select->currentText());
    }
    // Reads the value once more after a change, to show that it follows the select and is not kept
    // from the first query.
    a->form.format->setCurrentText(QStringLiteral("TIFF"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(a->form.format)->text(QAccessible::Value),
              "TIFF");
}

TEST_F(FormTest, InputsCarryTheirRowLabelsAsAccessibleNames) {
    // These inputs show a value and no caption of their own, so the row label is what can name
    // them.
    EXPECT_EQ(a->form.year->accessibleName(), "Year");
    EXPECT_EQ(a->form.brands->field->accessibleName(), "Brand");
    EXPECT_EQ(a->form.product->accessibleName(), "Product type");
    EXPECT_EQ(a->form.format->accessibleName(), "File type");
    EXPECT_EQ(a->form.sku->accessibleName(), "SKU family");
    // A box or option with its own text is named by it; its row label describes it.
    for (QCheckBox* box : a->form.categories) {
        EXPECT_EQ(box->accessibleName(), box->text());
        EXPECT_EQ(box->accessibleDescription(), "Categories");
    }
    for (QAbstractButton* option : a->form.versions->buttons()) {
        EXPECT_EQ(option->accessibleName(), option->text());
        EXPECT_EQ(option->accessibleDescription(), "Version");
    }
    EXPECT_EQ(a->form.family->accessibleDescription(), "SKU family");
    EXPECT_EQ(a->form.flatten->accessibleDescription(), "Folders");
}

TEST(FormBuilders, IndexOfFindsTheFirstEqualEntry) {
    // "2026" is at 0 and again at 2, and the search must return 0. A missing entry and an empty
    // list both give -1.
    const QStringList list{"2026", "2027", "2026"};
    EXPECT_EQ(indexOf(list, "2026"), 0);
    EXPECT_EQ(indexOf(list, "2027"), 1);
    EXPECT_EQ(indexOf(list, "2028"), -1);
    EXPECT_EQ(indexOf({}, "2026"), -1);
}

}  // namespace
}  // namespace pixhaul::ui

namespace pixhaul::ui {
namespace {

// A wheel turn over `widget`, handed on as Qt hands on the platform's wheel events: to each
// parent in turn until one accepts it (Qt does not pass on the events a test sends).
void turnWheelOver(QWidget* widget, int steps) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // The global point stays the same for the whole climb; only the local one is converted for
    // each parent.
    const QPointF global = widget->mapToGlobal(at);
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // Qt counts wheel angles in eighths of a degree, so 120 is one usual notch of 15 degrees.
        // Negative steps scroll down.
        QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        // Stops at the first widget that accepts the turn, and otherwise at the window, as its own
        // parent is not part of this page.
        if (wheel.isAccepted() || w->isWindow()) return;
        at = w->mapToParent(at);
    }
}

TEST_F(FormTest, WheelOverTheSelectsScrollsThePageAndLeavesTheirValues) {
    ASSERT_TRUE(window->show(QSize(980, 520)));  // short enough for the form to scroll
    auto* scroll = win->findChild<QScrollArea*>(QStringLiteral("formScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without a scroll range the bar could not move and the check at the end would mean nothing.
    ASSERT_GT(bar->maximum(), 0);
    for (QComboBox* select : {a->form.year, a->form.product, a->form.format}) {
        SCOPED_TRACE(select->accessibleName().toStdString());
        // This may itself move the page, so the bar's position is read only afterwards.
        scroll->ensureWidgetVisible(select);
        const int index = select->currentIndex();
        // A changed year would start a check, so an unchanged count is a second sign that the
        // wheel left the select alone.
        const int checksBefore = detects;
        const int position = bar->value();
        // Towards whichever end the page can still move.
        turnWheelOver(select, position < bar->maximum() ? -1 : 1);
        // Handles what the wheel turn queued, so a late scroll or a check about to start is seen
        // by the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(select->currentIndex(), index);
        EXPECT_EQ(detects, checksBefore);
        EXPECT_FALSE(a->check.checking());
        EXPECT_NE(bar->value(), position) << "the page did not scroll";
    }
}

// Qt takes the focus away from a widget that is disabled, and greying the form disables both
// starters used here. The focus therefore has to be given back when the form is enabled again.
TEST_F(FormTest, FocusComesBackToWhatStartedACheck) {
    showWindow();
    win->activateWindow();
    // Keyboard focus exists only in the active window, and activation is granted by the platform
    // some time after the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    struct Case {
        const char* name;
        QWidget* starter;
        Qt::Key key;
    };
    // Down comes first and moves Year on by one, which leaves an entry above for Up to return to.
    // Each key has to cause a check, since the loop waits for one.
    const Case cases[] = {
        {"arrow down on the Year select", a->form.year, Qt::Key_Down},
        {"arrow up on the Year select", a->form.year, Qt::Key_Up},
        {"space on Refresh", a->header.refreshBtn, Qt::Key_Space},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.starter->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == c.starter; }));
        const int before = detects;
        QTest::keyClick(c.starter, c.key);
        ASSERT_TRUE(eventually([&] { return detects > before && !a->check.checking(); },
                               testing::kCheckEnds));
        // Giving the focus back may be queued behind the end of the check, so pending events run
        // before the focus is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.starter);
        EXPECT_TRUE(c.starter->isEnabled());
    }
}

}  // namespace
}  // namespace pixhaul::ui
