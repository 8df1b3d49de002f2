// Two runs into one destination: the second is refused before it reads or changes anything
// there, in either layout; a second run killed part way leaves no short or foreign file; a
// killed run's lock is taken over; two flattened runs of different families lose no image.
// And the destination's write check: a stray entry of the old check's name changes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "run_fixture.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"
#include "worker/planning/name_record.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#ifdef PIXHAUL_HAVE_STALLFS
#include "support/stallfs.h"
#endif

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using runtest::eventually;
using runtest::RunOutput;
using runtest::RunTest;
using testing::readAll;
using Strings = std::vector<std::string>;
// Every file below a folder by its path there ("/" between elements), with its bytes.
using Contents = std::map<std::string, std::string>;

constexpr const char* kLockName = ".pix-haul-lock";

Contents contentsOf(const fs::path& root) {
    Contents found;
    std::error_code ec;
    if (!fs::exists(root, ec)) return found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::u8string generic = e.path().lexically_relative(root).generic_u8string();
        const std::string rel(generic.begin(), generic.end());
        found[rel] = e.is_regular_file() ? readAll(e.path()) : "<folder>";
    }
    return found;
}

class DestinationRun : public RunTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool flat() const { return GetParam(); }
    Config layoutJob() const {
        Config c = job();
        c.FlattenOutput = flat();
        return c;
    }
    // SKU `sku`'s front.tif, bytes of its own and the same size for every SKU of one name
    // length, so that only the bytes tell two SKUs' images apart.
    void image(const std::string& sku, std::size_t size = 64) const {
        std::string bytes = "front of SKU " + sku + " ";
        while (bytes.size() < size) bytes += char('a' + bytes.size() % 26);
        tree.file(renderRel(sku, "front.tif"), bytes.substr(0, size));
    }
    // Every image of the filespace is in the destination exactly once, whole.
    void expectEachImageOnce(const Strings& skus) const {
        std::map<std::string, int> seen;
        for (const auto& [rel, bytes] : contentsOf(pathOf(tree.path("dest")))) {
            if (rel.ends_with(".part")) ADD_FAILURE() << "a .part is left: " << rel;
            if (rel.ends_with(".tif")) ++seen[bytes];
        }
        for (const std::string& sku : skus)
            EXPECT_EQ(seen[readAll(srcOf(sku, "front.tif"))], 1) << "the image of " << sku;
        EXPECT_EQ(seen.size(), skus.size()) << "no other image, no cut one";
    }
};

