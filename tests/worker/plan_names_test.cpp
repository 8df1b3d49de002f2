// Planning with names from many scripts and both Unicode forms: destinations that Windows
// or a Mac would take for one file never share a path, versions group across forms, and
// the prefix finds SKU folders whichever form they are written in.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <sys/stat.h>
#endif

#include "exact_names.h"
#include "obey_permissions.h"
#include "plan_fixture.h"
#include "support/fixture_tree.h"
#include "worker/base/name_key.h"
#include "worker/base/paths.h"
#include "worker/filespace/folder_reader.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using pixhaul::testing::readExact;
using pixhaul::testing::removeExact;
using pixhaul::testing::writeExact;
using plantest::kLuminaires;
using plantest::kRenders;
using Strings = plantest::Strings;

constexpr const char* kDest = "2026/tavor_studio/luminaires/";

class PlanNamesTest : public plantest::PlanFixture {
  protected:
    PlanNamesTest() { tree.dir(std::string("scan/") + kLuminaires); }

    // The platform's form of a path below the filespace root, as notes name it.
    std::string scanPath(const std::string& rel) const {
        return joinPath(config.ScanRoot, std::string(kLuminaires) + rel);
    }
};

// Files of one name in two SKU folders land in one flattened folder. Each pair is one file
// name on Windows (letter case) or on a Mac (Unicode form); the second must be renamed, in
// its own spelling.
TEST_F(PlanNamesTest, NoTwoDestinationsDifferOnlyInCaseOrForm) {
    struct Case {
        const char* what;
        std::string first, second, secondPlanned;
    } cases[] = {
        {"Greek with tonos", "\u0386.tif", "\u03AC.tif", "\u03AC_1.tif"},    // Ά ά
        {"S with comma below", "\u0218.tif", "\u0219.tif", "\u0219_1.tif"},  // Ș ș
        {"full-width Latin", "\uFF21.tif", "\uFF41.tif", "\uFF41_1.tif"},    // Ａ ａ
        {"micro sign and mu", "\u00B5.tif", "\u03BC.tif", "\u03BC_1.tif"},   // µ μ
        {"title-case digraph", "\u01C4.tif", "\u01C5.tif", "\u01C5_1.tif"},  // Ǆ ǅ
        {"Cyrillic", "\u0416.tif", "\u0436.tif", "\u0436_1.tif"},            // Ж ж
        {"Armenian", "\u0531.tif", "\u0561.tif", "\u0561_1.tif"},            // Ա ա
        {"composed and decomposed", "Fa\u00E7ade.tif", "Fac\u0327ade.tif", "Fac\u0327ade_1.tif"},
        {"sharp s is no double s", "stra\u00DFe.tif", "strasse.tif", "strasse.tif"},
        // The numbered name is shortened so it still fits the 255-character limit.
        {"names at the length limit", std::string(251, 'A') + ".tif",
         std::string(251, 'a') + ".tif", std::string(249, 'a') + "_1.tif"},
    };
    config.FlattenOutput = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tree.root() / "scan");
        render("A", c.first);
        render("B", c.second);
        const planResult r = mustPlan();
        EXPECT_EQ(dests(r), (Strings{std::string(kDest) + "renders/" + c.first,
                                     std::string(kDest) + "renders/" + c.secondPlanned}));
        std::set<std::string> keys;
        for (const PlannedCopy& f : r.files) keys.insert(nameKey(f.Dest));
        EXPECT_EQ(keys.size(), r.files.size());
    }
}

// A folder on Windows cannot hold two names that differ only in letter case, so this needs
// a file system that tells them apart.
#ifndef _WIN32
TEST_F(PlanNamesTest, SkuFoldersThatDifferOnlyInCaseShareNoDestination) {
    render("\u0386", "f.tif");  // Ά
    render("\u03AC", "f.tif");  // ά
    EXPECT_EQ(dests(mustPlan()), (Strings{std::string(kDest) + "\u0386/renders/f.tif",
                                          std::string(kDest) + "\u03AC/renders/f_1.tif"}));
}
#endif

