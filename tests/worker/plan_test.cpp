/*
 * Builds small source trees in a temporary folder and checks what plan() makes of them: which
 * files it picks, where each one goes, and what it reports as notes or errors. The PlanTest cases
 * put files under "scan", adjust the fixture's config and then plan, since the config is read at
 * that call. The ResolveCollision cases call the naming step directly, passing ReservedPaths from
 * call to call for names given out within one plan and a NameRecord for names kept from earlier
 * jobs. Lists are compared element by element, so the order of the planned files is part of what
 * is checked.
 */
#include "worker/planning/plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>

#include "mod_time.h"
#include "plan_fixture.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/filespace/same_bytes.h"
#include "worker/planning/name_record.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using pixhaul::testing::exportTime;
using pixhaul::testing::modTimeOf;
using pixhaul::testing::setModTime;
using pixhaul::testing::TempTree;
using plantest::kLuminaires;
using plantest::kRenders;
using Strings = plantest::Strings;

// GoogleTest constructs a new fixture object for each test, so config changes never reach another
// test. Inside one test they do persist, which is why the table-driven loops set every field they
// vary on each pass.
class PlanTest : public plantest::PlanFixture {
  protected:
    // Gives the on-disk path of a file made with render(), for setting its time afterwards. The
    // two constants bring the slashes: SKU "A" and "a.tif" give
    // scan/2026/products/tavor_studio/luminaires/A/product_images/images/renders/a.tif.
    fs::path renderPath(const std::string& sku, const std::string& name) const {
        return pathOf(tree.path("scan/" + (kLuminaires + sku + kRenders + name)));
    }
};

TEST_F(PlanTest, ValidationComesBeforeTheFileSystem) {
    // Both settings are unusable here, so the error returned shows which check runs first. The
    // year is a single space, which has to count as missing just as an empty one would.
    config.ScanRoot = tree.path("no such folder");
    config.Year = " ";
    EXPECT_EQ(plan(std::stop_token(), config).error.text(), "Year is required");
}

TEST_F(PlanTest, MissingRootIsNotConnected) {
    tree.file("a file", 1);
    // The second root exists but is a regular file. Existence alone is therefore not enough: both
    // roots have to give ErrNotConnected.
    for (const std::string& root : {tree.path("no such folder"), tree.path("a file")}) {
        SCOPED_TRACE(root);
        config.ScanRoot = root;
        const Error err = plan(std::stop_token(), config).error;
        EXPECT_TRUE(err.is(ErrNotConnected)) << err.text();
    }
}

TEST_F(PlanTest, ScopesForEveryBrandAndANoteForAMissingFolder) {
    config.ProductType = "fans";
    // The spaces around the year are trimmed before it is used, both for finding scan/2026 and for
    // the text of scopes and notes.
    config.Year = " 2026 ";
    config.Brands = {"tavor_studio", "tavor_select"};
    tree.dir("scan/2026/products/tavor_studio/fans/TQ1");
    // This brand has a folder for the year but none for the product type. It stays in the scopes
    // and adds a note instead of failing the plan, while the empty TQ1 folder of the other brand
    // still counts as one SKU.
    tree.dir("scan/2026/products/tavor_select/luminaires");
    const planResult r = mustPlan();
    EXPECT_EQ(r.scopes, (Strings{"2026 \u203A tavor_studio \u203A fans",
                                 "2026 \u203A tavor_select \u203A fans"}));
    EXPECT_EQ(r.notes, (Strings{"tavor_select has no fans folder in 2026, skipped"}));
    EXPECT_EQ(r.skuCount, 1);
    EXPECT_TRUE(r.files.empty());
}

TEST_F(PlanTest, PrefixIsTrimmedAndComparedWithoutCase) {
    // Three of the five names start with the prefix in some letter case. "TQ31" is shorter than
    // the prefix, and "XTQ318" contains it but does not start with it.
    for (const char* sku : {"TQ318-A", "tq318b", "TQ3180", "TQ31", "XTQ318"}) render(sku, "f.png");
    config.SkuPrefix = " TQ318\t";
    config.CreateAdditional = true;
    const planResult r = mustPlan();
    EXPECT_EQ(r.skuCount, 3);
    EXPECT_TRUE(r.notes.empty());
    // The family folder is the trimmed prefix in lower case, while each SKU folder keeps its own
    // spelling. SKUs come in byte order: '-' sorts before '0', and upper case before lower, so
    // "tq318b" is last.
    EXPECT_EQ(dests(r), (Strings{"2026/tavor_studio/luminaires/tq318/TQ318-A/renders/f.png",
                                 "2026/tavor_studio/luminaires/tq318/TQ3180/renders/f.png",
                                 "2026/tavor_studio/luminaires/tq318/tq318b/renders/f.png"}));
    EXPECT_EQ(r.skuOf,
              (Strings{"tavor_studio/TQ318-A", "tavor_studio/TQ3180", "tavor_studio/tq318b"}));
}

