// Filespace checks: bounded probes, the year's scan and its sharing, and the drive status
// with its availability cache as the window shows them, on the real app record with probes
// over fixture trees (and over the stalling FUSE filesystem where a probe must really hang).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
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
#include "ui/drive/bounded.h"
#include "ui/drive/scan.h"
#include "ui/footer/footer_view.h"
#include "ui/header/drive_look.h"
#include "ui/hover/hover_tip.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "worker/base/catalog.h"
#include "worker/planning/probes.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using pixhaul::testing::eventually;
using pixhaul::testing::TempTree;

const QString kLuminaires = QStringLiteral("Luminaires");
const QString kFans = QStringLiteral("Fans");

// A door hung probes wait at until the test opens it. Shared with the probe threads, so a
// probe that ends after its test touches nothing freed.
class door {
  public:
    void pass() {
        std::unique_lock lock(mu_);
        ++waiting_;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    void open() {
        std::lock_guard lock(mu_);
        open_ = true;
        cv_.notify_all();
    }
    bool waitForCaller(std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, limit, [this] { return waiting_ > 0; });
    }

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    int waiting_ = 0;    // guarded by mu_
    bool open_ = false;  // guarded by mu_
};

// Probes over a real folder through the engine's probes, counting every call and able to
// make a chosen probe hang at a door.
struct fakeFilespace {
    std::string root;
    bool mounted = true;      // set before a check starts
    bool mountHangs = false;  // likewise
    std::string brandHangs;   // brand folder whose folder probe hangs
    std::string fansHangs;    // brand folder whose fans probe hangs
    std::shared_ptr<door> gate = std::make_shared<door>();
    std::atomic<int> detects{0};
    std::atomic<int> brandProbes{0};
    std::atomic<int> typeProbes{0};  // product type folders, luminaires and fans
    std::atomic<int> busy{0};        // probes running right now
    std::atomic<int> mostBusy{0};    // most probes ever running at once
};

// Counts a probe in and out of `busy`, remembering the most at once.
class busyMark {
  public:
    explicit busyMark(fakeFilespace& f) : f_(f) {
        const int now = ++f_.busy;
        int most = f_.mostBusy;
        while (now > most && !f_.mostBusy.compare_exchange_weak(most, now)) {
        }
    }
    ~busyMark() { --f_.busy; }
    busyMark(const busyMark&) = delete;
    busyMark& operator=(const busyMark&) = delete;

  private:
    fakeFilespace& f_;
};

probe probesOver(const std::shared_ptr<fakeFilespace>& f) {
    return {
        .detect =
            [f] {
                busyMark mark(*f);
                ++f->detects;
                if (f->mountHangs) f->gate->pass();
                if (!f->mounted) return mount{false, f->root};
                const worker::MountStatus status = worker::DetectMount(f->root);
                return mount{status.mounted, status.path};
            },
        .brandAvail =
            [f](const std::string& root, const std::string& year, const std::string& brand) {
                busyMark mark(*f);
                ++f->brandProbes;
                if (brand == f->brandHangs) f->gate->pass();
                return worker::BrandAvailable(root, year, brand);
            },
        .typeAvail =
            [f](const std::string& root, const std::string& year, const std::string& brand,
                const std::string& type) {
                busyMark mark(*f);
                ++f->typeProbes;
                if (brand == f->fansHangs && type == worker::kFans) f->gate->pass();
                return worker::ProductTypeAvailable(root, year, brand, type);
            },
    };
}

std::vector<std::string> allBrandFolders() {
    std::vector<std::string> folders;
    for (const auto& group : worker::BrandGroups) {
        for (const auto& brand : group.Brands) folders.push_back(brand.Folder);
    }
    return folders;
}

// A brand folder of `year` in the tree, with or without its fans folder.
void addBrand(const TempTree& tree, const std::string& year, const std::string& brand, bool fans) {
    tree.dir(year + "/products/" + brand + "/luminaires");
    if (fans) tree.dir(year + "/products/" + brand + "/fans");
}

QStringList itemsOf(const QComboBox& select) {
    QStringList items;
    for (int i = 0; i < select.count(); ++i) items << select.itemText(i);
    return items;
}

// ---- bounded ----

// The time-out of calls that answer at once: far past what a loaded machine needs to start
// a call's thread; only a failing test waits it out.
constexpr auto kAnswers = 30s;

