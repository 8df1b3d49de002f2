// How copying one file behaves on Windows file semantics: sharing locks, read-only files,
// replacing an existing destination, names that differ only in letter case, paths past the
// classic 260-character limit, the time a copy carries as Windows itself reports it, and
// the hidden attribute of a folder's name record.
// Runs only in Windows builds (under Wine here).

#include <gtest/gtest.h>

#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <stop_token>
#include <string>
#include <system_error>

#include "support/fixture_tree.h"
#include "worker/base/file_stamp.h"
#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/copying/copy_file.h"
#include "worker/planning/name_record.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempTree;

// A handle that shares nothing: while it is open nobody else may open, replace or delete
// the file.
class ExclusiveHandle {
  public:
    explicit ExclusiveHandle(const fs::path& p)
        : h_(CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~ExclusiveHandle() {
        if (ok()) CloseHandle(h_);
    }
    ExclusiveHandle(const ExclusiveHandle&) = delete;
    ExclusiveHandle& operator=(const ExclusiveHandle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

// The last-write time as Windows keeps it: 100-nanosecond ticks since 1601.
std::int64_t lastWriteTicks(const fs::path& p) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(longPath(p).c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                     data.ftLastWriteTime.dwLowDateTime);
}

void setLastWriteTicks(const fs::path& p, std::int64_t ticks) {
    HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

class WindowsCopyTest : public ::testing::Test {
  protected:
    // As planned: the given size and the source's time as listed.
    CopyOutcome copy(const std::string& src, const std::string& dest, std::int64_t size) {
        const ModTime listed = readStamp(longPath(pathOf(src))).stamp.modified;
        return copyFile(std::stop_token{}, {src, dest, size, listed}, {}, {});
    }
    // The failure must be the OS's own words, with no operation and no path in them.
    void expectPlainReason(const CopyOutcome& out, DWORD code) {
        ASSERT_TRUE(out.error);
        const std::error_code* cause = out.error.osCause();
        ASSERT_NE(cause, nullptr);
        EXPECT_EQ(cause->value(), static_cast<int>(code));
        const std::string reason = failReason(out.error);
        EXPECT_EQ(reason, systemMessage(*cause));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find(tree.path()), std::string::npos) << reason;
        EXPECT_EQ(reason.find("open"), std::string::npos) << reason;
        EXPECT_EQ(reason.find("rename"), std::string::npos) << reason;
    }
    TempTree tree;
};

TEST_F(WindowsCopyTest, SourceLockedWithoutSharingFailsCleanly) {
    const fs::path src = tree.file("src/a.tif", std::string("new bytes"));
    ExclusiveHandle lock(src);
    ASSERT_TRUE(lock.ok());
    const std::string dest = tree.path("dest/a.tif");
    const CopyOutcome out = copy(textOf(src), dest, 9);
    EXPECT_FALSE(out.copied);
    expectPlainReason(out, ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(fs::exists(pathOf(dest)));
    EXPECT_FALSE(fs::exists(pathOf(dest + ".part")));
}

TEST_F(WindowsCopyTest, DestinationLockedWithoutSharingIsKept) {
    const fs::path src = tree.file("src/a.tif", std::string("new bytes"));
    const fs::path dest = tree.file("dest/a.tif", std::string("old"));
    {
        ExclusiveHandle lock(dest);
        ASSERT_TRUE(lock.ok());
        const CopyOutcome out = copy(textOf(src), textOf(dest), 9);
        EXPECT_FALSE(out.copied);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(failReason(out.error).find(tree.path()), std::string::npos);
    }
    EXPECT_EQ(readAll(dest), "old");
    EXPECT_FALSE(fs::exists(textOf(dest) + ".part"));
}

// A file marked read-only is the user's to keep: it is not replaced, and no rename is
// tried (Windows would refuse it, Wine would replace the file).
TEST_F(WindowsCopyTest, ReadOnlyDestinationIsKept) {
    const fs::path src = tree.file("src/a.tif", std::string("new bytes"));
    const fs::path dest = tree.file("dest/a.tif", std::string("old"));
    ASSERT_TRUE(SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_READONLY));
    const CopyOutcome out = copy(textOf(src), textOf(dest), 9);
    const DWORD attributes = GetFileAttributesW(dest.c_str());
    SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_NORMAL);  // let the tree go
    EXPECT_FALSE(out.error) << out.error.text();
    EXPECT_FALSE(out.copied);
    EXPECT_TRUE(out.kept);
    EXPECT_EQ(readAll(dest), "old");
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(fs::exists(textOf(dest) + ".part"));
}

TEST_F(WindowsCopyTest, ExistingDestinationOfOtherSizeIsReplaced) {
    const fs::path src = tree.file("src/a.tif", std::string("new bytes"));
    const fs::path dest = tree.file("dest/a.tif", std::string("old"));
    const CopyOutcome out = copy(textOf(src), textOf(dest), 9);
    EXPECT_TRUE(out.copied);
    EXPECT_FALSE(out.error) << out.error.text();
    EXPECT_EQ(readAll(dest), "new bytes");
    EXPECT_FALSE(fs::exists(textOf(dest) + ".part"));
}

TEST_F(WindowsCopyTest, NamesDifferingOnlyInCaseAreTheSameFile) {
    const fs::path src = tree.file("src/a.tif", std::string("same size"));
    setLastWriteTicks(tree.file("dest/PHOTO.TIF", std::string("123456789")), lastWriteTicks(src));
    const CopyOutcome out = copy(textOf(src), tree.path("dest/photo.tif"), 9);
    EXPECT_FALSE(out.error) << out.error.text();
    EXPECT_FALSE(out.copied);  // already there under its other spelling
    EXPECT_EQ(readAll(tree.root() / "dest" / "PHOTO.TIF"), "123456789");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tree.root() / "dest")) ++entries;
    EXPECT_EQ(entries, 1);
}