TEST_F(PlanTest, PrefixWithoutMatchIsNotedInQuotes) {
    render("TQ1", "f.png");
    config.Brands = {"tavor_studio", "tavor_select"};
    // This folder exists but holds no SKU at all. With a prefix set that is noted in the same
    // words as a folder whose SKUs do not match, so both brands give a note, in config order.
    tree.dir(std::string("scan/2026/products/tavor_select/luminaires"));
    struct Case {
        const char* prefix;
        const char* quoted;
    } cases[] = {{"ZZ", "\"zz\""}, {"z\"q\\", R"("z\"q\\")"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        config.SkuPrefix = c.prefix;
        const planResult r = mustPlan();
        EXPECT_EQ(r.skuCount, 0);
        EXPECT_EQ(r.notes,
                  (Strings{std::string("tavor_studio/luminaires has no SKU folders matching "
                                       "prefix ") +
                               c.quoted,
                           std::string("tavor_select/luminaires has no SKU folders matching "
                                       "prefix ") +
                               c.quoted}));
    }
}

// Counterpart of the case above: without a prefix nothing was asked to match, so an empty product
// folder is silent.
TEST_F(PlanTest, EmptyPrefixAndEmptyFolderGiveNoNote) {
    tree.dir(std::string("scan/") + kLuminaires);
    const planResult r = mustPlan();
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(r.skuCount, 0);
}

// Byte order puts "B.tif" before any lower-case name. A folder on Windows cannot hold
// "b.tif" beside "B.tif", so there a different lower-case name shows the same order.
#ifdef _WIN32
constexpr const char* kLowerName = "a.tif";
#else
constexpr const char* kLowerName = "b.tif";
#endif

TEST_F(PlanTest, OrderSizesAndParallelLists) {
    // Listed against the alphabet on purpose: "quellis" sorts before "tavor_studio", yet its file
    // must come last. Brands follow the config; within a brand the files are grouped by SKU, then
    // by category, then sorted by name.
    config.Brands = {"tavor_studio", "quellis"};
    config.Categories = {"photography", "renders"};
    // Files are created out of order and each has a size of its own, so a size identifies its file
    // in the checks below.
    render("B", kLowerName, 1);
    render("B", "B.tif", 2);
    render("A", "x.png", 3);
    // Superseded by p_v02.jpg, so this file is left out of the list and its 5 bytes out of the
    // total.
    source(std::string(kLuminaires) + "A/product_images/images/versions/p_v01.jpg", 5);
    source(std::string(kLuminaires) + "A/product_images/images/versions/p_v02.jpg", 7);
    source("2026/products/quellis/luminaires/Q1/product_images/images/renders/q.webp", 11);
    const planResult r = mustPlan();
    EXPECT_EQ(
        srcs(r),
        (Strings{std::string(kLuminaires) + "A/product_images/images/versions/p_v02.jpg",
                 std::string(kLuminaires) + "A/product_images/images/renders/x.png",
                 std::string(kLuminaires) + "B/product_images/images/renders/B.tif",
                 std::string(kLuminaires) + "B/product_images/images/renders/" + kLowerName,
                 "2026/products/quellis/luminaires/Q1/product_images/images/renders/q.webp"}));
    // categoryOf and skuOf have one entry for each planned file, at the same index as in files. A
    // change to the order of one list has to be made in all of them.
    EXPECT_EQ(r.categoryOf, (Strings{"photography", "renders", "renders", "renders", "renders"}));
    EXPECT_EQ(r.skuOf, (Strings{"tavor_studio/A", "tavor_studio/A", "tavor_studio/B",
                                "tavor_studio/B", "quellis/Q1"}));
    std::vector<std::int64_t> sizes;
    for (const PlannedCopy& f : r.files) sizes.push_back(f.Size);
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{7, 3, 2, 1, 11}));
    // 7 + 3 + 2 + 1 + 11 = 24.
    EXPECT_EQ(r.totalBytes, 24);
    // A, B and Q1. A SKU counts once, however many of its categories have files.
    EXPECT_EQ(r.skuCount, 3);
    // Photography lands in a folder named by its key, not "versions".
    EXPECT_EQ(dests(r)[0], "2026/tavor_studio/luminaires/A/photography/p_v02.jpg");
}

// Each planned copy carries its source's size and time as listed.
TEST_F(PlanTest, PlannedCopiesCarryTheSourceTime) {
    render("A", "a.tif", 3);
    render("A", "b.tif", 4);
    setModTime(renderPath("A", "a.tif"), exportTime(1));
    setModTime(renderPath("A", "b.tif"), exportTime(20));
    const planResult r = mustPlan();
    ASSERT_EQ(r.files.size(), 2u);
    for (const PlannedCopy& f : r.files) {
        SCOPED_TRACE(f.Src);
        // The time is compared with the one read back from the disk, not with the value passed to
        // setModTime, because a file system may round what it stores.
        EXPECT_EQ(f.Modified, modTimeOf(pathOf(f.Src)));
    }
    // Makes sure the two files really have different times. If they were equal, the loop above
    // would also pass for a plan that gave every copy the time of the first file.
    EXPECT_FALSE(sameModTime(r.files[0].Modified, r.files[1].Modified));
}