TEST(Bounded, GivesTheAnswerInTimeAndTheDefaultWhenLate) {
    const BoundedResult<int> quick = bounded(kAnswers, [] { return 7; });
    EXPECT_TRUE(quick.ok);
    EXPECT_EQ(quick.value, 7);

    // The late call finishes after bounded gave up; its answer goes nowhere and its thread
    // ends normally (it still reaches the line after its return value is stored).
    auto gate = std::make_shared<door>();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> lateEnded = finished->get_future();
    const BoundedResult<mount> late = bounded(50ms, [gate, finished] {
        gate->pass();
        return mount{true, "/late"};
    });
    EXPECT_FALSE(late.ok);
    EXPECT_FALSE(late.value.ok);
    EXPECT_EQ(late.value.root, "");
    // A stuck call delays neither the start nor the time-out of the next one.
    const BoundedResult<bool> next = bounded(kAnswers, [] { return true; });
    EXPECT_TRUE(next.ok);
    EXPECT_TRUE(next.value);
    const BoundedResult<bool> nextLate = bounded(20ms, [gate] {
        gate->pass();
        return true;
    });
    EXPECT_FALSE(nextLate.ok);
    EXPECT_FALSE(nextLate.value);

    gate->open();
    finished.reset();  // only the abandoned thread's copy keeps the promise alive
    EXPECT_EQ(lateEnded.wait_for(10s), std::future_status::ready)
        << "the abandoned call's thread must end once its call returns";
}

// ---- scan ----

class ScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        year = testing::testYears().front();
        fake->root = tree.path();
        addBrand(tree, year, "tavor_studio", true);
        addBrand(tree, year, "verenne_eterna", false);
        addBrand(tree, year, "open_lines", true);
    }
    void TearDown() override { fake->gate->open(); }

    TempTree tree;
    std::shared_ptr<fakeFilespace> fake = std::make_shared<fakeFilespace>();
    std::string year;
};

TEST_F(ScanTest, ProbesEveryBrandAndItsProductTypesOnlyWherePresent) {
    const CheckOutcome out = scan(probesOver(fake), year, kAnswers);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.res.connected);
    EXPECT_EQ(out.res.root, tree.path());
    ASSERT_TRUE(out.res.avail.brands && out.res.avail.types);
    const auto& brands = *out.res.avail.brands;
    const auto& types = *out.res.avail.types;
    EXPECT_EQ(brands.size(), allBrandFolders().size());
    for (const std::string& folder : allBrandFolders()) {
        SCOPED_TRACE(folder);
        const bool present =
            folder == "tavor_studio" || folder == "verenne_eterna" || folder == "open_lines";
        ASSERT_EQ(brands.count(folder), 1u);
        EXPECT_EQ(brands.at(folder), present);
        EXPECT_EQ(types.count(folder + "/fans"), present ? 1u : 0u);
        EXPECT_EQ(types.count(folder + "/luminaires"), present ? 1u : 0u);
    }
    EXPECT_TRUE(types.at("tavor_studio/fans"));
    EXPECT_FALSE(types.at("verenne_eterna/fans"));
    EXPECT_TRUE(types.at("verenne_eterna/luminaires"));
    EXPECT_EQ(fake->detects, 1);
    EXPECT_EQ(fake->brandProbes, 12);
    EXPECT_EQ(fake->typeProbes, 6);
    EXPECT_EQ(fake->mostBusy, 1) << "probes run strictly one after another";
}

TEST_F(ScanTest, AllBrandsPresentIsThirtySevenProbes) {
    for (const std::string& folder : allBrandFolders()) addBrand(tree, year, folder, false);
    const CheckOutcome out = scan(probesOver(fake), year, kAnswers);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(fake->detects + fake->brandProbes + fake->typeProbes, 37);
}

TEST_F(ScanTest, EndsEarlyWithoutFolderProbes) {
    struct scanCase {
        const char* name;
        bool mounted;
        bool emptyYear;
        bool connected;
    };
    const scanCase cases[] = {
        {"not mounted", false, false, false},
        {"empty year", true, true, true},
    };
    for (const scanCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_shared<fakeFilespace>();
        f->root = tree.path();
        f->mounted = c.mounted;
        const CheckOutcome out = scan(probesOver(f), c.emptyYear ? "" : year, kAnswers);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.res.connected, c.connected);
        EXPECT_EQ(out.res.root, tree.path());
        EXPECT_FALSE(out.res.avail.brands.has_value());
        EXPECT_FALSE(out.res.avail.types.has_value());
        EXPECT_EQ(f->brandProbes + f->typeProbes, 0);
    }
}

