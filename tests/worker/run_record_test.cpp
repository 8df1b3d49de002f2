// The name record of a folder shared by many SKUs ("One folder per category") against what
// happens to it between runs: removed, emptied, filled with garbage, cut short, a folder in
// its place, a folder that cannot be written, or never written at all (a folder filled by
// an earlier version). Whatever happened, every image ends up in the folder exactly once,
// byte for byte, and the run says when it rebuilt or could not save the record. Real files
// in a temporary folder, real runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mod_time.h"
#include "obey_permissions.h"
#include "run_fixture.h"
#include "worker/base/paths.h"
#include "worker/planning/name_record.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using runtest::RunOutput;
using runtest::RunTest;
using testing::exportTime;
using testing::readAll;
using testing::setModTime;
using Strings = std::vector<std::string>;
using Contents = std::map<std::string, std::string>;

class RecordRun : public RunTest {
  protected:
    Config flat() const {
        Config c = job();
        c.FlattenOutput = true;
        return c;
    }
    std::string folder() const { return tree.path("dest/2026/tavor_studio/luminaires/renders"); }
    fs::path recordPath() const { return pathOf(folder()) / NameRecord::kFileName; }

    // SKU `sku`'s front.tif: the same size and export time for every SKU, bytes of its own.
    void image(const std::string& sku, const std::string& name = "front.tif") {
        setModTime(tree.file(renderRel(sku, name), "front of SKU " + sku), exportTime());
    }

    // The images in the folder by name, the record left out.
    Contents contents() const {
        Contents found;
        for (const auto& e : fs::directory_iterator(pathOf(folder())))
            if (e.path().filename() != NameRecord::kFileName)
                found[textOf(e.path().filename())] =
                    fs::is_regular_file(e.path()) ? readAll(e.path()) : "<folder>";
        return found;
    }

    // Every image's bytes are in the folder exactly once, and nothing else is.
    void expectEachImageOnce(const Strings& skus) const {
        Strings want;
        for (const std::string& sku : skus) want.push_back("front of SKU " + sku);
        Strings held;
        for (const auto& [name, bytes] : contents()) held.push_back(bytes);
        std::sort(want.begin(), want.end());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, want);
    }

    std::string rebuiltNote() const {
        return "Note: the list of names in " + shownText(folder()) +
               " was unreadable and was rebuilt";
    }
    static bool has(const RunOutput& out, const std::string& line) {
        return std::count(out.lines.begin(), out.lines.end(), line) == 1;
    }
    static bool hasNoteStarting(const RunOutput& out, const std::string& start) {
        return std::any_of(out.lines.begin(), out.lines.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    }
};

// Two SKUs' same-size images are copied, the record is lost in one way or another, and a
// third SKU's image of the same size and time joins: it is copied under a name of its own,
// the two others are found again by their bytes, and the next run finds all three there.
TEST_F(RecordRun, ALostOrDamagedRecordNeverMakesANewImageAlreadyThere) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        bool unreadable;  // the run says it rebuilt the record
        bool unsaved;     // the record cannot be saved again
    } cases[] = {
        {"removed", [](const fs::path& p) { fs::remove(p); }, false, false},
        {"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }, true, false},
        {"garbage",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary | std::ios::trunc)
                 << "\x01\x02 not a list\n\tfront.tif\n";
         },
         true, false},
        {"cut after 20 bytes", [](const fs::path& p) { fs::resize_file(p, 20); }, true, false},
        {"a folder in its place",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directories(p / "inside");
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tree.root() / "vault");
        fs::remove_all(tree.root() / "dest");
        image("SKU_B");
        image("SKU_C");
        ASSERT_EQ(run(flat()).lines.back(), "Copied 2 of 2 files (0 already there, 0 failed)");
        ASSERT_EQ(contents(), (Contents{{"front.tif", "front of SKU SKU_B"},
                                        {"front_1.tif", "front of SKU SKU_C"}}));
        c.damage(recordPath());
        image("SKU_A");

        const RunOutput second = run(flat());
        EXPECT_FALSE(second.result.error) << second.result.error.text();
        EXPECT_EQ(has(second, rebuiltNote()), c.unreadable);
        EXPECT_EQ(hasNoteStarting(second, "Note: could not save the list of names in "), c.unsaved);
        // The record is saved once the copies are done: a note of its own comes after them.
        Strings copyLines = second.lines;
        std::erase_if(copyLines, [](const std::string& l) { return l.starts_with("Note: "); });
        EXPECT_EQ(Strings(copyLines.end() - 2, copyLines.end()),
                  (Strings{"front_2.tif", "Copied 1 of 3 files (2 already there, 0 failed)"}));
        EXPECT_EQ(contents(), (Contents{{"front.tif", "front of SKU SKU_B"},
                                        {"front_1.tif", "front of SKU SKU_C"},
                                        {"front_2.tif", "front of SKU SKU_A"}}));

        const RunOutput third = run(flat());
        EXPECT_EQ(third.lines.back(), "Copied 0 of 3 files (3 already there, 0 failed)");
        EXPECT_EQ(has(third, rebuiltNote()), c.unsaved) << "a saved record is read again";
        expectEachImageOnce({"SKU_A", "SKU_B", "SKU_C"});
    }
}

