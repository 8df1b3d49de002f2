// The folders a run makes and removes again when it leaves them empty: only those that were
// missing, deepest first, never one with something in it, never a file in a folder's place.

#include "worker/copying/empty_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/catalog.h"
#include "worker/base/paths.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

class EmptyFolders : public ::testing::Test {
  protected:
    PlannedCopy to(const std::string& rel) const {
        return PlannedCopy{tree.path("src.tif"), tree.path("dest/" + rel), 1, {}};
    }
    bool there(const std::string& rel) const {
        return fs::exists(fs::symlink_status(tree.root() / "dest" / rel));
    }
    TempTree tree;
};

TEST_F(EmptyFolders, OnlyFoldersMadeByTheRunAndLeftEmptyGo) {
    tree.dir("dest/2026/old/keep");  // there before: stays, even when left empty
    const std::vector<PlannedCopy> files = {to("2026/old/keep/a.tif"), to("2026/new/x/a.tif"),
                                            to("2026/new/x/b.tif"),    to("2026/new/y/a.tif"),
                                            to("2026/full/a.tif"),     to("2026/blocked/a.tif")};
    const NewFolders made(tree.path("dest"), files);
    for (const char* rel : {"2026/new/x", "2026/new/y", "2026/full"})
        tree.dir("dest/" + std::string(rel));
    tree.file("dest/2026/full/a.tif", "copied");
    tree.file("dest/2026/blocked", "a file where a folder was to be");

    made.removeEmpty();

    EXPECT_FALSE(there("2026/new")) << "made and left empty, with its children";
    EXPECT_TRUE(there("2026/full/a.tif"));
    EXPECT_TRUE(there("2026/blocked")) << "a file is never removed";
    EXPECT_TRUE(there("2026/old/keep"));
}

TEST_F(EmptyFolders, AMissingBaseGoesWithEverythingItHeld) {
    const NewFolders made(tree.path("dest"), {to("2026/a/b/c.tif")});
    tree.dir("dest/2026/a/b");

    made.removeEmpty();

    EXPECT_FALSE(fs::exists(tree.root() / "dest"));
    EXPECT_TRUE(fs::is_directory(tree.root()));
}

}  // namespace
}  // namespace pixhaul::worker