TEST_F(ScanTest, OneLateProbeFailsTheWholeScan) {
    struct lateCase {
        const char* name;
        bool mountHangs;
        const char* brandHangs;
        const char* fansHangs;
        int brandProbes;  // probes made before the scan gave up
        int typeProbes;
    };
    // Table order: the Tavor brands first, verenne_eterna is the 8th, open_lines the 12th.
    const lateCase cases[] = {
        {"mount", true, "", "", 0, 0},
        {"brand folder", false, "verenne_eterna", "", 8, 2},
        {"fans of the last brand", false, "", "open_lines", 12, 6},
    };
    for (const lateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_shared<fakeFilespace>();
        f->root = tree.path();
        f->mountHangs = c.mountHangs;
        f->brandHangs = c.brandHangs;
        f->fansHangs = c.fansHangs;
        // Long enough that the probes which answer at once do so on a loaded machine; the
        // hanging one costs this much per case.
        const CheckOutcome out = scan(probesOver(f), year, 1s);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.res.connected);
        EXPECT_EQ(out.res.root, "");
        EXPECT_FALSE(out.res.avail.brands.has_value());
        EXPECT_EQ(f->brandProbes, c.brandProbes);
        EXPECT_EQ(f->typeProbes, c.typeProbes);
        f->gate->open();  // the abandoned probe ends on its own
    }
}

// ---- await ----

class AwaitTest : public ScanTest {
  protected:
    void SetUp() override {
        ScanTest::SetUp();
        a->services.probe = probesOver(fake);
        a->services.checkTimeout = 30s;
    }
    std::size_t holdersOfScan() {
        worker::MutexLock lock(a->check.cache().availMu);
        const auto it = a->check.cache().inflight.find(year);
        return it == a->check.cache().inflight.end()
                   ? 0
                   : static_cast<std::size_t>(it->second.use_count());
    }

    std::shared_ptr<app> a = std::make_shared<app>();
};

TEST_F(AwaitTest, WaitersOfOneYearShareOneScan) {
    fake->mountHangs = true;
    auto first = std::async(std::launch::async, [this] { return a->check.await(year); });
    ASSERT_TRUE(fake->gate->waitForCaller());
    auto second = std::async(std::launch::async, [this] { return a->check.await(year); });
    // The map, the scan task and both waiters hold the one pendingCheck.
    ASSERT_TRUE(eventually([&] { return holdersOfScan() >= 4; }));
    fake->gate->open();
    const CheckOutcome one = first.get();
    const CheckOutcome two = second.get();
    EXPECT_EQ(fake->detects, 1);
    ASSERT_TRUE(one.ok && two.ok);
    EXPECT_EQ(one.res.avail.brands, two.res.avail.brands);
    EXPECT_EQ(one.res.avail.types, two.res.avail.types);
    EXPECT_EQ(holdersOfScan(), 0u) << "a finished scan leaves inflight";

    // Results are not kept here: asking again scans again.
    EXPECT_TRUE(a->check.await(year).ok);
    EXPECT_EQ(fake->detects, 2);
}

// ---- the drive status on the window ----

class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::string> years = testing::testYears();
        ASSERT_GE(years.size(), 2u);
        y1 = years[0];
        y2 = years[1];
        fake->root = tree.path();
        // y1: two Tavor brands (one with fans), Quellis without fans. y2: Halvey only.
        addBrand(tree, y1, "tavor_studio", true);
        addBrand(tree, y1, "tavor_select", false);
        addBrand(tree, y1, "quellis", false);
        addBrand(tree, y2, "halvey", false);
    }

    void TearDown() override {
        // A check still waiting for a probe ends after the window: its end is dropped.
        fake->gate->open();
        window.reset();
    }

    // Builds the window with the fake probes and the time-out, y1 selected, and lets the
    // first check start. The default is long: probes that answer must never be taken for late
    // on a loaded machine (under Wine they were, at 2 s); tests of late probes pass their own.
    void start(std::chrono::milliseconds timeout = 30s,
               const std::function<void(app&)>& more = {}) {
        Services services = testing::servicesWith(probesOver(fake));
        services.checkTimeout = timeout;
        window = std::make_unique<testing::TestWindow>(std::move(services), [&](app& r) {
            r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(y1)));
            if (more) more(r);
        });
        a = window->a;
        ASSERT_TRUE(a);
        QObject::connect(a->form.product, &QComboBox::currentIndexChanged, window->win,
                         [this] { ++productHandlerRuns; });
    }

    bool checkEnds() {
        return eventually([this] { return !a->check.checking(); }, testing::kCheckEnds);
    }
    void chooseYear(const std::string& y) {
        a->form.year->setCurrentIndex(a->form.year->findText(QString::fromStdString(y)));
    }
    void tick(const std::string& folder, bool on) {
        QCheckBox* box = a->form.brands->checks.at(folder);
        ASSERT_TRUE(box->isEnabled()) << folder;
        box->setChecked(on);
    }
    bool cached(const std::string& y) {
        worker::MutexLock lock(a->check.cache().availMu);
        return a->check.cache().cache.count(y) == 1;
    }
    int probes() const { return fake->detects + fake->brandProbes + fake->typeProbes; }
    void expectStatus(driveState state) {
        const DriveLook look = lookOf(state);
        EXPECT_EQ(a->check.driveState(), state);
        EXPECT_EQ(a->header.statusText->text(), look.text);
        EXPECT_EQ(a->header.statusDot->fill(), look.dot);
    }
    // No brand missing and both product types offered: availability undetermined.
    void expectUndetermined() {
        for (const std::string& folder : allBrandFolders()) {
            EXPECT_FALSE(a->form.brands->isMissing(folder)) << folder;
        }
        EXPECT_EQ(itemsOf(*a->form.product), (QStringList{kLuminaires, kFans}));
    }

    TempTree tree;
    std::shared_ptr<fakeFilespace> fake = std::make_shared<fakeFilespace>();
    std::string y1, y2;
    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
    int productHandlerRuns = 0;
};

