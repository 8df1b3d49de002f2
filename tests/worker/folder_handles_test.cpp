#include "worker/filespace/folder_handles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/filespace/open_folder.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempTree;

#ifdef _WIN32
constexpr bool kHeldOpen = false;  // Windows names whole paths in every call
#else
constexpr bool kHeldOpen = true;
#endif

// A file made in `folder` under `name`, written and closed; its error otherwise.
Error makeFileIn(const OpenFolder& folder, const std::string& name, const std::string& text) {
    File out;
    const std::string whole = joinPath(folder.path(), name);
    if (Error err = folder.createNew(name, whole, out)) return err;
    if (Error err = out.write(std::as_bytes(std::span(text.data(), text.size())))) return err;
    return out.close();
}

TEST(FolderHandles, CopiesAskingForOneFolderAtOnceShareOneOpening) {
    TempTree tree;
    const std::string dir = textOf(tree.dir("out"));
    FolderHandles handles;
    std::vector<std::shared_ptr<const OpenFolder>> got(8);
    std::vector<std::thread> askers;
    for (auto& slot : got) askers.emplace_back([&] { slot = handles.get(dir); });
    for (std::thread& t : askers) t.join();
    for (const auto& folder : got) {
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder, got.front());
        EXPECT_EQ(folder->held(), kHeldOpen);
    }
    EXPECT_EQ(handles.heldCount(), 1u);
}

// The least recently asked for goes once the bound is reached; a copy still using it keeps
// it working.
TEST(FolderHandles, AtMostTheBoundIsHeldTheLeastRecentlyUsedGoingFirst) {
    TempTree tree;
    const std::string a = textOf(tree.dir("a"));
    const std::string b = textOf(tree.dir("b"));
    const std::string c = textOf(tree.dir("c"));
    FolderHandles handles(2);
    const auto firstA = handles.get(a);
    const auto firstB = handles.get(b);
    EXPECT_EQ(handles.get(a), firstA);  // a is now the more recent
    handles.get(c);
    EXPECT_EQ(handles.heldCount(), 2u);
    EXPECT_EQ(handles.get(a), firstA);
    EXPECT_NE(handles.get(b), firstB);  // b went and is opened anew
    EXPECT_EQ(handles.heldCount(), 2u);

    ASSERT_FALSE(makeFileIn(*firstB, "late.tif", "still usable"));
    EXPECT_EQ(readAll(tree.root() / "b" / "late.tif"), "still usable");
}

// A folder removed while held is a dead folder: nothing is made in it, not even at its old
// path made again, until the folder is forgotten and opened anew.
TEST(FolderHandles, AFolderMadeAgainIsOpenedAnewOnceForgotten) {
    TempTree tree;
    const std::string dir = textOf(tree.dir("out/renders"));
    FolderHandles handles;
    const auto before = handles.get(dir);
    fs::remove_all(tree.root() / "out");
    tree.dir("out/renders");
    if (kHeldOpen) {
        const Error err = makeFileIn(*handles.get(dir), "front.tif", "lost");
        ASSERT_TRUE(err);
        ASSERT_TRUE(err.osCause());
        EXPECT_EQ(*err.osCause(), std::errc::no_such_file_or_directory);
        EXPECT_FALSE(fs::exists(tree.root() / "out/renders/front.tif"));
    }
    handles.forget(dir);
    const auto after = handles.get(dir);
    EXPECT_NE(after, before);
    ASSERT_FALSE(makeFileIn(*after, "front.tif", "landed"));
    EXPECT_EQ(readAll(tree.root() / "out/renders/front.tif"), "landed");
}

// A folder that cannot be opened is not held: its calls name whole paths and report what is
// wrong there, and once it exists the next ask holds it.
TEST(FolderHandles, AFolderThatCannotBeOpenedIsNotHeldAndTriedAgainLater) {
    TempTree tree;
    const std::string dir = tree.path("later");
    FolderHandles handles;
    const auto missing = handles.get(dir);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->held());
    if (kHeldOpen) {
        EXPECT_EQ(handles.heldCount(), 0u);
    }
    const Error err = makeFileIn(*missing, "front.tif", "x");
    ASSERT_TRUE(err);
    EXPECT_NE(err.text().find(joinPath(dir, "front.tif")), std::string::npos) << err.text();

    tree.dir("later");
    const auto there = handles.get(dir);
    EXPECT_EQ(there->held(), kHeldOpen);
    EXPECT_EQ(handles.heldCount(), 1u);
    EXPECT_FALSE(makeFileIn(*there, "front.tif", "x"));
}

