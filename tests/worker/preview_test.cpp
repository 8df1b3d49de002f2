// The preview of a job: the counts a run would copy and skip, from the run's own planning,
// on a fixture tree; and that it leaves the destination exactly as it found it.

#include "worker/copying/preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stop_token>
#include <string>
#include <tuple>

#include "run_fixture.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using runtest::RunTest;

using testing::shotOf;
using testing::TreeShot;

class PreviewTest : public RunTest {
  protected:
    void threeRenders() const {
        render("TQ318", "front.tif", 10);
        render("TQ318", "back.tif", 5);
        render("TQ400", "side.png", 7);
    }
};

TEST_F(PreviewTest, CountsWhatTheRunThenCopiesAndFindsThere) {
    threeRenders();
    const PreviewResult fresh = Preview(stop.get_token(), job());
    ASSERT_FALSE(fresh.error) << fresh.error.text();
    EXPECT_EQ(filesLeft(fresh.counts), 3);
    EXPECT_EQ(bytesLeft(fresh.counts), 22);
    EXPECT_EQ(fresh.counts.AlreadyThere, 0);
    EXPECT_EQ(fresh.counts.TotalFiles, 3);

    run(job());
    render("TQ500", "new.tif", 11);
    const PreviewResult after = Preview(stop.get_token(), job());
    ASSERT_FALSE(after.error) << after.error.text();
    EXPECT_EQ(filesLeft(after.counts), 1);
    EXPECT_EQ(bytesLeft(after.counts), 11);
    EXPECT_EQ(after.counts.AlreadyThere, 3);
    EXPECT_EQ(after.counts.TotalFiles, 4);
    EXPECT_EQ(after.counts.TotalBytes, 33);

    run(job());
    EXPECT_TRUE(fs::is_regular_file(pathOf(destOf("TQ500", "new.tif"))));
    const PreviewResult done = Preview(stop.get_token(), job());
    EXPECT_EQ(filesLeft(done.counts), 0) << "the run copied what the preview told";
    EXPECT_EQ(done.counts.AlreadyThere, 4);
}

// Planning's own look at the destination (one folder per category keeps a record of its
// names) and the skip rule read; nothing is made, renamed or written, fresh or filled.
TEST_F(PreviewTest, LeavesTheDestinationAsItWas) {
    threeRenders();
    render("TQ400", "front.tif", 12);  // the second front.tif of the flat folder
    for (const bool flatten : {false, true}) {
        for (const bool filled : {false, true}) {
            SCOPED_TRACE(std::string(flatten ? "one folder per category" : "per SKU") +
                         (filled ? ", filled by an earlier run" : ", fresh"));
            fs::remove_all(tree.root() / "dest");
            Config config = job();
            config.FlattenOutput = flatten;
            if (filled) {
                run(config);
                render("TQ600", "front.tif", 13);  // a name to find for the next plan
            }
            const TreeShot before = shotOf(tree.root() / "dest");
            const PreviewResult preview = Preview(stop.get_token(), config);
            ASSERT_FALSE(preview.error) << preview.error.text();
            EXPECT_EQ(preview.counts.AlreadyThere, filled ? 4 : 0);
            EXPECT_EQ(shotOf(tree.root() / "dest"), before);
            EXPECT_EQ(fs::exists(tree.root() / "dest"), filled);
            fs::remove_all(tree.root() / "vault/2026/products/tavor_studio/luminaires/TQ600");
        }
    }
}

TEST_F(PreviewTest, SaysWhenItCannotTell) {
    threeRenders();
    tree.dir("left-behind");
    Config notMounted = job();
    notMounted.ScanRoot = tree.path("left-behind");
    Config noBrand = job();
    noBrand.Brands.clear();
    std::stop_source stopped;
    stopped.request_stop();
    const struct {
        const char* what;
        Config config;
        std::stop_token cancel;
        Error want;
    } cases[] = {
        {"the filespace's empty mount folder", notMounted, {}, ErrNotConnected},
        {"stopped", job(), stopped.get_token(), ErrCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PreviewResult preview = Preview(c.cancel, c.config);
        EXPECT_TRUE(preview.error.is(c.want)) << preview.error.text();
    }
    EXPECT_TRUE(Preview({}, noBrand).error) << "an invalid job has no preview";
    EXPECT_FALSE(fs::exists(tree.root() / "dest"));
}

}  // namespace
}  // namespace pixhaul::worker