TEST_F(DriveTest, StatusTextsAndDots) {
    struct lookCase {
        driveState state;
        const char* dot;
        const char* text;
    };
    const lookCase cases[] = {
        {driveChecking, "pixhaul-faint", "Checking LucidLink\u2026"},
        {driveConnected, "success", "Connected to LucidLink"},
        {driveNotConnected, "error", "LucidLink not connected"},
        {driveNotResponding, "warning", "LucidLink not responding"},
    };
    start();
    ASSERT_TRUE(checkEnds());
    for (const lookCase& c : cases) {
        SCOPED_TRACE(c.text);
        a->check.setDrive(c.state, "/mnt/x");
        EXPECT_EQ(a->header.statusDot->fill(), QString::fromUtf8(c.dot));
        EXPECT_EQ(a->header.statusText->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(a->check.mountRoot(), "/mnt/x");
    }
    EXPECT_EQ(a->header.statusTip->text(),
              QStringLiteral("Shows whether the LucidLink artvault-working filespace is mounted "
                             "on this computer.\n\nMount point: /mnt/x"));
}

TEST_F(DriveTest, NotMountedLeavesEverythingUndetermined) {
    fake->mounted = false;
    start();
    ASSERT_TRUE(checkEnds());
    expectStatus(driveNotConnected);
    EXPECT_TRUE(a->header.statusTip->text().endsWith(QStringLiteral("\n\nMount point: ") +
                                                     QString::fromStdString(tree.path())));
    EXPECT_EQ(a->check.mountRoot(), tree.path());
    EXPECT_EQ(fake->brandProbes + fake->typeProbes, 0);
    EXPECT_FALSE(cached(y1));
    expectUndetermined();
}

TEST_F(DriveTest, ConnectedMarksTheBrandsTheYearLacks) {
    start(30s, [](app& r) {
        r.form.brands->setSelected("tavor_studio", true);
        r.form.brands->setSelected("verenne_solace", true);
    });
    EXPECT_EQ(a->header.statusText->text(), lookOf(driveChecking).text);
    ASSERT_TRUE(checkEnds());
    expectStatus(driveConnected);
    EXPECT_EQ(a->check.mountRoot(), tree.path());
    EXPECT_TRUE(cached(y1));
    for (const std::string& folder : allBrandFolders()) {
        SCOPED_TRACE(folder);
        const bool present =
            folder == "tavor_studio" || folder == "tavor_select" || folder == "quellis";
        EXPECT_EQ(a->form.brands->isMissing(folder), !present);
        EXPECT_EQ(a->form.brands->tags.at(folder)->isHidden(), present);
    }
    EXPECT_EQ(a->form.brands->folders(), (std::vector<std::string>{"tavor_studio"}))
        << "a missing brand is dropped from the selection";
    EXPECT_EQ(itemsOf(*a->form.product), (QStringList{kLuminaires, kFans}));
}

// A brand of the year without a folder for the chosen product type (Open Lines with fans
// alone) is marked as a missing brand is: the "Empty" tag, a box that cannot be ticked, out
// of the selection. Choosing the type it has makes it choosable; the choice made then comes
// back with that type. "Fans" is offered for it even with no brand chosen, or it could
// never be reached.
TEST_F(DriveTest, ABrandWithoutTheChosenProductTypeIsMarkedMissing) {
    tree.dir(y1 + "/products/open_lines/fans");
    start();
    ASSERT_TRUE(checkEnds());
    brandPicker* brands = a->form.brands;
    auto marked = [&](const std::string& folder) {
        return brands->isMissing(folder) && !brands->checks.at(folder)->isEnabled() &&
               !brands->tags.at(folder)->isHidden();
    };
    ASSERT_EQ(a->form.product->currentText(), kLuminaires);
    EXPECT_TRUE(marked("open_lines")) << "no luminaires that year";
    EXPECT_FALSE(marked("tavor_select"));
    EXPECT_EQ(itemsOf(*a->form.product), (QStringList{kLuminaires, kFans}))
        << "Fans reaches the brand that has only fans";

    tick("tavor_studio", true);
    tick("quellis", true);
    a->form.product->setCurrentIndex(a->form.product->findText(kFans));
    EXPECT_FALSE(marked("open_lines"));
    EXPECT_TRUE(marked("quellis")) << "no fans that year";
    EXPECT_TRUE(marked("tavor_select"));
    EXPECT_FALSE(marked("tavor_studio"));
    tick("open_lines", true);
    EXPECT_EQ(brands->folders(), (std::vector<std::string>{"tavor_studio", "open_lines"}));

    a->form.product->setCurrentIndex(a->form.product->findText(kLuminaires));
    EXPECT_TRUE(marked("open_lines"));
    EXPECT_EQ(brands->folders(), (std::vector<std::string>{"tavor_studio", "quellis"}))
        << "Quellis, chosen with luminaires, is chosen again";
}

// The summary names only the brands that have the chosen product type that year: a brand
// chosen under one type and without the other drops out of the sentence when the type
// changes, as a brand the year lacks does.
TEST_F(DriveTest, TheSummaryLeavesOutBrandsWithoutTheChosenProductType) {
    tree.dir(y1 + "/products/open_lines/fans");
    start();
    ASSERT_TRUE(checkEnds());
    const QString year = QString::fromStdString(y1);
    struct Case {
        const char* name;
        QString chooseWith;               // the product type the brands are chosen with
        std::vector<std::string> chosen;  // ticked in this order
        QString then;                     // the product type chosen after
        QString sentence;
    };
    const Case cases[] = {
        {"a brand without luminaires",
         kFans,
         {"tavor_studio", "open_lines"},
         kLuminaires,
         "Copies the newest Renders for Tavor Studio luminaires, " + year + "."},
        {"brands without fans",
         kLuminaires,
         {"tavor_studio", "tavor_select", "quellis"},
         kFans,
         "Copies the newest Renders for Tavor Studio fans, " + year + "."},
        {"every brand has the type",
         kFans,
         {"tavor_studio", "open_lines"},
         kFans,
         "Copies the newest Renders for Tavor Studio and Open Lines fans, " + year + "."},
        {"no chosen brand has the type",
         kFans,
         {"open_lines"},
         kLuminaires,
         "To start, choose at least one brand."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->form.brands->clear();  // the choices of missing brands too
        a->form.product->setCurrentIndex(a->form.product->findText(c.chooseWith));
        for (int i = 0; i < a->form.categories.size(); ++i)
            a->form.categories[i]->setChecked(i == 1);  // Renders
        for (const std::string& folder : c.chosen) tick(folder, true);
        a->form.product->setCurrentIndex(a->form.product->findText(c.then));
        ASSERT_EQ(a->form.product->currentText(), c.then);
        EXPECT_EQ(a->footer.summary->plainText(), c.sentence);
    }
}

TEST_F(DriveTest, FansOfferedOnlyWhereAChosenBrandHasThem) {
    addBrand(tree, y1, "open_lines", true);  // a second brand with fans
    start();
    ASSERT_TRUE(checkEnds());
    struct fansCase {
        std::vector<std::string> chosen;
        bool fans;
    };
    const fansCase cases[] = {
        {{}, false},
        {{"quellis"}, false},
        {{"tavor_studio"}, true},
        {{"tavor_select", "quellis"}, false},
        {{"tavor_studio", "quellis"}, true},
    };
    for (const fansCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.chosen));
        for (const std::string& folder : a->form.brands->folders()) tick(folder, false);
        for (const std::string& folder : c.chosen) tick(folder, true);
        EXPECT_EQ(itemsOf(*a->form.product),
                  (c.fans ? QStringList{kLuminaires, kFans} : QStringList{kLuminaires}));
    }

    // "Fans" chosen, then the only brand with fans is dropped: back to "Luminaires", and the
    // select's change handler sees it.
    tick("tavor_studio", true);
    a->form.product->setCurrentIndex(a->form.product->findText(kFans));
    const int before = productHandlerRuns;
    tick("tavor_studio", false);
    EXPECT_EQ(a->form.product->currentText(), kLuminaires);
    EXPECT_EQ(productHandlerRuns, before + 1);

    // A brand change that keeps "Fans" offered keeps it chosen, without running the handler.
    tick("tavor_studio", true);
    a->form.product->setCurrentIndex(a->form.product->findText(kFans));
    const int kept = productHandlerRuns;
    tick("open_lines", true);
    EXPECT_EQ(a->form.product->currentText(), kFans);
    EXPECT_EQ(productHandlerRuns, kept);

    // A year without fans drops it too.
    chooseYear(y2);
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(itemsOf(*a->form.product), QStringList{kLuminaires});
    EXPECT_EQ(a->form.product->currentText(), kLuminaires);
}

