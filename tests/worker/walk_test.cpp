// The walk of the filespace reads many folders at once: whatever order the filespace answers
// in, the plan is the same, in the same order, with the same notes in the same places, and
// planning's progress counts every SKU folder once. The shuffled answers come from the
// stalling filesystem, each call waiting a random while.

#include "worker/planning/walk.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_tree.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using testing::StallFs;

constexpr const char* kLuminaires = "vault/2026/products/tavor_studio/luminaires/";
constexpr int kSkus = 40;

std::string skuName(int i) { return "TQ" + std::to_string(100 + i); }

// The plan with the filespace root and the destination taken out of every path and note, so
// plans of the same tree seen at two places compare.
struct Seen {
    Strings files;  // source -> destination, category, SKU
    Strings notes;
    std::int64_t skuCount = 0;
    bool operator==(const Seen&) const = default;
};

std::string without(std::string text, const std::string& root) {
    for (std::size_t at; (at = text.find(root)) != std::string::npos;)
        text.replace(at, root.size(), "<root>");
    return text;
}

Seen seenOf(const planResult& r, const std::string& root, const std::string& dest) {
    Seen seen;
    for (std::size_t i = 0; i < r.files.size(); ++i)
        seen.files.push_back(without(r.files[i].Src, root) + " -> " +
                             without(r.files[i].Dest, dest) + " " + r.categoryOf[i] + " " +
                             r.skuOf[i] + " " + std::to_string(r.files[i].Size));
    for (const std::string& note : r.notes) seen.notes.push_back(without(note, root));
    seen.skuCount = r.skuCount;
    return seen;
}

class ShuffledWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        for (int i = 0; i < kSkus; ++i) {
            const std::string sku = kLuminaires + skuName(i);
            tree.file(sku + "/product_images/images/renders/front_v01.tif", 10 + i);
            tree.file(sku + "/product_images/images/renders/front_v02.tif", 20 + i);
            tree.file(sku + "/product_images/images/renders/side.png", 30 + i);
            tree.file(sku + "/app_shot/room.jpg", 40 + i);
            tree.file(sku + "/product_images/web_thumbnails/ppid/TOP.png", 50 + i);
            tree.file(sku + "/product_images/web_thumbnails/ppid/lower.png", 60 + i);
        }
        const std::string renders = "/product_images/images/renders/";
        // A name that leads nowhere, a link outside the filespace, published images, a
        // "_published" that is a file, and a SKU folder without the categories.
        fs::create_symlink(tree.root() / "gone.tif",
                           pathOf(tree.path(kLuminaires + skuName(5) + renders + "lost.tif")));
        tree.file("outside/far.tif", 7);
        fs::create_symlink(tree.root() / "outside/far.tif",
                           pathOf(tree.path(kLuminaires + skuName(11) + renders + "far.tif")));
        tree.file(kLuminaires + skuName(17) + renders + "_published/chosen.tif", 8);
        tree.file(kLuminaires + skuName(23) + renders + "_published", 9);
        fs::remove_all(pathOf(tree.path(kLuminaires + skuName(31) + "/product_images")));
        fs::remove_all(pathOf(tree.path(kLuminaires + skuName(31) + "/app_shot")));

        config.Year = "2026";
        config.ProductType = "luminaires";
        // A brand without the product type's folder has a note of its own, before the others.
        config.Brands = {"tavor_select", "tavor_studio"};
        config.Categories = {"renders", "ppid_images", "app_shot"};
        config.Published = true;
        config.FlattenOutput = true;
    }

    planResult planAt(const std::string& root, const std::string& dest,
                      const PlanProgressFn& onSku = {}) {
        Config c = config;
        c.ScanRoot = root;
        c.DestBase = dest;
        planResult r = plan(std::stop_token(), c, kStallBound, onSku);
        EXPECT_FALSE(r.error) << r.error.text();
        return r;
    }

    testing::TempTree tree;
    Config config;
};