INSTANTIATE_TEST_SUITE_P(Layouts, DestinationRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flat" : "PerSku"; });

// A second run while the first plans (and so before the first has a name record to save) is
// refused with one line, makes no report and changes nothing; the first copies everything,
// and its lock goes with it, so a third run may start.
TEST_P(DestinationRun, ASecondRunIsRefusedBeforeItTouchesAnything) {
    for (const char* sku : {"TQ318", "TQ400", "TQ500"}) image(sku);
    tree.file("dest/2026/tavor_studio/luminaires/older.txt", "kept");
    RunOutput second;
    Contents before, after;
    onEvent = [&](const RunEvent& event) {
        const auto* planning = std::get_if<PlanningProgress>(&event);
        if (!planning || planning->planned != 1) return;
        before = contentsOf(pathOf(tree.path("dest")));
        std::stop_source stop;
        Channel<std::string> log(256);
        std::jthread reader([&] {
            while (auto line = log.receive()) second.lines.push_back(*line);
        });
        second.result =
            worker::Run(stop.get_token(), &log,
                        [&](const Progress& p) { second.reports.push_back(p); }, layoutJob(), {});
        reader.join();
        after = contentsOf(pathOf(tree.path("dest")));
    };
    const RunOutput first = run(layoutJob());

    EXPECT_TRUE(second.result.error.is(ErrDestinationBusy)) << second.result.error.text();
    EXPECT_EQ(second.result.end, RunEnd::DestinationBusy);
    EXPECT_EQ(second.result.counts.Copied, 0);
    // The window says why; the engine's log has nothing to add.
    EXPECT_EQ(second.lines, Strings{});
    EXPECT_TRUE(second.reports.empty());
    EXPECT_EQ(after, before) << "the refused run changed the destination";

    ASSERT_FALSE(first.result.error) << first.result.error.text();
    EXPECT_EQ(first.lines.back(), "Copied 3 of 3 files (0 already there, 0 failed)");
    expectEachImageOnce({"TQ318", "TQ400", "TQ500"});
    EXPECT_FALSE(fs::exists(pathOf(tree.path("dest")) / kLockName));
    onEvent = {};
    EXPECT_EQ(run(layoutJob()).lines.back(), "Copied 0 of 3 files (3 already there, 0 failed)");
}

// Two families copied into one flattened folder, the second started while the first plans:
// refused then, run again once the first is done, it numbers its images after the first's.
// Every image is there once and the record holds both families.
TEST_F(RunTest, TwoFlattenedFamiliesOneWhileTheOtherPlansLoseNoImage) {
    const auto family = [&](const std::string& prefix) {
        Config c = job();
        c.FlattenOutput = true;
        c.SkuPrefix = prefix;
        return c;
    };
    for (const char* sku : {"A1", "A2", "B1", "B2"})
        tree.file(renderRel(sku, "front.tif"), std::string("front of SKU ") + sku);
    RunOutput second;
    bool tried = false;
    onEvent = [&](const RunEvent& event) {
        const auto* planning = std::get_if<PlanningProgress>(&event);
        if (!planning || planning->planned != 1 || std::exchange(tried, true)) return;
        second = run(family("b"));
    };
    const RunOutput first = run(family("a"));
    onEvent = {};
    EXPECT_TRUE(second.result.error.is(ErrDestinationBusy));
    ASSERT_FALSE(first.result.error) << first.result.error.text();
    const RunOutput again = run(family("b"));
    ASSERT_FALSE(again.result.error) << again.result.error.text();

    const Contents got = contentsOf(pathOf(tree.path("dest/2026/tavor_studio/luminaires/renders")));
    Strings images;
    for (const auto& [name, bytes] : got)
        if (name != NameRecord::kFileName) images.push_back(name + ": " + bytes);
    EXPECT_EQ(images, (Strings{"front.tif: front of SKU A1", "front_1.tif: front of SKU A2",
                               "front_2.tif: front of SKU B1", "front_3.tif: front of SKU B2"}));
    EXPECT_EQ(run(family("")).lines.back(), "Copied 0 of 4 files (4 already there, 0 failed)")
        << "the record names all four";
}

// A stray entry of the old write check's name, a user's folder of that name among them, is
// left as it is and does not keep the run from copying; the run's own check leaves nothing.
TEST_F(RunTest, AStrayWriteCheckNameChangesNothing) {
    render("TQ318", "front.tif", 10);
    const struct Case {
        const char* what;
        std::function<void(const std::string& at)> make;
    } cases[] = {
        {"a stray file", [&](const std::string& at) { tree.file(at, "left by a killed run"); }},
        {"a user's empty folder", [&](const std::string& at) { tree.dir(at); }},
        {"a user's folder with a file", [&](const std::string& at) { tree.file(at + "/a", "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(pathOf(tree.path("dest")));
        c.make("dest/.pix-haul-write-check");
        const Contents before = contentsOf(pathOf(tree.path("dest")));
        const RunOutput out = run(job());
        EXPECT_FALSE(out.result.error) << out.result.error.text();
        ASSERT_FALSE(out.lines.empty());
        EXPECT_EQ(out.lines.back(), "Copied 1 of 1 file (0 already there, 0 failed)");
        Contents after = contentsOf(pathOf(tree.path("dest")));
        for (const auto& [rel, bytes] : before) {
            EXPECT_EQ(after[rel], bytes) << rel;
            after.erase(rel);
        }
        EXPECT_EQ(after, (Contents{{"2026", "<folder>"},
                                   {"2026/tavor_studio", "<folder>"},
                                   {"2026/tavor_studio/luminaires", "<folder>"},
                                   {"2026/tavor_studio/luminaires/TQ318", "<folder>"},
                                   {"2026/tavor_studio/luminaires/TQ318/renders", "<folder>"},
                                   {"2026/tavor_studio/luminaires/TQ318/renders/front.tif",
                                    readAll(srcOf("TQ318", "front.tif"))}}))
            << "nothing but the copy is new";
    }
}

// A flattened run whose every file fails saves no name record: no folder is left holding
// only the record of files that are not there, and the folders it made go again.
TEST_F(RunTest, AFailedFlattenedRunLeavesNoFolderHoldingOnlyItsRecord) {
    Config config = job();
    config.FlattenOutput = true;
    config.DestBase = tree.path("home/Desktop/pix-hauled");
    for (const char* sku : {"TQ318", "TQ400"}) render(sku, "front.tif", 10);
    onEvent = [&](const RunEvent& event) {
        if (const auto* plan = std::get_if<PlanMade>(&event))
            for (const PlannedCopy& f : *plan->files)
                fs::remove(pathOf(f.Src));  // gone before the copy
    };
    const RunOutput out = run(config);
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Failed, 2);
    EXPECT_EQ(contentsOf(pathOf(tree.path("home"))), (Contents{{"Desktop", "<folder>"}}));
}

#if defined(PIXHAUL_HAVE_STALLFS) && defined(PIXHAUL_RUN_CHILD)

using testing::StallFs;

// A run in a process of its own (run_child.cpp), its log in a file.
class ChildRun {
  public:
    ChildRun(const std::vector<std::string>& args, const fs::path& logFile) : log_(logFile) {
        std::vector<std::string> all{PIXHAUL_RUN_CHILD};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildRun() {
        if (pid_ <= 0 || ended()) return;
        kill();
        reap();
    }
    bool started() const { return pid_ > 0; }
    // Whether it has ended, without waiting.
    bool ended() {
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
    }
    // A thread of it blocked in the stalling filesystem ends only once that call is answered:
    // release the filesystem between kill and reap.
    void kill() {
        if (!ended()) ::kill(pid_, SIGKILL);
    }
    void reap() {
        if (status_) return;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = status;
    }
    // Its exit status; -1 when killed or not ended.
    int exitStatus() {
        if (!ended() || !WIFEXITED(*status_)) return -1;
        return WEXITSTATUS(*status_);
    }
    Strings lines() const {
        Strings out;
        std::string line;
        for (const char c : readAll(log_)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            out.push_back(line);
            line.clear();
        }
        return out;
    }

  private:
    fs::path log_;
    pid_t pid_ = 0;
    std::optional<int> status_;
};

ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs whose filespace is the tree's vault seen through the stalling filesystem, where a
// file's reads can be held part way.
class HeldRun : public DestinationRun {
  protected:
    static constexpr std::size_t kSize = 3 * (std::size_t{1} << 20);
    static constexpr std::size_t kStep = 256 * 1024;

    void SetUp() override {
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        for (const char* sku : {"TQ318", "TQ400", "TQ500", "TQ600"}) image(sku, kSize);
        stall = std::make_unique<StallFs>(pathOf(tree.path("vault")));
        ASSERT_TRUE(stall->mount(&why)) << why;
    }
    void TearDown() override {
        if (stall) stall->unmount();
    }
    Config onMount() const {
        Config c = layoutJob();
        c.ScanRoot = textOf(stall->mountPoint());
        return c;
    }
    std::vector<std::string> childArgs() const {
        return {textOf(stall->mountPoint()), tree.path("dest"), flat() ? "1" : "0"};
    }
    static std::string held() {
        return "2026/products/tavor_studio/luminaires/TQ400/product_images/images/renders/"
               "front.tif";
    }
    // Where the held file's ".part" is, in this layout.
    fs::path heldPart() const {
        const std::string folder = flat() ? "dest/2026/tavor_studio/luminaires/renders/"
                                          : "dest/2026/tavor_studio/luminaires/TQ400/renders/";
        const std::string name = flat() ? "front_1.tif.part" : "front.tif.part";
        return pathOf(tree.path(folder + name));
    }
    // The held file's reads hand out a few steps, then wait.
    void holdPartWay() {
        stall->slowRead(held(), kStep);
        stall->allowChunks(held(), 3);
    }

    std::unique_ptr<StallFs> stall;
};

INSTANTIATE_TEST_SUITE_P(Layouts, HeldRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flat" : "PerSku"; });

// A second run, in a process of its own, starts while the first is part way through a file,
// and is killed (as a crash or a power cut would end it) once it has ended or has had its
// chance to get at that file. The first run then finishes: every file whole and its own, no
// ".part" left, nothing failed.
TEST_P(HeldRun, ASecondRunKilledPartWayLeavesNoShortOrForeignFile) {
    holdPartWay();
    RunOutput first;
    std::jthread firstRun([&] { first = run(onMount()); });
    ASSERT_TRUE(stall->waitUntilBlocked(held(), StallFs::Op::Read)) << "the first run never read";
    ASSERT_TRUE(eventually([&] { return fs::exists(heldPart()); }));
    const ino_t firstPart = inodeOf(heldPart());

    ChildRun second(childArgs(), pathOf(tree.path("second.log")));
    ASSERT_TRUE(second.started());
    // Ended (refused), or at the held file with a ".part" of its own in the first's place.
    const bool cameThrough =
        eventually([&] { return second.ended() || inodeOf(heldPart()) != firstPart; }, 30s);
    const bool refused = second.exitStatus() == 3;
    second.kill();
    stall->releaseAll();
    second.reap();
    firstRun.join();

    EXPECT_TRUE(cameThrough);
    EXPECT_TRUE(refused) << "the second run was not refused; it said:\n"
                         << ::testing::PrintToString(second.lines());
    EXPECT_EQ(second.lines(), Strings{});
    ASSERT_FALSE(first.result.error) << first.result.error.text();
    EXPECT_EQ(first.lines.back(), "Copied 4 of 4 files (0 already there, 0 failed)");
    expectEachImageOnce({"TQ318", "TQ400", "TQ500", "TQ600"});
}

// A run killed part way leaves its lock file and a ".part"; the next run takes the lock over
// (the system let it go with the process), removes the dead run's ".part" where it is in the
// way, and copies everything.
TEST_P(HeldRun, AKilledRunsLockIsTakenOver) {
    holdPartWay();
    {
        ChildRun killed(childArgs(), pathOf(tree.path("killed.log")));
        ASSERT_TRUE(killed.started());
        ASSERT_TRUE(stall->waitUntilBlocked(held(), StallFs::Op::Read, 30s));
        ASSERT_TRUE(eventually([&] { return fs::exists(heldPart()); }));
        killed.kill();
        stall->releaseAll();
        killed.reap();
    }
    EXPECT_TRUE(fs::exists(pathOf(tree.path("dest")) / kLockName)) << "the killed run held none";
    EXPECT_TRUE(fs::exists(heldPart()));

    const RunOutput next = run(onMount());
    ASSERT_FALSE(next.result.error) << next.result.error.text();
    EXPECT_EQ(next.lines.back().rfind("Copied ", 0), 0u) << next.lines.back();
    EXPECT_NE(next.lines.back().find(" of 4 files ("), std::string::npos) << next.lines.back();
    EXPECT_NE(next.lines.back().find(", 0 failed)"), std::string::npos) << next.lines.back();
    expectEachImageOnce({"TQ318", "TQ400", "TQ500", "TQ600"});
    EXPECT_FALSE(fs::exists(pathOf(tree.path("dest")) / kLockName));
}

#endif

}  // namespace
}  // namespace pixhaul::worker