TEST_F(DriveTest, LateProbeShowsNotResponding) {
    struct lateCase {
        const char* name;
        bool mountHangs;
        const char* brandHangs;
        const char* fansHangs;
    };
    const lateCase cases[] = {
        {"mount", true, "", ""},
        {"brand folder", false, "quellis", ""},
        {"fans", false, "", "tavor_studio"},
    };
    for (const lateCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake = std::make_shared<fakeFilespace>();
        fake->root = tree.path();
        fake->mountHangs = c.mountHangs;
        fake->brandHangs = c.brandHangs;
        fake->fansHangs = c.fansHangs;
        start(200ms);
        ASSERT_TRUE(checkEnds());
        expectStatus(driveNotResponding);
        EXPECT_EQ(a->check.mountRoot(), worker::mountPoint()) << "the scan root stays";
        EXPECT_FALSE(cached(y1));
        expectUndetermined();
        fake->gate->open();
        window.reset();
        a.reset();
    }
}

TEST_F(DriveTest, CachedYearCostsNoProbe) {
    start();
    ASSERT_TRUE(checkEnds());
    chooseYear(y2);
    ASSERT_TRUE(checkEnds());
    EXPECT_TRUE(a->form.brands->isMissing("tavor_studio"));
    const int probed = probes();

    chooseYear(y1);
    EXPECT_FALSE(a->check.checking()) << "no check for a cached year";
    EXPECT_EQ(probes(), probed);
    expectStatus(driveConnected);
    EXPECT_FALSE(a->form.brands->isMissing("tavor_studio")) << "the year's availability is applied";
    EXPECT_TRUE(a->form.brands->isMissing("halvey"));

    // A cached year does not count while the filespace is not known to be connected.
    a->check.setDrive(driveNotConnected, a->check.mountRoot());
    chooseYear(y2);
    EXPECT_TRUE(a->check.checking());
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(fake->detects, 3);
    expectStatus(driveConnected);
}