// Six folders of 50 characters: any path below them is past the classic limit.
std::string deepFolders() {
    std::string rel;
    for (int i = 0; i < 6; ++i) rel += std::string(50, char('a' + i)) + "/";
    return rel;
}

// Writes a file the way a test must past the classic limit: through the verbatim form.
void writeLong(const std::string& path, const std::string& content) {
    const fs::path p = longPath(pathOf(path));
    fs::create_directories(p.parent_path());
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
}

// Removes `path` and then its folders up to `top`, deepest first: the recursive removal
// of MinGW's std::filesystem cannot list folders past the classic limit.
void removeUpTo(const std::string& path, const fs::path& top) {
    std::error_code ec;
    for (fs::path p = pathOf(path); p != top && p.has_relative_path(); p = p.parent_path())
        fs::remove(longPath(p), ec);
}

TEST_F(WindowsCopyTest, PathsPastTheClassicLimitCopy) {
    const std::string srcText = tree.path("src/" + deepFolders() + "image.tif");
    const std::string destText = tree.path("dest/" + deepFolders() + "image.tif");
    ASSERT_GT(destText.size(), 300u);
    writeLong(srcText, "long");
    const CopyOutcome out = copy(srcText, destText, 4);
    EXPECT_TRUE(out.copied);
    EXPECT_FALSE(out.error) << out.error.text();
    EXPECT_EQ(readAll(longPath(pathOf(destText))), "long");
    EXPECT_FALSE(fs::exists(longPath(pathOf(destText + ".part"))));
    removeUpTo(srcText, tree.root());
    removeUpTo(destText, tree.root());
}

// Planning into a destination past the classic limit reads what is already there (the
// numbered name) and hands out the path as the user knows it, without a verbatim prefix.
TEST_F(WindowsCopyTest, PathsPastTheClassicLimitPlanAndCopy) {
    tree.file(
        "scan/2026/products/tavor_studio/luminaires/S/product_images/images/renders/"
        "front.tif",
        std::string("four"));
    Config config;
    config.ScanRoot = tree.path("scan");
    config.Year = "2026";
    config.ProductType = "luminaires";
    config.Brands = {"tavor_studio"};
    config.Categories = {"renders"};
    config.FlattenOutput = true;
    config.DestBase = tree.path("dest/" + deepFolders());
    const std::string taken =
        joinPath(config.DestBase, "2026/tavor_studio/luminaires/renders/front.tif");
    ASSERT_GT(taken.size(), 300u);
    writeLong(taken, "old");

    const planResult r = plan(std::stop_token{}, config);
    const Error& err = r.error;
    ASSERT_FALSE(err) << err.text();
    ASSERT_EQ(r.files.size(), 1u);
    const std::string dest = r.files[0].Dest;
    EXPECT_EQ(dest, joinPath(config.DestBase, "2026/tavor_studio/luminaires/renders/front_1.tif"));
    const CopyOutcome out = copy(r.files[0].Src, dest, r.files[0].Size);
    EXPECT_TRUE(out.copied);
    EXPECT_FALSE(out.error) << out.error.text();
    EXPECT_EQ(readAll(longPath(pathOf(dest))), "four");
    EXPECT_EQ(readAll(longPath(pathOf(taken))), "old");
    removeUpTo(dest, tree.root());
    removeUpTo(taken, tree.root());
}