TEST_F(PlanTest, DestinationFolders) {
    render("TQ318-A", "front.tif");
    source(std::string(kLuminaires) + "TQ318-A/product_images/web_thumbnails/filtered/P.png");
    config.Categories = {"renders", "ppid_images"};
    config.SkuPrefix = "TQ318";
    // Without flattening the order is family, SKU, category, subfolder. Flattening drops the SKU
    // and moves the family to the end, after the subfolder: "filtered/P.png" becomes
    // ppid_images/filtered/tq318/P.png.
    struct Case {
        bool flatten, family;
        Strings want;
    } cases[] = {
        {false, false, {"TQ318-A/renders/front.tif", "TQ318-A/ppid_images/filtered/P.png"}},
        {false,
         true,
         {"tq318/TQ318-A/renders/front.tif", "tq318/TQ318-A/ppid_images/filtered/P.png"}},
        {true, false, {"renders/front.tif", "ppid_images/filtered/P.png"}},
        {true, true, {"renders/tq318/front.tif", "ppid_images/filtered/tq318/P.png"}},
    };
    for (const Case& c : cases) {
        // Shows the two switches as digits: "01" is the case without flattening but with a family
        // folder.
        SCOPED_TRACE(std::to_string(c.flatten) + std::to_string(c.family));
        config.FlattenOutput = c.flatten;
        config.CreateAdditional = c.family;
        Strings want;
        for (const std::string& w : c.want) want.push_back("2026/tavor_studio/luminaires/" + w);
        EXPECT_EQ(dests(mustPlan()), want);
    }
}

TEST_F(PlanTest, FamilyFolderNeedsAPrefix) {
    render("S1", "f.png");
    config.CreateAdditional = true;
    // Spaces only, which trims to an empty prefix. The option stays on, but there is no name to
    // make a folder from, so the path goes straight from the product type to the SKU.
    config.SkuPrefix = "  ";
    EXPECT_EQ(dests(mustPlan()), (Strings{"2026/tavor_studio/luminaires/S1/renders/f.png"}));
}