TEST_F(DriveTest, RefreshDropsTheCache) {
    start();
    ASSERT_TRUE(checkEnds());
    chooseYear(y2);
    ASSERT_TRUE(checkEnds());
    a->check.refresh();
    EXPECT_FALSE(cached(y1));
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(fake->detects, 3);
    EXPECT_TRUE(cached(y2));

    chooseYear(y1);  // checked before the Refresh: probed again
    EXPECT_TRUE(a->check.checking());
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(fake->detects, 4);
    EXPECT_TRUE(cached(y1));
}

TEST_F(DriveTest, CheckOverlappedByRefreshIsShownButNotCached) {
    fake->mountHangs = true;
    start(30s);
    ASSERT_TRUE(fake->gate->waitForCaller());
    a->check.refresh();  // the button is disabled now, but the call must still be safe
    {
        worker::MutexLock lock(a->check.cache().availMu);
        EXPECT_EQ(a->check.cache().epoch, 1u);
    }
    fake->gate->open();
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(fake->detects, 1) << "no second check while one runs";
    expectStatus(driveConnected);
    EXPECT_FALSE(cached(y1));
    expectUndetermined();
}

TEST_F(DriveTest, YearChangedDuringACheckStartsNothing) {
    fake->mountHangs = true;
    start(30s);
    ASSERT_TRUE(fake->gate->waitForCaller());
    chooseYear(y2);
    fake->gate->open();
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(fake->detects, 1);
    EXPECT_TRUE(cached(y1)) << "cached under the year the check started with";
    EXPECT_FALSE(cached(y2));
    expectUndetermined();  // nothing known for the year selected now
}

