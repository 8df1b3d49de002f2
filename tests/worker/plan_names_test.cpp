// Planning with names from many scripts and both Unicode forms: destinations that Windows
// or a Mac would take for one file never share a path, versions group across forms, and
// the prefix finds SKU folders whichever form they are written in.

#include <gtest/gtest.h>

#include <set>
#include <stop_token>

#include "support/fixture_tree.h"
#include "worker/name_key.h"
#include "worker/paths.h"
#include "worker/plan.h"

namespace pixhaul::worker {
namespace {

using pixhaul::testing::TempTree;
using Strings = std::vector<std::string>;

constexpr const char* kLuminaires = "2026/products/tavor_studio/luminaires/";
constexpr const char* kRenders = "/product_images/images/renders/";
constexpr const char* kDest = "2026/tavor_studio/luminaires/";

class PlanNamesTest : public ::testing::Test {
  protected:
    PlanNamesTest() {
        tree.dir(std::string("scan/") + kLuminaires);
        config.ScanRoot = tree.path("scan");
        config.Year = "2026";
        config.ProductType = "luminaires";
        config.Brands = {"tavor_studio"};
        config.Categories = {"renders"};
        config.DestBase = tree.path("dest");
    }

    void render(const std::string& sku, const std::string& name) const {
        tree.file("scan/" + std::string(kLuminaires) + sku + kRenders + name, 4);
    }

    planResult mustPlan() const {
        planResult out;
        const Error err = plan(std::stop_token(), config, out);
        EXPECT_FALSE(err) << err.text();
        return out;
    }

    // Destinations relative to DestBase with "/" between elements.
    Strings dests(const planResult& r) const {
        Strings out;
        for (const PlannedCopy& f : r.files) {
            const std::u8string rel =
                pathOf(f.Dest).lexically_relative(pathOf(config.DestBase)).generic_u8string();
            out.emplace_back(rel.begin(), rel.end());
        }
        return out;
    }

    TempTree tree;
    Config config;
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

}  // namespace
}  // namespace pixhaul::worker