// A folder filled by an earlier version: no record, same-size images of several SKUs under
// the names it gave them, carrying the time they were copied. Each image is found by its
// bytes (and replaced to carry its own time), the new one gets a free name, and nothing is
// there twice.
TEST_F(RecordRun, AFolderFilledByAnEarlierVersionKeepsEachImageOnce) {
    for (const char* sku : {"SKU_A", "SKU_B", "SKU_C", "SKU_D"}) image(sku);
    const auto earlier = [&](const std::string& name, const std::string& sku) {
        setModTime(
            tree.file("dest/2026/tavor_studio/luminaires/renders/" + name, "front of SKU " + sku),
            exportTime() + std::chrono::hours(30));
    };
    earlier("front.tif", "SKU_B");
    earlier("front_1.tif", "SKU_D");
    earlier("front_2.tif", "SKU_C");
    const RunOutput first = run(flat());
    EXPECT_FALSE(first.result.error) << first.result.error.text();
    EXPECT_FALSE(hasNoteStarting(first, "Note: the list of names")) << "no record is no damage";
    EXPECT_EQ(first.lines.back(), "Copied 4 of 4 files (0 already there, 0 failed)");
    EXPECT_EQ(contents(), (Contents{{"front.tif", "front of SKU SKU_B"},
                                    {"front_1.tif", "front of SKU SKU_D"},
                                    {"front_2.tif", "front of SKU SKU_C"},
                                    {"front_3.tif", "front of SKU SKU_A"}}));
    EXPECT_TRUE(NameRecord::load(folder()).usable());
    EXPECT_EQ(run(flat()).lines.back(), "Copied 0 of 4 files (4 already there, 0 failed)");
    expectEachImageOnce({"SKU_A", "SKU_B", "SKU_C", "SKU_D"});
}

// A file of the user's own under an image's name, of the image's size: it is never taken
// for the image, replaced or counted, with a record or without one.
TEST_F(RecordRun, AUsersOwnFileOfTheSameSizeIsLeftAlone) {
    image("SKU_A");
    const std::string own = std::string("front of SKU ") + "USER_";  // same size, other bytes
    tree.file("dest/2026/tavor_studio/luminaires/renders/front.tif", own);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const RunOutput out = run(flat());
        EXPECT_EQ(contents(),
                  (Contents{{"front.tif", own}, {"front_1.tif", "front of SKU SKU_A"}}));
    }
}

// A record that cannot be saved because the folder cannot be written: one note, and the run
// goes on to its end.
TEST_F(RecordRun, AnUnwritableFolderGivesANoteAndTheRunGoesOn) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits do not make a Windows folder unwritable";
#endif
    image("SKU_B");
    image("SKU_C");
    ASSERT_EQ(run(flat()).lines.back(), "Copied 2 of 2 files (0 already there, 0 failed)");
    fs::remove(recordPath());
    fs::permissions(pathOf(folder()), fs::perms::owner_read | fs::perms::owner_exec);
    RunOutput out;
    std::string why;
    const bool ran = testing::runObeyingPermissions([&] { out = run(flat()); }, &why);
    fs::permissions(pathOf(folder()), fs::perms::owner_all);
    if (!ran) GTEST_SKIP() << why;
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(std::count_if(out.lines.begin(), out.lines.end(),
                            [](const std::string& l) {
                                return l.starts_with("Note: could not save the list of names in ");
                            }),
              1);
    EXPECT_EQ(out.lines.back(), "Copied 0 of 2 files (2 already there, 0 failed)");
    EXPECT_FALSE(fs::exists(recordPath()));
    expectEachImageOnce({"SKU_B", "SKU_C"});
}

// "Published only" switched on and off again: the published image and the working file of
// the same name are one image, replaced or skipped, never copied a second time under a
// numbered name.
TEST_F(RecordRun, SwitchingPublishedOnlyNeverNumbersTheSameImage) {
    image("SKU_A", "front_v02.tif");
    // The published copy: the same image, exported again later.
    setModTime(tree.file(renderRel("SKU_A", "_published/front_v02.tif"), "front of SKU SKU_A"),
               exportTime() + std::chrono::hours(2));
    for (const bool published : {true, false, true}) {
        SCOPED_TRACE(published);
        Config c = flat();
        c.Published = published;
        const RunOutput out = run(c);
        EXPECT_FALSE(out.result.error) << out.result.error.text();
        EXPECT_EQ(contents(), (Contents{{"front_v02.tif", "front of SKU SKU_A"}}));
    }
}

}  // namespace
}  // namespace pixhaul::worker