TEST_F(PlanNamesTest, VersionsOfOneImageInBothFormsAreOneGroup) {
    render("S", "Fa\u00E7ade_v01.tif");   // composed
    render("S", "Fac\u0327ade_v02.tif");  // decomposed, as a Mac writes it
    EXPECT_EQ(dests(mustPlan()), (Strings{std::string(kDest) + "S/renders/Fac\u0327ade_v02.tif"}));
}

TEST_F(PlanNamesTest, PrefixMatchesSkuFoldersInAnyFormAndScript) {
    struct Case {
        const char* what;
        std::string prefix;
        Strings skus, matched;  // matched in byte order
    } cases[] = {
        {"composed prefix, decomposed folder",
         "fa\u00E7ade",
         {"Fac\u0327ade-01", "FA\u00C7ADE-02", "Facade-03"},
         {"FA\u00C7ADE-02", "Fac\u0327ade-01"}},
        {"decomposed prefix, composed folder",
         "FAC\u0327",
         {"fa\u00E7ade-01", "fac-02"},
         {"fa\u00E7ade-01"}},
        {"Greek capitals",
         "\u0386\u0392",
         {"\u03AC\u03B2-1", "\u03B1\u03B2-2"},
         {"\u03AC\u03B2-1"}},
        {"full-width", "\uFF34\uFF31", {"\uFF54\uFF51318", "TQ318"}, {"\uFF54\uFF51318"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tree.root() / "scan");
        for (const std::string& sku : c.skus) render(sku, "f.tif");
        config.SkuPrefix = c.prefix;
        const planResult r = mustPlan();
        EXPECT_EQ(r.skuCount, static_cast<std::int64_t>(c.matched.size()));
        Strings want;
        for (const std::string& sku : c.matched)
            want.push_back(std::string(kDest) + sku + "/renders/f.tif");
        EXPECT_EQ(dests(r), want);
        EXPECT_TRUE(r.notes.empty());
    }
}

// Mac users name folders and files in ways Windows cannot hold; the copy gets a name Windows
// can hold, on every platform (the Desktop may be synced to Windows), and a note says so.
// The sources are read by their own names.
TEST_F(PlanNamesTest, NamesWindowsCannotHoldAreSavedUnderSafeNames) {
    struct Case {
        const char* what;
        std::string sku, file, savedSku, savedFile;
        Strings notes;
        bool onWindows;  // Windows can hold the source name at all
    } cases[] = {
        {"trailing space",
         "TQ400 ",
         "a.tif",
         "TQ400_",
         "a.tif",
         {"\"TQ400 \" is saved as TQ400_"},
         true},
        {"trailing dot", "TQ500.", "a.tif", "TQ500_", "a.tif", {"TQ500. is saved as TQ500_"}, true},
        {"device names as SKU folders",
         "COM1",
         "a.tif",
         "_COM1",
         "a.tif",
         {"COM1 is saved as _COM1"},
         true},
        {"in any letter case", "Aux", "a.tif", "_Aux", "a.tif", {"Aux is saved as _Aux"}, true},
        {"device names as files",
         "S",
         "CON.tif",
         "S",
         "_CON.tif",
         {"CON.tif is saved as _CON.tif"},
         true},
        {"with a superscript digit",
         "LPT3",
         "com\u00B9.webp",
         "_LPT3",
         "_com\u00B9.webp",
         {"LPT3 is saved as _LPT3", "com\u00B9.webp is saved as _com\u00B9.webp"},
         true},
        {"forbidden characters",
         "A:B",
         "x?y*.tif",
         "A_B",
         "x_y_.tif",
         {"A:B is saved as A_B", "x?y*.tif is saved as x_y_.tif"},
         false},
        {"a line feed",
         "S",
         "a\nb.tif",
         "S",
         "a_b.tif",
         {"\"a\\u{000A}b.tif\" is saved as a_b.tif"},
         false},
        {"bytes that are not UTF-8",
         "S",
         "caf\xE9.tif",
         "S",
         "caf_.tif",
         {"\"caf\\xE9.tif\" is saved as caf_.tif"},
         false},
        {"a safe name stays", "S", "a.tif", "S", "a.tif", {}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        if (!c.onWindows) continue;
#endif
        const std::string caseRoot = tree.path("case" + std::to_string(n++));
        config.ScanRoot = joinPath(caseRoot, "scan");
        config.DestBase = joinPath(caseRoot, "dest");
        const std::string sku = std::string(kLuminaires) + c.sku + kRenders;
        ASSERT_TRUE(writeExact(joinPath(config.ScanRoot, sku + c.file), c.what));
        for (const bool flatten : {false, true}) {
            config.FlattenOutput = flatten;
            const planResult r = mustPlan();
            EXPECT_EQ(srcs(r), Strings{sku + c.file});
            const std::string folder = flatten ? "renders/" : c.savedSku + "/renders/";
            EXPECT_EQ(dests(r), Strings{kDest + folder + c.savedFile});
            // Flattened, the SKU folder is no part of the destination.
            Strings notes = c.notes;
            if (flatten && c.sku != c.savedSku) notes.erase(notes.begin());
            EXPECT_EQ(r.notes, notes);
            ASSERT_EQ(r.files.size(), 1u);
            EXPECT_EQ(readExact(r.files[0].Src), c.what);
        }
        removeExact(caseRoot);
    }
}

TEST_F(PlanNamesTest, OneNotePerNameSavedUnderAnother) {
    for (const char* category : {"renders", "photography"}) {
        const std::string folder = std::string(kLuminaires) + "TQ500./product_images/images/" +
                                   (std::string(category) == "renders" ? "renders" : "versions");
        for (const char* file : {"aux.jpg", "aux.png"})
            ASSERT_TRUE(writeExact(tree.path("scan/" + folder + "/" + file), "x"));
    }
    config.Categories = {"renders", "photography"};
    const planResult r = mustPlan();
    EXPECT_EQ(r.files.size(), 4u);
    EXPECT_EQ(r.notes, (Strings{"TQ500. is saved as TQ500_", "aux.jpg is saved as _aux.jpg",
                                "aux.png is saved as _aux.png"}));
    removeExact(tree.path("scan"));
}

#ifdef _WIN32

// Creates a file (and the folders above it) whose last elements are given as UTF-16, which
// may hold what has no UTF-8 form; false when the file system refuses the name.
bool writeWide(const std::string& base, const std::vector<std::wstring>& elements) {
    std::wstring at = L"\\\\?\\" + pathOf(base).lexically_normal().make_preferred().native();
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
        at += L"\\" + elements[i];
        ::CreateDirectoryW(at.c_str(), nullptr);
    }
    at += L"\\" + elements.back();
    HANDLE h = ::CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

// Names from the system as UTF-8: a stray half of a surrogate pair has no UTF-8 form, so
// the name is reported as unreadable, with U+FFFD in that place for the filters.
TEST(Utf8OfWide, StrayHalvesAreReported) {
    const struct {
        std::wstring wide;
        bool converted;
        std::string utf8;
    } cases[] = {
        {L"TQ318.tif", true, "TQ318.tif"},
        {L"\x0386\xFF21.tif", true, "\xCE\x86\xEF\xBC\xA1.tif"},
        {L"\xD83D\xDE00.tif", true, "\xF0\x9F\x98\x80.tif"},
        {L"a\xD800.tif", false, "a\xEF\xBF\xBD.tif"},
        {L"\xDC00z", false, "\xEF\xBF\xBDz"},
        {L"", true, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(utf8OfWide(c.wide, out), c.converted) << c.utf8;
        EXPECT_EQ(out, c.utf8);
    }
}

// Names with a stray UTF-16 half have no UTF-8 form: a SKU folder or a file so named is
// counted in a note, and the rest of its folder is planned.
TEST_F(PlanNamesTest, NamesWithAStrayUtf16HalfAreNoted) {
    render("S", "ok.tif");
    const std::string luminaires = joinPath(config.ScanRoot, kLuminaires);
    const std::wstring renders[] = {L"product_images", L"images", L"renders"};
    const std::wstring strayHigh = L"a\xD800.tif", strayLow = L"Q\xDC00";
    if (!writeWide(luminaires, {L"S", renders[0], renders[1], renders[2], strayHigh}) ||
        !writeWide(luminaires, {strayLow, renders[0], renders[1], renders[2], L"q.tif"}))
        GTEST_SKIP() << "this file system refuses names with a stray UTF-16 half";
    const planResult r = mustPlan();
    EXPECT_EQ(dests(r), Strings{std::string(kDest) + "S/renders/ok.tif"});
    EXPECT_EQ(
        r.notes,
        (Strings{"1 name in " + joinPath(config.ScanRoot, "2026/products/tavor_studio/luminaires") +
                     " could not be read and was skipped",
                 "1 name in " + scanPath("S/product_images/images/renders") +
                     " could not be read and was skipped"}));
    removeExact(config.ScanRoot);
}

#endif

#ifndef _WIN32

// A link is followed when it leads to a place inside the filespace and never out of it,
// whether it is a SKU folder, a folder on the way to a category or an image, and whether the
// root itself is reached through a link.
TEST_F(PlanNamesTest, LinksAreFollowedOnlyInsideTheFilespace) {
    const fs::path outside = tree.dir("outside");
    tree.file("outside/sku" + std::string(kRenders) + "o.tif", 4);
    tree.file("outside/renders/o.tif", 4);
    tree.file("outside/o.tif", 4);
    render("A", "a.tif");
    const fs::path aRenders = pathOf(scanPath(std::string("A") + kRenders));
    fs::create_symlink(aRenders / "a.tif", aRenders / "in.tif");
    fs::create_symlink(outside / "o.tif", aRenders / "out.tif");
    tree.dir(std::string("scan/") + kLuminaires + "B/product_images/images");
    fs::create_symlink(outside / "renders", pathOf(scanPath("B/product_images/images/renders")));
    fs::create_symlink(pathOf(scanPath("A")), pathOf(scanPath("C")));
    fs::create_symlink(outside / "sku", pathOf(scanPath("D")));
    fs::create_symlink(tree.root() / "scan", tree.root() / "scan-link");

    for (const char* root : {"scan", "scan-link"}) {
        SCOPED_TRACE(root);
        config.ScanRoot = tree.path(root);
        const planResult r = mustPlan();
        EXPECT_EQ(r.skuCount, 3);
        EXPECT_EQ(dests(r), (Strings{std::string(kDest) + "A/renders/a.tif",
                                     std::string(kDest) + "A/renders/in.tif",
                                     std::string(kDest) + "C/renders/a.tif",
                                     std::string(kDest) + "C/renders/in.tif"}));
        const std::string skipped = " leads outside the filespace through a link, skipped";
        EXPECT_EQ(r.notes, (Strings{scanPath("D") + skipped,
                                    scanPath(std::string("A") + kRenders + "out.tif") + skipped,
                                    scanPath("B/product_images/images/renders") + skipped,
                                    scanPath(std::string("C") + kRenders + "out.tif") + skipped}));
    }
}

// Names a folder lists but whose entries cannot be looked at (a folder that can be listed
// but not entered, a link that leads nowhere) are counted in a note, never left out quietly.
TEST_F(PlanNamesTest, NamesThatCannotBeReadAreNoted) {
    for (const char* name : {"a.tif", "b.tif", "notes.txt", ".hidden.tif"}) render("S", name);
    render("T", "ok.tif");
    const std::string closed = scanPath("S/product_images/images/renders");
    const std::string open = scanPath("T/product_images/images/renders");
    fs::create_symlink(tree.root() / "gone.tif", pathOf(joinPath(open, "gone.tif")));
    ASSERT_EQ(::chmod(pathOf(closed).c_str(), 0444), 0);  // can be listed, not entered

    bool enforced = false;
    planResult r;
    std::string why;
    const bool ran = testing::runObeyingPermissions(
        [&] {
            struct stat st {};
            enforced = ::stat(pathOf(joinPath(closed, "a.tif")).c_str(), &st) != 0;
            r = plan(std::stop_token(), config);
        },
        &why);
    ::chmod(pathOf(closed).c_str(), 0755);
    if (!ran) GTEST_SKIP() << why;
    if (!enforced) GTEST_SKIP() << "file permissions are not enforced for this test";
    ASSERT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(dests(r), Strings{std::string(kDest) + "T/renders/ok.tif"});
    EXPECT_EQ(r.notes, (Strings{"2 names in " + closed + " could not be read and were skipped",
                                "1 name in " + open + " could not be read and was skipped"}));
}

#endif

}  // namespace
}  // namespace pixhaul::worker