// The copy carries the source's last-write time to the tick, set through the open handle
// before the rename, also when it replaces an older copy and past the classic path limit.
TEST_F(WindowsCopyTest, CopyCarriesTheSourceLastWriteTime) {
    constexpr std::int64_t kMay2019 = 132'011'876'962'500'000;  // 2019-05-01 12:34:56.25 UTC
    const fs::path src = tree.file("src/a.tif", std::string("new bytes"));
    setLastWriteTicks(src, kMay2019);
    const std::string deep = tree.path("dest/" + std::string(50, 'd') + "/" + std::string(50, 'e') +
                                       "/" + std::string(50, 'f') + "/" + std::string(50, 'g') +
                                       "/" + std::string(60, 'h') + "/a.tif");
    ASSERT_GT(deep.size(), 260u);
    for (const std::string& dest : {tree.path("dest/a.tif"), deep}) {
        SCOPED_TRACE(dest.size());
        const CopyOutcome out = copy(textOf(src), dest, 9);
        ASSERT_FALSE(out.error) << out.error.text();
        ASSERT_TRUE(out.copied);
        EXPECT_EQ(lastWriteTicks(pathOf(dest)), kMay2019);
    }
    // A re-export of the same size a day later replaces the copy and brings its own time.
    constexpr std::int64_t kDay = std::int64_t{24} * 3600 * 10'000'000;
    tree.file("src/a.tif", std::string("NEW BYTES"));
    setLastWriteTicks(src, kMay2019 + kDay);
    const CopyOutcome again = copy(textOf(src), tree.path("dest/a.tif"), 9);
    EXPECT_TRUE(again.copied);
    EXPECT_EQ(readAll(tree.root() / "dest" / "a.tif"), "NEW BYTES");
    EXPECT_EQ(lastWriteTicks(tree.root() / "dest" / "a.tif"), kMay2019 + kDay);
    removeUpTo(deep, tree.root());
}

// A ".part" another program holds open without sharing delete cannot be cleared: the file
// fails with the system's reason and the holder's file is left alone.
TEST_F(WindowsCopyTest, PartHeldOpenByAnotherProgramFailsCleanly) {
    const fs::path src = tree.file("src/a.tif", std::string("new bytes"));
    const fs::path part = tree.file("dest/a.tif.part", std::string("theirs"));
    {
        ExclusiveHandle lock(part);
        ASSERT_TRUE(lock.ok());
        const CopyOutcome out = copy(textOf(src), tree.path("dest/a.tif"), 9);
        EXPECT_FALSE(out.copied);
        EXPECT_FALSE(out.partRemoved);
        expectPlainReason(out, ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(readAll(part), "theirs");
    EXPECT_FALSE(fs::exists(tree.root() / "dest" / "a.tif"));
}

TEST(LongPathTest, VerbatimFormOnlyForLongAbsolutePaths) {
    const std::wstring longTail(300, L'x');
    struct Case {
        std::wstring in;
        std::wstring want;
    };
    const Case cases[] = {
        {L"C:\\short\\a.tif", L"C:\\short\\a.tif"},
        {L"C:\\d\\" + longTail, L"\\\\?\\C:\\d\\" + longTail},
        {L"C:/d/./e/../" + longTail, L"\\\\?\\C:\\d\\" + longTail},
        {L"\\\\server\\share\\" + longTail, L"\\\\?\\UNC\\server\\share\\" + longTail},
        {L"\\\\?\\C:\\d\\" + longTail, L"\\\\?\\C:\\d\\" + longTail},
        {L"relative\\" + longTail, L"relative\\" + longTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(textOf(fs::path(c.in)).substr(0, 40));
        EXPECT_EQ(longPath(fs::path(c.in)).native(), c.want);
    }
}

// The folder's name record is hidden, as its leading dot hides it elsewhere, from its first
// save on; saving again replaces the hidden file and keeps it hidden, and it reads back.
TEST(NameRecordOnWindows, TheRecordIsHidden) {
    TempTree tree;
    const std::string folder = textOf(tree.dir("renders"));
    const fs::path file = pathOf(folder) / NameRecord::kFileName;
    NameRecord r;
    r.assign("front.tif", "src/A/front.tif");
    ASSERT_FALSE(r.save(folder));
    DWORD attributes = GetFileAttributesW(file.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);

    r.assign("front_1.tif", "src/B/front.tif");
    ASSERT_FALSE(r.save(folder)) << "a hidden record is replaced as any other";
    attributes = GetFileAttributesW(file.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    const NameRecord back = NameRecord::load(folder);
    ASSERT_TRUE(back.usable());
    EXPECT_EQ(*back.nameOf("src/B/front.tif"), "front_1.tif");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pathOf(folder))) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file stays";
}

}  // namespace
}  // namespace pixhaul::worker

#else

TEST(WindowsCopyTest, OnlyOnWindows) {
    GTEST_SKIP() << "Windows sharing locks and read-only attributes exist only on Windows";
}

#endif