TEST_F(PlanTest, PublishedImagesOrNewestVersions) {
    render("S", "a_v01.tif");
    render("S", "a_v02.tif");
    render("S", "b.tif");
    render("S", "_published/a_v01.jpg");
    render("S", "_published/old.jpg");
    config.Published = true;
    // The choice depends on whether "_published" holds an image of the wanted format. With "jpeg"
    // or no format it does, and a_v01.jpg is taken although a newer a_v02.tif lies beside the
    // folder. With "tiff" it does not, and of the working files the newest version a_v02.tif and
    // the unversioned b.tif are planned.
    struct Case {
        const char* format;
        Strings want;
    } cases[] = {
        // "_published" holds no TIFF: fall back to the newest versions.
        {"tiff", {"renders/a_v02.tif", "renders/b.tif"}},
        // Every published image, unversioned ones included, and nothing else.
        {"jpeg", {"renders/_published/a_v01.jpg", "renders/_published/old.jpg"}},
        {"", {"renders/_published/a_v01.jpg", "renders/_published/old.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        config.Format = c.format;
        const planResult r = mustPlan();
        Strings want;
        for (const std::string& w : c.want)
            want.push_back(std::string(kLuminaires) + "S/product_images/images/" + w);
        EXPECT_EQ(srcs(r), want);
        // Falling back because no published image has the right format is a normal outcome, unlike
        // the unreadable folder in the next test, so it leaves no note.
        EXPECT_TRUE(r.notes.empty());
        // The "_published" level exists only on the source side; published images land directly in
        // the category's folder.
        for (const std::string& d : dests(r)) EXPECT_EQ(d.find("_published"), std::string::npos);
    }
}

TEST_F(PlanTest, BrokenPublishedFolderFallsBackWithANote) {
    render("S", "a_v01.tif");
    render("S", "a_v02.tif");
    render("S", "_published", 1);  // a file where the folder should be
    config.Published = true;
    const planResult r = mustPlan();
    const std::string category =
        tree.path(std::string("scan/") + kLuminaires + "S/product_images/images/renders");
    ASSERT_EQ(r.notes.size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests "begins with". What
    // follows the colon is only required to mention "_published", not to have an exact wording.
    EXPECT_EQ(r.notes[0].rfind("could not read " + category + ": ", 0), 0u) << r.notes[0];
    EXPECT_NE(r.notes[0].find("_published"), std::string::npos) << r.notes[0];
    // The fallback still selects versions: a_v01.tif is dropped, and the file named "_published"
    // is not planned itself.
    EXPECT_EQ(srcs(r), (Strings{std::string(kLuminaires) + "S" + kRenders + "a_v02.tif"}));
}

TEST_F(PlanTest, UnreadableFoldersAreNotedAndPlanningGoesOn) {
    config.Categories = {"renders", "ppid_images", "app_shot"};
    // Files are written at the paths of two expected folders. Such a path exists but cannot be
    // listed, which is noted, while a path that is absent altogether is silent, as the next test
    // shows.
    source(std::string(kLuminaires) + "S/product_images/images/renders", 1);
    source(std::string(kLuminaires) + "S/product_images/web_thumbnails/ppid", 1);
    source(std::string(kLuminaires) + "S/product_images/web_thumbnails/unfiltered/U.png");
    source(std::string(kLuminaires) + "S/app_shot/a.png");
    const planResult r = mustPlan();
    ASSERT_EQ(r.notes.size(), 2u);
    const std::string sku = tree.path(std::string("scan/") + kLuminaires + "S");
    EXPECT_EQ(r.notes[0].rfind(
                  "could not read " + joinPath(sku, "product_images/images/renders") + ": ", 0),
              0u)
        << r.notes[0];
    // For this category the note names the single subfolder that failed, not the category as a
    // whole, since the other subfolders are still read.
    EXPECT_EQ(
        r.notes[1].rfind(
            "could not read " + joinPath(sku, "product_images/web_thumbnails/ppid") + ": ", 0),
        0u)
        << r.notes[1];
    // One bad subfolder does not cost its siblings: "unfiltered" is planned although "ppid"
    // failed, and so is the category that follows.
    EXPECT_EQ(dests(r), (Strings{"2026/tavor_studio/luminaires/S/ppid_images/unfiltered/U.png",
                                 "2026/tavor_studio/luminaires/S/app_shot/a.png"}));
}

TEST_F(PlanTest, MissingCategoryFoldersAreSilent) {
    config.Categories = {"app_shot", "renders", "light_expression", "photography", "ppid_images"};
    config.Published = true;
    // The SKU folder exists but holds none of the categories. It still counts as a SKU, and the
    // absent folders give no notes, even when published images are asked for.
    tree.dir(std::string("scan/") + kLuminaires + "S/other");
    const planResult r = mustPlan();
    EXPECT_TRUE(r.notes.empty());
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.skuCount, 1);
}

TEST_F(PlanTest, PpidTakesUpperCaseStemsOfEveryFolder) {
    config.Categories = {"ppid_images"};
    const std::string thumbs = std::string(kLuminaires) + "S/product_images/web_thumbnails/";
    // Upper-case exports are all taken: no version selection here.
    for (const char* name :
         {"TQ318_01.jpg", "tq318_02.jpg", "TQ318_03.JPG", "TQ318_V01.png", "TQ318_V02.png"})
        source(thumbs + "ppid/" + name);
    source(thumbs + "unfiltered/0042.png");
    source(thumbs + "filtered/X.tif");
    source(thumbs + "P.png");  // not in one of the three folders
    const planResult r = mustPlan();
    Strings want;
    // The subfolders come in the fixed order ppid, filtered, unfiltered, which is not
    // alphabetical; names are sorted only within each.
    for (const char* rel : {"ppid/TQ318_01.jpg", "ppid/TQ318_03.JPG", "ppid/TQ318_V01.png",
                            "ppid/TQ318_V02.png", "filtered/X.tif", "unfiltered/0042.png"})
        want.push_back(thumbs + rel);
    EXPECT_EQ(srcs(r), want);
}

TEST_F(PlanTest, HiddenFilesFoldersAndOtherTypesAreNeverPlanned) {
    // A leading dot rules a file out even when its extension is an accepted one, as with
    // ".hidden_v01.tif". The last two names are visible but of a type that is not planned.
    for (const char* name : {".DS_Store", ".tif", ".hidden_v01.tif", "notes.txt", "x.psd"})
        render("S", name);
    // A folder with an image's extension: the name alone would be accepted, so the entry must also
    // be a file.
    tree.dir(std::string("scan/") + kLuminaires + "S" + kRenders + "folder.tif");
    render("S", "ok.tif");
    EXPECT_EQ(dests(mustPlan()), (Strings{"2026/tavor_studio/luminaires/S/renders/ok.tif"}));
}

TEST_F(PlanTest, FlattenedCollisionsGetNumberedNames) {
    config.FlattenOutput = true;
    for (const char* sku : {"A", "B", "C"}) render(sku, "front.tif");
    // Differs from the others only in letter case and still collides with them. The number goes
    // between stem and extension, and the file keeps its own spelling: Front_3.TIF.
    render("D", "Front.TIF");
    EXPECT_EQ(dests(mustPlan()), (Strings{"2026/tavor_studio/luminaires/renders/front.tif",
                                          "2026/tavor_studio/luminaires/renders/front_1.tif",
                                          "2026/tavor_studio/luminaires/renders/front_2.tif",
                                          "2026/tavor_studio/luminaires/renders/Front_3.TIF"}));
}

// A file already in a flattened folder is this image's only when the folder's record gives
// its name to this image, or when no record vouches for the name and its bytes are the
// image's own (a folder filled by an earlier version, whose copies carry the copy time).
// Anything else there takes the name, whatever its size and time.
TEST_F(PlanTest, FlattenedOutputLooksAtFilesAlreadyThere) {
    config.FlattenOutput = true;
    const fs::path source =
        tree.file("scan/" + std::string(kLuminaires) + "A" + kRenders + "front.tif",
                  std::string("0123456789"));
    setModTime(source, exportTime());
    // The source's path relative to the scan root, with forward slashes. This is the form in which
    // a record names the image a file belongs to.
    const std::string self =
        "2026/products/tavor_studio/luminaires/A/product_images/images/renders/front.tif";
    const std::string folder = "dest/2026/tavor_studio/luminaires/renders";
    const std::string there = folder + "/front.tif";
    // The first matching rule decides. A record entry wins over the bytes in both directions: this
    // image's entry keeps "front.tif" although the content differs, and another image's entry
    // forces "front_1.tif" although content and time are equal. Without an entry the bytes decide:
    // "0123456780" has the same ten-byte length as the source but another last digit, so it is not
    // the image's own copy.
    struct Case {
        const char* name;
        std::string content;  // of the file there; empty: a folder
        std::string record;   // entries of a usable record; "-": no record
        const char* want;
        int daysApart = 0;  // the file there is older than the source by this much
    } cases[] = {
        {"same bytes, no record", "0123456789", "-", "front.tif"},
        {"same bytes, copy time, no record", "0123456789", "-", "front.tif", 3},
        {"same size, other bytes, no record", "0123456780", "-", "front_1.tif"},
        {"other size", "012345678", "-", "front_1.tif"},
        {"folder", "", "-", "front_1.tif"},
        {"recorded for this image, other bytes", "abcdefghij", "front.tif\t" + self + "\n",
         "front.tif", 3},
        {"recorded for another image, same bytes and time", "0123456789",
         "front.tif\tsrc/B/front.tif\n", "front_1.tif"},
        {"not in the record, other bytes", "0123456780", "", "front_1.tif"},
        {"not in the record, same bytes", "0123456789", "", "front.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty destination: a file or record left by the case before would
        // occupy names or vouch for them.
        fs::remove_all(tree.root() / "dest");
        if (c.content.empty()) {
            tree.dir(there);
        } else {
            setModTime(tree.file(there, c.content), exportTime() - std::chrono::days(c.daysApart));
        }
        // An empty text is not the same as "-": it saves a usable record with no entries, while
        // "-" leaves the folder without any record.
        if (c.record != "-") {
            ASSERT_FALSE(
                NameRecord::parse(NameRecord::withCheck(c.record)).save(tree.path(folder)));
        }
        EXPECT_EQ(dests(mustPlan()),
                  (Strings{std::string("2026/tavor_studio/luminaires/renders/") + c.want}));
    }
}

TEST_F(PlanTest, WithoutFlatteningTheDiskIsNotConsulted) {
    render("A", "front.tif", 10);
    // Another size than the source, which in a flattened folder would push the new file to
    // "front_1.tif". In the per-SKU layout the name stays as it is.
    tree.file("dest/2026/tavor_studio/luminaires/A/renders/front.tif", 3);
    EXPECT_EQ(dests(mustPlan()), (Strings{"2026/tavor_studio/luminaires/A/renders/front.tif"}));
}

TEST_F(PlanTest, CancelledBeforeTheFirstSku) {
    render("A", "front.tif");
    std::stop_source stop;
    // Stop is requested before planning starts, so the outcome does not depend on timing.
    stop.request_stop();
    EXPECT_TRUE(plan(stop.get_token(), config).error.is(ErrCancelled));
}

TEST_F(PlanTest, RepeatedBrandsAndCategoriesArePlannedOnce) {
    render("A", "front.tif");
    // A repeat that was not dropped would show up as a second destination, a second SKU or a
    // second scope.
    config.Brands = {"tavor_studio", "tavor_studio"};
    config.Categories = {"renders", "renders"};
    const planResult r = mustPlan();
    EXPECT_EQ(dests(r), (Strings{"2026/tavor_studio/luminaires/A/renders/front.tif"}));
    EXPECT_EQ(r.skuCount, 1);
    EXPECT_EQ(r.scopes.size(), 1u);
}

// A SKU folder whose name Windows cannot hold (a separator, ':', '<', a control
// character, a device name such as "lpt1.x2"): created only where the platform allows it. The
// family folder computed from its prefix is checked everywhere.
#ifdef _WIN32
constexpr const char* posixOnly(const char*) { return nullptr; }
#else
constexpr const char* posixOnly(const char* sku) { return sku; }
#endif

// Whatever the user types as a prefix, the family folder is one element inside DestBase.
TEST_F(PlanTest, HostilePrefixesStayInsideTheDestination) {
    // Separators, reserved punctuation and control characters each become one underscore, so "C:\"
    // gives "c__". A name of only dots and spaces becomes "_", a trailing dot is dropped, and a
    // device name gets an underscore in front, also with an extension as in "lpt1.x". The SKU's
    // folder is cleaned in the same way but keeps its letter case: "C:1" is saved as "C_1" below
    // the family "c_". Prefixes with '/' have no SKU, as no folder name can contain one.
    struct Case {
        const char* prefix;
        const char* family;  // folder name expected; "" for none
        const char* sku;     // a SKU folder it matches, where this platform allows one
        const char* saved;   // that SKU folder's name on the destination side
    } cases[] = {
        {"..", "_", "..sku", "..sku"},
        {"../x", ".._x", nullptr, nullptr},
        {"..\\x", ".._x", posixOnly("..\\x1"), ".._x1"},
        {"a\\b", "a_b", posixOnly("a\\b-1"), "a_b-1"},
        {"a/b", "a_b", nullptr, nullptr},
        {"C:", "c_", posixOnly("C:1"), "C_1"},
        {"C:\\", "c__", posixOnly("c:\\1"), "c__1"},
        {"/", "_", nullptr, nullptr},
        {".", "_", ".s", ".s"},
        {"...", "_", "...s", "...s"},
        {". .", "_", ". .s", ". .s"},
        {"", "", "S", "S"},
        {"tq.", "tq", "TQ.1", "TQ.1"},
        {"con", "_con", "CON1", "CON1"},
        {"lpt1.x", "_lpt1.x", posixOnly("lpt1.x2"), "_lpt1.x2"},
        {"a<b>|?*\"", "a_b_____", posixOnly("a<b>|?*\"s"), "a_b_____s"},
        {"\x01tab\tx", "_tab_x", posixOnly("\x01tab\txs"), "_tab_xs"},
    };
    config.CreateAdditional = true;
    const fs::path base = pathOf(config.DestBase);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(familyFolderName(toLowerText(trimSpace(c.prefix))), c.family);
        if (*c.family) {
            const fs::path joined = pathOf(joinPath(config.DestBase, c.family));
            // Works on the text alone, so the folder need not exist. Normalizing first resolves
            // any "..", so a name that climbed out of DestBase, or that split into two elements,
            // would not come back equal to the expected family.
            const fs::path rel = joined.lexically_normal().lexically_relative(base);
            EXPECT_EQ(textOf(rel), c.family);
        }
        // SKU folders of earlier cases must go, since they could match this prefix too: "..sku"
        // from the first case also starts with ".".
        fs::remove_all(tree.root() / "scan");
        tree.dir(std::string("scan/") + kLuminaires);
        if (c.sku) render(c.sku, "f.png");
        config.SkuPrefix = c.prefix;
        for (const bool flatten : {false, true}) {
            config.FlattenOutput = flatten;
            const planResult r = mustPlan();
            // A null SKU means no folder was created, and the plan must then succeed with no
            // files. It still runs, so the prefix itself is exercised on every platform.
            EXPECT_EQ(r.files.size(), c.sku ? 1u : 0u);
            for (const PlannedCopy& f : r.files) {
                const fs::path rel = pathOf(f.Dest).lexically_normal().lexically_relative(base);
                // An empty result means that no relative path could be formed. The test has to
                // stop here, because the next line dereferences the first element.
                ASSERT_FALSE(rel.empty()) << f.Dest;
                EXPECT_NE(textOf(*rel.begin()), "..") << f.Dest;
                // The family sits before the SKU in the normal layout and after the category in
                // the flattened one. For "tq." the results are
                // .../luminaires/tq/TQ.1/renders/f.png and .../luminaires/renders/tq/f.png.
                const Strings want = flatten
                                         ? Strings{"2026",    "tavor_studio", "luminaires",
                                                   "renders", c.family,       "f.png"}
                                         : Strings{"2026",  "tavor_studio", "luminaires", c.family,
                                                   c.saved, "renders",      "f.png"};
                Strings got;
                for (const fs::path& e : rel) got.push_back(textOf(e));
                // Without a family its slot in the expected list is empty and has to be removed,
                // since the path has no element there.
                Strings wantNonEmpty;
                for (const std::string& e : want)
                    if (!e.empty()) wantNonEmpty.push_back(e);
                EXPECT_EQ(got, wantNonEmpty);
            }
        }
    }
}

// A third SKU with a file of the same size and time as two others, planned after an earlier
// job named theirs: it gets a new name, and theirs stay where they were.
TEST_F(PlanTest, FlattenedNamesStayWithTheirSource) {
    config.FlattenOutput = true;
    // Same name, size and time for both SKUs, so none of these can tell the two files apart later;
    // only the record can.
    for (const char* sku : {"A", "C"}) {
        render(sku, "front.tif", 10);
        setModTime(renderPath(sku, "front.tif"), exportTime());
    }
    const std::string folder = tree.path("dest/2026/tavor_studio/luminaires/renders");
    const planResult first = mustPlan();
    EXPECT_EQ(dests(first), (Strings{"2026/tavor_studio/luminaires/renders/front.tif",
                                     "2026/tavor_studio/luminaires/renders/front_1.tif"}));
    ASSERT_EQ(first.nameRecords.size(), 1u);
    // Records are keyed by the full path of the destination folder. This is a reference into the
    // first result, which must therefore stay alive until the record is saved below.
    const NameRecord& record = first.nameRecords.at(folder);
    EXPECT_TRUE(record.changed());
    const std::string cSource = std::string(kLuminaires) + "C" + kRenders + "front.tif";
    ASSERT_NE(record.nameOf(cSource), nullptr);
    EXPECT_EQ(*record.nameOf(cSource), "front_1.tif");
    // The test plays the part of the job here: it creates the folder, saves the record in it and
    // then puts the two copies there under their planned names.
    tree.dir("dest/2026/tavor_studio/luminaires/renders");
    ASSERT_FALSE(record.save(folder));
    for (const char* name : {"front.tif", "front_1.tif"}) {  // as the run would leave them
        const fs::path p =
            tree.file("dest/2026/tavor_studio/luminaires/renders/" + std::string(name), 10);
        setModTime(p, exportTime());
    }

    // B sorts between A and C, so it is named before C. It must pass over "front_1.tif", which the
    // record gives to C, and take "front_2.tif".
    render("B", "front.tif", 10);
    setModTime(renderPath("B", "front.tif"), exportTime());
    const planResult second = mustPlan();
    EXPECT_EQ(srcs(second),
              (Strings{std::string(kLuminaires) + "A" + kRenders + "front.tif",
                       std::string(kLuminaires) + "B" + kRenders + "front.tif", cSource}));
    EXPECT_EQ(dests(second), (Strings{"2026/tavor_studio/luminaires/renders/front.tif",
                                      "2026/tavor_studio/luminaires/renders/front_2.tif",
                                      "2026/tavor_studio/luminaires/renders/front_1.tif"}));
    // B's new entry makes the record differ from the saved one, so it needs to be saved again.
    EXPECT_TRUE(second.nameRecords.at(folder).changed());
}

// Per SKU nothing is recorded: every file has a folder of its own.
TEST_F(PlanTest, PerSkuLayoutKeepsNoNameRecord) {
    render("A", "front.tif");
    EXPECT_TRUE(mustPlan().nameRecords.empty());
}

TEST(ResolveCollision, NumbersTheNameUntilItIsFree) {
    // With a null record only the names already handed out count, not the disk. In "numbered name
    // taken" a_1.png is reserved first, so the second a.png finds both a.png and a_1.png in use
    // and becomes a_2.png. In "dot in a folder name" the only dot belongs to the folder, so the
    // number goes at the end of the path.
    struct Case {
        const char* name;
        Strings paths, want;
    } cases[] = {
        {"letter case", {"d/Front.tif", "d/front.tif"}, {"d/Front.tif", "d/front_1.tif"}},
        {"no extension", {"d/README", "d/readme"}, {"d/README", "d/readme_1"}},
        {"dot in a folder name", {"d.v2/file", "d.v2/file"}, {"d.v2/file", "d.v2/file_1"}},
        {"numbered name taken",
         {"d/a_1.png", "d/a.png", "d/a.png"},
         {"d/a_1.png", "d/a.png", "d/a_2.png"}},
        {"different folders", {"x/a.png", "y/a.png"}, {"x/a.png", "y/a.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared by the paths of one case, which is what makes them collide, and new for the next
        // case.
        ReservedPaths reserved;
        Strings got;
        for (const std::string& p : c.paths)
            got.push_back(resolveCollision(p, {"src", {1, {}}}, reserved, nullptr));
        EXPECT_EQ(got, c.want);
    }
}

TEST(ResolveCollision, DiskCheckTreatsUnreadablePathsAsFree) {
    TempTree tree;
    tree.file("d/a.png", std::string("12345"));
    tree.file("d/a_1.png", std::string("123456"));
    const fs::path s5 = tree.file("s/5.png", std::string("12345"));
    const fs::path s6 = tree.file("s/6.png", std::string("123456"));
    // Builds the comparison for one source. The inner lambda holds its own copy of the path, so it
    // stays valid after bytesOf has returned.
    const auto bytesOf = [](const fs::path& source) {
        return
            [source](const Strings& candidates) { return sameBytes(textOf(source), candidates); };
    };
    ReservedPaths reserved;
    // Folders without a record, as an earlier version left them: the bytes decide.
    NameRecord none;
    NameRecord noneBelow;
    // The six-byte source passes over a.png, which has five bytes, and adopts a_1.png, whose
    // content is its own. That leaves a.png for the five-byte source placed next.
    EXPECT_EQ(resolveCollision(tree.path("d/a.png"), {"s6", {6, {}}}, reserved, &none, bytesOf(s6)),
              tree.path("d/a_1.png"));
    EXPECT_EQ(resolveCollision(tree.path("d/a.png"), {"s5", {5, {}}}, reserved, &none, bytesOf(s5)),
              tree.path("d/a.png"));
    // A parent that is a file cannot be read through: the name is free.
    EXPECT_EQ(resolveCollision(tree.path("d/a.png/x.png"), {"s5", {5, {}}}, reserved, &noneBelow),
              tree.path("d/a.png/x.png"));
    // Without a way to compare, a file of the same size is never taken for the image.
    NameRecord again;
    // Both objects have to be new. The ones used above already hold a.png and a_1.png, so the
    // result would not show how the files on disk are treated.
    ReservedPaths fresh;
    EXPECT_EQ(resolveCollision(tree.path("d/a.png"), {"s5", {5, {}}}, fresh, &again),
              tree.path("d/a_2.png"));
}

// The bytes are read once for all the names a file may turn out to hold: several files of
// its size by names it could have, one comparison, and the first that holds its bytes wins.
TEST(ResolveCollision, OneComparisonForEveryNameOfTheSameSize) {
    TempTree tree;
    // All four files have the five bytes of the source, so size excludes none of them and only the
    // content can decide.
    tree.file("d/a.png", std::string("other"));
    tree.file("d/a_1.png", std::string("OTHER"));
    tree.file("d/a_2.png", std::string("mine!"));
    tree.file("d/a_3.png", std::string("mine!"));
    const fs::path source = tree.file("s/a.png", std::string("mine!"));
    int comparisons = 0;
    Strings compared;
    const SameBytesFn counting = [&](const Strings& candidates) {
        ++comparisons;
        for (const std::string& c : candidates) compared.push_back(textOf(pathOf(c).filename()));
        return sameBytes(textOf(source), candidates);
    };
    ReservedPaths reserved;
    NameRecord none;
    EXPECT_EQ(resolveCollision(tree.path("d/a.png"), {"src/a", {5, {}}}, reserved, &none, counting),
              tree.path("d/a_2.png"));
    EXPECT_EQ(comparisons, 1);
    // a_3.png is among the candidates although a_2.png already matches: the names are collected
    // first, up to the first one not on disk, and compared together afterwards.
    EXPECT_EQ(compared, (Strings{"a.png", "a_1.png", "a_2.png", "a_3.png"}));
    EXPECT_EQ(*none.nameOf("src/a"), "a_2.png") << "what is adopted is recorded";
}

// With a record, a name goes only to the source it was given to, and that source finds it
// again before any lower free name; size and time never hand it to another source.
TEST(ResolveCollision, RecordedNamesStayWithTheirSource) {
    TempTree tree;
    const FileStamp stamp{5, exportTime()};
    // Two SKUs' files of the same size and time, under the names an earlier run gave them.
    for (const char* name : {"a.png", "a_1.png"})
        setModTime(tree.file(std::string("d/") + name, 5), stamp.modified);
    const std::string both = NameRecord::withCheck("a.png\tsrc/A\na_1.png\tsrc/C\n");
    // No comparison function is passed in these cases, so a file on disk is never adopted for its
    // content. In "in plan order" src/B is placed before src/C and still leaves a_1.png alone. In
    // the last case src/B finds a.png occupied by a file no entry vouches for and a_1.png given to
    // src/C, and so gets a_2.png.
    struct Case {
        const char* name;
        std::string record;
        Strings sources;  // placed in this order, each as "a.png"
        std::int64_t size;
        Strings want;
    } cases[] = {
        {"a recorded source", both, {"src/C"}, 5, {"a_1.png"}},
        {"a new source of the same size and time", both, {"src/B"}, 5, {"a_2.png"}},
        {"in plan order", both, {"src/A", "src/B", "src/C"}, 5, {"a.png", "a_2.png", "a_1.png"}},
        {"a re-export keeps its name", both, {"src/C"}, 9, {"a_1.png"}},
        {"its own name before a lower free one",
         NameRecord::withCheck("a_1.png\tsrc/C\n"),
         {"src/C", "src/B"},
         9,
         {"a_1.png", "a_2.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, because resolveCollision adds the names it gives out to the
        // record.
        NameRecord record = NameRecord::parse(c.record);
        ReservedPaths reserved;
        Strings got;
        for (const std::string& source : c.sources) {
            const std::string dest = resolveCollision(
                tree.path("d/a.png"), {source, {c.size, stamp.modified}}, reserved, &record);
            got.push_back(textOf(pathOf(dest).filename()));
            // nameOf returns null for a source without an entry, so this must hold before the next
            // line dereferences it. Old and new names alike have to be in the record after the
            // call.
            ASSERT_NE(record.nameOf(source), nullptr);
            EXPECT_EQ(*record.nameOf(source), got.back());
        }
        EXPECT_EQ(got, c.want);
    }
}

// A recorded name is taken only when it is the file's own name or a numbered form of it,
// so a record cannot send a file anywhere else.
TEST(ResolveCollision, RecordedNamesOfOtherShapesAreNotFollowed) {
    TempTree tree;
    // Each name fails in one way: another stem, a leading zero, a letter for the number, no number
    // at all, or another extension. Nothing is on disk, so the source then simply gets its plain
    // name.
    for (const char* name : {"other.png", "a_01.png", "a_x.png", "a_.png", "b_1.png", "a_1.jpg"}) {
        SCOPED_TRACE(name);
        NameRecord record;
        record.assign(name, "src/C");
        ReservedPaths reserved;
        EXPECT_EQ(resolveCollision(tree.path("d/a.png"), {"src/C", {5, {}}}, reserved, &record),
                  tree.path("d/a.png"));
    }
    NameRecord record;
    // The recorded spelling is what comes back: "A_7.PNG", not "a_7.png".
    record.assign("A_7.PNG", "src/C");  // names are matched in any letter case
    ReservedPaths reserved;
    EXPECT_EQ(resolveCollision(tree.path("d/a.png"), {"src/C", {5, {}}}, reserved, &record),
              tree.path("d/A_7.PNG"));
}

}  // namespace
}  // namespace pixhaul::worker
