#include "worker/name_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fixture_tree.h"
#include "worker/paths.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempTree;

constexpr const char* kHeader = "pix-haul names 1\n";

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
    EXPECT_TRUE(back.present());
    EXPECT_FALSE(back.changed());
    ASSERT_NE(back.sourceOf("tab\there.tif"), nullptr);
    EXPECT_EQ(*back.sourceOf("tab\there.tif"), "src/line\nbreak\\back\\slash/é.tif");
    EXPECT_EQ(*back.nameOf("src/B"), "cr\r.tif");
    EXPECT_EQ(back.serialize(), r.serialize());
}

// Text that makes no sense reads as a record with nothing in it, line by line.
TEST(NameRecord, DamagedTextIsDroppedNotFatal) {
    struct Case {
        const char* name;
        std::string text;
        bool keepsGood;  // the good line "a.tif -> src/A" is read
    } cases[] = {
        {"empty file", "", false},
        {"unknown header", "pix-haul names 2\na.tif\tsrc/A\n", false},
        {"binary noise", std::string("\x00\xff\x01", 3), false},
        {"no tab", std::string(kHeader) + "a.tif src/A\nb.tif\n", false},
        {"good line among bad ones",
         std::string(kHeader) + "a.tif\tsrc/A\nb.tif\t\n\tsrc/B\nc\\q.tif\tsrc/C\n"
                                "d.tif\tsrc/D\textra\n",
         true},
        {"names that leave the folder",
         std::string(kHeader) + "a.tif\tsrc/A\n..\tsrc/B\n.\tsrc/C\nx/y.tif\tsrc/D\n"
                                "x\\\\y.tif\tsrc/E\n",
         true},
        {"Windows line ends", "pix-haul names 1\r\na.tif\tsrc/A\r\n", true},
        {"no line end at the end", std::string(kHeader) + "a.tif\tsrc/A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NameRecord r = NameRecord::parse(c.text);
        EXPECT_TRUE(r.present());
        const NameRecord expected = c.keepsGood
                                        ? NameRecord::parse(std::string(kHeader) + "a.tif\tsrc/A\n")
                                        : NameRecord::parse(kHeader);
        EXPECT_EQ(r.serialize(), expected.serialize());
    }
}

TEST(NameRecord, LoadAndSaveInAFolder) {
    TempTree tree;
    const std::string folder = tree.path("renders");
    EXPECT_FALSE(NameRecord::load(folder).present()) << "no folder";
    tree.dir("renders");
    EXPECT_FALSE(NameRecord::load(folder).present()) << "no record";

    NameRecord r;
    r.assign("front.tif", "src/A");
    ASSERT_FALSE(r.save(folder));
    NameRecord loaded = NameRecord::load(folder);
    EXPECT_TRUE(loaded.present());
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

    // A record that cannot be read is present but empty.
    fs::remove(file);
    tree.dir(std::string("renders/") + NameRecord::kFileName);
    const NameRecord folderInTheWay = NameRecord::load(folder);
    EXPECT_TRUE(folderInTheWay.present());
    EXPECT_EQ(folderInTheWay.nameOf("src/A"), nullptr);
    EXPECT_TRUE(folderInTheWay.save(folder)) << "a folder in the way is an error, not a crash";
}

}  // namespace
}  // namespace pixhaul::worker