TEST_F(DriveTest, CheckEndingAfterCloseChangesNothing) {
    fake->mountHangs = true;
    start(30s);
    ASSERT_TRUE(fake->gate->waitForCaller());
    const long holders = a.use_count();
    a->close.requested();  // no run: the window closes at once
    ASSERT_TRUE(a->close.closed());
    fake->gate->open();
    // While the mount probe hangs, the check's task and the scan's task each hold the record;
    // the check's posted ending holds it from the scan's end until it has run.
    ASSERT_TRUE(eventually([&] { return a.use_count() <= holders - 2; }));
    EXPECT_TRUE(a->check.checking()) << "checking stays set, so no further check starts";
    EXPECT_EQ(a->header.statusText->text(), lookOf(driveChecking).text);
    a->check.refresh();
    EXPECT_EQ(fake->detects, 1);
}

// ---- the mount folder as it really is, through the engine's own mount probe ----

const QString kNotConnectedSentence =
    QStringLiteral("LucidLink is not connected. Open LucidLink, then press Refresh.");

class MountFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::string> years = testing::testYears();
        ASSERT_GE(years.size(), 2u);
        y1 = years[0];
        y2 = years[1];
    }
    void TearDown() override { window.reset(); }

    // The window with the engine's probes at `root`, y1 selected, once its first check ended.
    void open(const std::string& root) {
        window = std::make_unique<testing::TestWindow>(
            testing::servicesWith(testing::probesAt(root)), [&](app& r) {
                r.form.year->setCurrentIndex(r.form.year->findText(QString::fromStdString(y1)));
            });
        a = window->a;
        ASSERT_TRUE(a);
        ASSERT_TRUE(checkEnds());
    }
    bool checkEnds() {
        return eventually([this] { return !a->check.checking(); }, testing::kCheckEnds);
    }
    void refreshAndWait() {
        a->check.refresh();
        ASSERT_TRUE(checkEnds());
    }
    QString sentence() const { return a->footer.summary->plainText(); }

    TempTree tree;
    std::string y1, y2;
    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
};

// The empty folder an unmounted filespace leaves at its mount point is no filespace; a
// folder that holds the filespace's years is.
TEST_F(MountFolderTest, AnEmptyMountFolderIsNotConnected) {
    tree.dir("left-behind");
    tree.dir("sample/2026/products");
    const struct {
        const char* what;
        std::string root;
        driveState state;
    } cases[] = {
        {"the empty folder left behind", tree.path("left-behind"), driveNotConnected},
        {"a sample tree", tree.path("sample"), driveConnected},
        {"no folder at all", tree.path("gone"), driveNotConnected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.root);
        EXPECT_EQ(a->check.driveState(), c.state);
        EXPECT_EQ(a->header.statusText->text(), lookOf(c.state).text);
        if (c.state == driveNotConnected) {
            EXPECT_EQ(sentence(), kNotConnectedSentence) << "not what to choose";
            for (const std::string& folder : allBrandFolders())
                EXPECT_FALSE(a->form.brands->isMissing(folder)) << folder;
        }
        window.reset();
    }
}

// Unmounted (its folder left empty) and mounted again: the brands the user chose are
// still chosen, and so is a brand a year lacked once the year that has it is back.
TEST_F(MountFolderTest, ChosenBrandsOutlastADisconnectAndAYearThatLacksThem) {
    const std::string vault = tree.path("vault");
    addBrand(tree, "vault/" + y1, "tavor_studio", false);
    addBrand(tree, "vault/" + y1, "quellis", false);
    addBrand(tree, "vault/" + y2, "halvey", false);
    open(vault);
    ASSERT_EQ(a->check.driveState(), driveConnected);
    a->form.brands->checks.at("tavor_studio")->setChecked(true);
    a->form.brands->checks.at("quellis")->setChecked(true);
    const std::vector<std::string> chosen{"tavor_studio", "quellis"};
    ASSERT_EQ(a->form.brands->folders(), chosen);

    // The filespace goes; its mount folder stays, empty.
    std::filesystem::rename(tree.root() / "vault", tree.root() / "away");
    tree.dir("vault");
    refreshAndWait();
    EXPECT_EQ(a->check.driveState(), driveNotConnected);
    EXPECT_EQ(a->form.brands->folders(), chosen);
    EXPECT_EQ(sentence(), kNotConnectedSentence);
    EXPECT_FALSE(a->footer.startEnabled());

    // And comes back.
    std::filesystem::remove(tree.root() / "vault");
    std::filesystem::rename(tree.root() / "away", tree.root() / "vault");
    refreshAndWait();
    EXPECT_EQ(a->check.driveState(), driveConnected);
    EXPECT_EQ(a->form.brands->folders(), chosen);
    for (const std::string& folder : chosen)
        EXPECT_TRUE(a->form.brands->checks.at(folder)->isChecked()) << folder;

    // A year without them leaves them out; the year that has them brings them back.
    a->form.year->setCurrentIndex(a->form.year->findText(QString::fromStdString(y2)));
    ASSERT_TRUE(checkEnds());
    EXPECT_TRUE(a->form.brands->folders().empty());
    EXPECT_TRUE(a->form.brands->isMissing("tavor_studio"));
    a->form.year->setCurrentIndex(a->form.year->findText(QString::fromStdString(y1)));
    ASSERT_TRUE(checkEnds());
    EXPECT_EQ(a->form.brands->folders(), chosen);
}