// The calls by name do what the same calls by whole path do, in a held folder and in one
// that names whole paths alike.
class OpenFolderCalls : public ::testing::TestWithParam<bool> {
  protected:
    std::shared_ptr<const OpenFolder> folder() const {
        const std::string dir = textOf(tree.root());
        if (!GetParam()) return OpenFolder::byPath(dir);
        std::shared_ptr<const OpenFolder> held;
        EXPECT_FALSE(OpenFolder::open(dir, held));
        return held;
    }
    std::string whole(const std::string& name) const { return tree.path(name); }
    TempTree tree;
};

TEST_P(OpenFolderCalls, RenameReplacesTheTargetAndErrorsNameBothPaths) {
    tree.file("new.part", "new");
    tree.file("old.tif", "old");
    const auto f = folder();
    ASSERT_FALSE(f->rename("new.part", whole("new.part"), "old.tif", whole("old.tif")));
    EXPECT_EQ(readAll(tree.root() / "old.tif"), "new");
    EXPECT_FALSE(fs::exists(tree.root() / "new.part"));

    const Error err = f->rename("gone.part", whole("gone.part"), "old.tif", whole("old.tif"));
    ASSERT_TRUE(err);
    EXPECT_NE(err.text().find(whole("gone.part")), std::string::npos) << err.text();
    EXPECT_NE(err.text().find(whole("old.tif")), std::string::npos) << err.text();
}

TEST_P(OpenFolderCalls, StampSaysWhatIsThere) {
    tree.file("front.tif", 1234);
    tree.dir("sub");
    const auto f = folder();
    const PathStamp file = f->stamp("front.tif", whole("front.tif"));
    EXPECT_EQ(file.kind, PathKind::Regular);
    EXPECT_EQ(file.stamp.size, 1234);
    EXPECT_EQ(f->stamp("sub", whole("sub")).kind, PathKind::Other);
    EXPECT_EQ(f->stamp("none.tif", whole("none.tif")).kind, PathKind::Missing);
}

TEST_P(OpenFolderCalls, RemoveTakesFilesAndEmptyFoldersAsThemselves) {
    struct Case {
        std::string name;
        bool removed;
        bool fails;
    };
    tree.file("file.part", "x");
    tree.dir("empty.part");
    tree.file("full.part/inside.tif", "x");
    const auto f = folder();
    for (const Case& c : std::vector<Case>{{"file.part", true, false},
                                           {"empty.part", true, false},
                                           {"full.part", false, true},
                                           {"none.part", false, false}}) {
        Error err;
        EXPECT_EQ(f->remove(c.name, whole(c.name), err), c.removed) << c.name;
        EXPECT_EQ(static_cast<bool>(err), c.fails) << c.name << ": " << err.text();
        if (c.fails) {
            EXPECT_NE(err.text().find(whole(c.name)), std::string::npos) << err.text();
        }
    }
    EXPECT_TRUE(fs::exists(tree.root() / "full.part/inside.tif"));
}

#ifndef _WIN32
TEST_P(OpenFolderCalls, RemoveTakesALinkNeverWhatItPointsAt) {
    const fs::path target = tree.file("target.tif", "kept");
    fs::create_symlink(target, tree.root() / "link.part");
    Error err;
    EXPECT_TRUE(folder()->remove("link.part", whole("link.part"), err));
    EXPECT_FALSE(err);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.root() / "link.part")));
    EXPECT_EQ(readAll(target), "kept");
}
#endif

INSTANTIATE_TEST_SUITE_P(HeldAndByPath, OpenFolderCalls, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Held" : "ByPath";
                         });

}  // namespace
}  // namespace pixhaul::worker
