#include "worker/planning/name_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempTree;

using State = NameRecord::State;

// A record of two entries as saved.
std::string twoEntries() {
    NameRecord r;
    r.assign("front.tif", "src/A/front.tif");
    r.assign("front_1.tif", "src/B/front.tif");
    return r.serialize();
}

TEST(NameRecord, AssignKeepsOnePairPerNameAndPerSource) {
    NameRecord r;
    EXPECT_FALSE(r.changed());
    r.assign("front.tif", "src/A");
    r.assign("front_1.tif", "src/B");
    EXPECT_TRUE(r.changed());
    ASSERT_NE(r.sourceOf("FRONT.TIF"), nullptr) << "names match in any letter case";
    EXPECT_EQ(*r.sourceOf("FRONT.TIF"), "src/A");
    r.assign("front_2.tif", "src/A");  // A moves: its old name is free again
    EXPECT_EQ(r.sourceOf("front.tif"), nullptr);
    EXPECT_EQ(*r.nameOf("src/A"), "front_2.tif");
    r.assign("front_1.tif", "src/C");  // the name goes to C: B no longer holds one
    EXPECT_EQ(r.nameOf("src/B"), nullptr);
    EXPECT_EQ(*r.sourceOf("front_1.tif"), "src/C");
}

// Names and sources survive the file whatever characters they hold.
TEST(NameRecord, RoundTripsAnyCharacters) {
    NameRecord r;
    r.assign("tab\there.tif", "src/line\nbreak\\back\\slash/é.tif");
    r.assign("cr\r.tif", "src/B");
    const NameRecord back = NameRecord::parse(r.serialize());
    EXPECT_TRUE(back.usable());
    EXPECT_FALSE(back.changed());
    ASSERT_NE(back.sourceOf("tab\there.tif"), nullptr);
    EXPECT_EQ(*back.sourceOf("tab\there.tif"), "src/line\nbreak\\back\\slash/é.tif");
    EXPECT_EQ(*back.nameOf("src/B"), "cr\r.tif");
    EXPECT_EQ(back.serialize(), r.serialize());
}

// A record is read whole or not at all: anything that fails the check reads as an empty,
// unreadable record, never as the entries that happen to survive.
TEST(NameRecord, DamagedTextIsNeverHalfRead) {
    const std::string good = twoEntries();
    const std::string header = good.substr(0, good.find('\n') + 1);
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x01;
    struct Case {
        const char* name;
        std::string text;
        State state;
    } cases[] = {
        {"empty file", "", State::Unreadable},
        {"binary noise", std::string("\x00\xff\x01", 3), State::Unreadable},
        {"garbage", "not a list of names at all\n", State::Unreadable},
        {"cut after 20 bytes", good.substr(0, 20), State::Unreadable},
        {"cut inside an entry", good.substr(0, good.size() - 5), State::Unreadable},
        {"cut at an entry's end", good.substr(0, good.find('\n', header.size()) + 1),
         State::Unreadable},
        {"one bit changed", flipped, State::Unreadable},
        {"Windows line ends",
         [&] {
             std::string t;
             for (const char c : good) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return t;
         }(),
         State::Unreadable},
        {"another version", "pix-haul names 3 00000000\n", State::Unreadable},
        {"the first version, without a check", "pix-haul names 1\na.tif\tsrc/A\n", State::Absent},
        {"intact", good, State::Usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NameRecord r = NameRecord::parse(c.text);
        EXPECT_EQ(r.state(), c.state);
        if (c.state == State::Usable) {
            ASSERT_NE(r.nameOf("src/B/front.tif"), nullptr);
            EXPECT_EQ(*r.nameOf("src/B/front.tif"), "front_1.tif");
        } else {
            EXPECT_EQ(r.nameOf("src/A/front.tif"), nullptr);
            EXPECT_EQ(r.sourceOf("front.tif"), nullptr);
        }
    }
}

// Entries that pass the check but make no sense (a name that leads out of the folder, a
// name or source given twice) make the whole record unreadable too.
TEST(NameRecord, EntriesThatMakeNoSenseFailTheWholeRecord) {
    for (const std::string& bad : {std::string("..\tsrc/B\n"), std::string("x/y.tif\tsrc/B\n"),
                                   std::string("a.tif\tsrc/B\n"), std::string("b.tif\tsrc/A\n"),
                                   std::string("b.tif\t\n"), std::string("b.tif src/B\n")}) {
        SCOPED_TRACE(bad);
        const std::string body = "a.tif\tsrc/A\n" + bad;
        const std::string text = NameRecord::withCheck(body);
        EXPECT_EQ(NameRecord::parse(text).state(), State::Unreadable);
        EXPECT_EQ(NameRecord::parse(NameRecord::withCheck("a.tif\tsrc/A\n")).state(),
                  State::Usable);
    }
}

TEST(NameRecord, LoadAndSaveInAFolder) {
    TempTree tree;
    const std::string folder = tree.path("renders");
    EXPECT_EQ(NameRecord::load(folder).state(), State::Absent) << "no folder";
    tree.dir("renders");
    EXPECT_EQ(NameRecord::load(folder).state(), State::Absent) << "no record";

    NameRecord r;
    r.assign("front.tif", "src/A");
    ASSERT_FALSE(r.save(folder));
    NameRecord loaded = NameRecord::load(folder);
    EXPECT_TRUE(loaded.usable());
    EXPECT_EQ(*loaded.nameOf("src/A"), "front.tif");

    // Saving again replaces the file whole, through a temporary file that does not stay,
    // even where an interrupted save left one.
    tree.file(std::string("renders/") + NameRecord::kFileName + ".tmp", std::string("half"));
    loaded.assign("front_1.tif", "src/B");
    ASSERT_FALSE(loaded.save(folder));
    const fs::path file = tree.root() / "renders" / NameRecord::kFileName;
    EXPECT_EQ(readAll(file), loaded.serialize());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tree.root() / "renders"))
        ++entries;
    EXPECT_EQ(entries, 1);

    // A record that cannot be read is unreadable and empty.
    fs::remove(file);
    tree.dir(std::string("renders/") + NameRecord::kFileName);
    const NameRecord folderInTheWay = NameRecord::load(folder);
    EXPECT_EQ(folderInTheWay.state(), State::Unreadable);
    EXPECT_EQ(folderInTheWay.nameOf("src/A"), nullptr);
    EXPECT_TRUE(folderInTheWay.save(folder)) << "a folder in the way is an error, not a crash";
}

}  // namespace
}  // namespace pixhaul::worker