// With no brand chosen, a filespace that does not answer is what the footer says.
TEST_F(DriveTest, NotRespondingIsWhatTheFooterSaysBeforeAnyChoice) {
    fake->mountHangs = true;
    start(200ms);
    ASSERT_TRUE(checkEnds());
    expectStatus(driveNotResponding);
    ASSERT_TRUE(a->form.brands->folders().empty());
    EXPECT_EQ(
        a->footer.summary->plainText(),
        QStringLiteral("LucidLink is not responding. Check the connection, then press Refresh."));
    EXPECT_FALSE(a->footer.startEnabled());
}

// ---- on a filespace that really stops answering ----
#ifdef PIXHAUL_HAVE_STALLFS
using pixhaul::testing::StallFs;

class StallingDriveTest : public DriveTest {
  protected:
    void TearDown() override {
        if (fs) fs->unmount();  // releases every hang; the tree goes after it
        DriveTest::TearDown();
    }
    void SetUp() override {
        DriveTest::SetUp();
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        fs = std::make_unique<StallFs>(tree.root());
        ASSERT_TRUE(fs->mount(&why)) << why;
        fake->root = fs->mountPoint().string();
    }

    std::unique_ptr<StallFs> fs;
};

TEST_F(StallingDriveTest, HungMountProbeAtTheRealTimeoutKeepsTheWindowAnswering) {
    fs->hang("", StallFs::Op::Stat);
    QElapsedTimer sinceStart;
    sinceStart.start();
    start(std::chrono::milliseconds(3000));
    EXPECT_EQ(a->services.checkTimeout, std::chrono::milliseconds(3000));
    ASSERT_TRUE(fs->waitUntilBlocked("", StallFs::Op::Stat));

    // A 10 ms timer on the UI thread while the probe hangs: how late does it fire?
    QTimer tick;
    QElapsedTimer sinceTick;
    qint64 worstLateMs = 0;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { worstLateMs = std::max(worstLateMs, sinceTick.restart() - 10); });
    tick.start(10);
    sinceTick.start();
    ASSERT_TRUE(checkEnds());
    tick.stop();
    std::cout << "[ measure  ] worst lateness of a 10 ms UI timer during a hung probe: "
              << worstLateMs << " ms\n";

    EXPECT_GE(sinceStart.elapsed(), 2900) << "given up only after its time-out";
    expectStatus(driveNotResponding);
    expectUndetermined();

    fs->release("", StallFs::Op::Stat);
    a->check.refresh();
    ASSERT_TRUE(checkEnds());
    expectStatus(driveConnected);
    EXPECT_EQ(a->check.mountRoot(), fake->root);
}

TEST_F(StallingDriveTest, HungFansProbeFailsTheScan) {
    fs->hang(y1 + "/products/tavor_studio/fans", StallFs::Op::Stat);
    start(500ms);
    ASSERT_TRUE(checkEnds());
    expectStatus(driveNotResponding);
    EXPECT_FALSE(cached(y1));
    EXPECT_EQ(fake->typeProbes, 2) << "the scan ends at the first late probe, after luminaires";
}

// A filespace mounted with nothing in it yet is another volume on its mount point: still
// connected, empty as it is.
TEST_F(MountFolderTest, AnEmptyFilespaceOnItsOwnVolumeIsConnected) {
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    tree.dir("empty");
    StallFs mounted(tree.root() / "empty");
    ASSERT_TRUE(mounted.mount(&why)) << why;
    open(mounted.mountPoint().string());
    EXPECT_EQ(a->check.driveState(), driveConnected);
    window.reset();
    mounted.unmount();
}

#endif  // PIXHAUL_HAVE_STALLFS

}  // namespace
}  // namespace pixhaul::ui