TEST_F(ShuffledWalk, PlansAsOnTheLocalDiskWhateverOrderTheAnswersComeIn) {
    const std::string localRoot = tree.path("vault");
    const Seen local =
        seenOf(planAt(localRoot, tree.path("dest-local")), localRoot, tree.path("dest-local"));
    // Every SKU folder gives its newest render, its unversioned one, its upper-case PPID
    // export and its app shot, but the three that differ below.
    EXPECT_EQ(local.skuCount, kSkus);
    EXPECT_EQ(local.files.size(), std::size_t{4 * kSkus - 4 - 1});
    ASSERT_EQ(local.notes.size(), 4u) << ::testing::PrintToString(local.notes);
    EXPECT_EQ(local.notes[0], "tavor_select has no luminaires folder in 2026, skipped");
    EXPECT_NE(local.notes[1].find(skuName(5) + "/product_images/images/renders could not be read"),
              std::string::npos)
        << local.notes[1];
    EXPECT_NE(local.notes[2].find(skuName(11) + "/product_images/images/renders/far.tif leads "
                                                "outside the filespace"),
              std::string::npos)
        << local.notes[2];
    EXPECT_EQ(local.notes[3].rfind("could not read <root>/2026/products/tavor_studio/luminaires/" +
                                       skuName(23) + "/product_images/images/renders: ",
                                   0),
              0u)
        << local.notes[3];

    StallFs::Latency shuffled;
    shuffled.metadata = 1ms;
    shuffled.spread = 6ms;
    StallFs mount(pathOf(tree.path("vault")), shuffled);
    std::string why;
    ASSERT_TRUE(mount.mount(&why)) << why;
    const std::string mountRoot = textOf(mount.mountPoint());
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const planResult r = planAt(
        mountRoot, tree.path("dest-mount"),
        [&](std::int64_t planned, std::int64_t found) { progress.emplace_back(planned, found); });
    const Seen onMount = seenOf(r, mountRoot, tree.path("dest-mount"));
    EXPECT_EQ(onMount.notes, local.notes);
    EXPECT_EQ(onMount.files, local.files);
    EXPECT_EQ(onMount.skuCount, local.skuCount);
    EXPECT_GT(mount.delayCounts(StallFs::Delay::Metadata).peak, 1u)
        << "the walk never had two calls in flight";

    // Each SKU folder is counted once as planned, after it was found.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), (std::pair<std::int64_t, std::int64_t>{0, kSkus}));
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].first, progress[i - 1].first + 1) << "at report " << i;
        EXPECT_EQ(progress[i].second, kSkus);
    }
    EXPECT_EQ(progress.back(), (std::pair<std::int64_t, std::int64_t>{kSkus, kSkus}));
    mount.unmount();
}

// Every descriptor of the process taken while the filespace answers: the listings are
// refused for want of one, and once the reader's own tries have passed the walk ends with
// that error, never as a filespace without files.
TEST_F(ShuffledWalk, AListingRefusedForWantOfDescriptorsEndsTheWalkWithItsError) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers look at memory through a pipe of their own, which a process out of
    // descriptors cannot make: they would report the walk's own objects as invalid.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    StallFs mount(pathOf(tree.path("vault")));
    std::string why;
    ASSERT_TRUE(mount.mount(&why)) << why;
    Config c = config;
    c.Brands = {"tavor_studio"};
    c.ScanRoot = textOf(mount.mountPoint());
    c.DestBase = tree.path("dest");
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit low = was;
    low.rlim_cur = std::min<rlim_t>(was.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
    const SourceWalk walk = walkFilespace(std::stop_token(), c, kStallBound);
    for (const int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &was);
    ASSERT_TRUE(walk.error) << "a refused listing read as a folder without files";
    EXPECT_EQ(walk.error.text().rfind("could not read " + c.ScanRoot, 0), 0u) << walk.error.text();
    EXPECT_NE(walk.error.text().find("Too many open files"), std::string::npos)
        << walk.error.text();
    mount.unmount();
}

}  // namespace
}  // namespace pixhaul::worker
