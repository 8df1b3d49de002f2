// Filespace probes and the default destination, on real folders in a temporary tree.

#include "worker/planning/probes.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/filespace/volume.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker {
namespace {

using testing::TempTree;

// Expected paths are put together by joinPath, not by hand, because the tests compare whole
// strings and a differing separator would fail them.
std::string join(const std::string& base, const std::string& rel) { return joinPath(base, rel); }

TEST(DetectMountTest, MissingMountPointIsNotMountedButStillNamed) {
    TempTree tree;
    // Nothing creates this folder, so the probe has to hand the path back even when there is no
    // mount, which lets a caller say what it looked for.
    const std::string missing = tree.path("artvault-working");
    const MountStatus status = DetectMount(missing);
    EXPECT_FALSE(status.mounted);
    EXPECT_EQ(status.path, missing);
}

// The folder an unmounted filespace leaves behind is empty and on its parent's volume: no
// filespace. A folder that holds anything stands for one (a sample tree, the tests' own).
TEST(DetectMountTest, AFolderThatHoldsSomethingCountsAsMounted) {
    TempTree tree;
    tree.file("sample/readme.txt", 3);
    // One subfolder, itself empty, is content enough: the probe needs an entry, not a file. "file"
    // below is the opposite case, a path that exists but cannot be a mount point.
    tree.dir("holds-a-folder/2026");
    tree.dir("left-behind");
    tree.file("file", 3);
    const struct {
        const char* name;
        bool mounted;
    } cases[] = {
        {"sample", true},
        {"holds-a-folder", true},
        {"left-behind", false},
        {"file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MountStatus status = DetectMount(tree.path(c.name));
        EXPECT_EQ(status.mounted, c.mounted);
        EXPECT_EQ(status.path, tree.path(c.name));
    }
}

// Where another volume begins, the mount point is mounted even with nothing in it. A
// memory file system's root on its own mount serves as such a volume where it exists.
TEST(DetectMountTest, AnotherVolumeCountsAsMountedEvenEmpty) {
    TempTree tree;
    tree.dir("left-behind");
    // An ordinary folder shares its parent's volume and so gives false. A missing path has to give
    // false too, not a failure.
    EXPECT_FALSE(onOtherVolume(tree.path("left-behind")));
    EXPECT_FALSE(onOtherVolume(tree.path("missing")));
#ifdef _WIN32
    EXPECT_TRUE(onOtherVolume("C:\\"));
    GTEST_SKIP() << "no volume of its own is known to be mounted on a folder here";
#else
    // The root is its own parent, so comparing its device with its parent's finds no difference.
    // It has to count as a volume all the same.
    EXPECT_TRUE(onOtherVolume("/"));
    struct stat own {};
    struct stat parent {};
    // A differing st_dev between a folder and its parent shows that another volume begins there.
    // Where /dev/shm is missing or a plain folder, the rest is skipped, not failed; the
    // expectations above have been checked by then.
    if (::stat("/dev/shm", &own) != 0 || ::stat("/dev", &parent) != 0 ||
        own.st_dev == parent.st_dev)
        GTEST_SKIP() << "/dev/shm is not a volume of its own here";
    EXPECT_TRUE(onOtherVolume("/dev/shm"));
    // A trailing separator must not change the answer. With std::filesystem the parent_path of
    // "/dev/shm/" is "/dev/shm", so a parent taken from the unstripped text would compare the
    // folder with itself and find no mount.
    EXPECT_TRUE(onOtherVolume("/dev/shm/"));
#endif
}

TEST(DetectMountTest, DefaultProbeNamesTheBuiltInMountPoint) {
    // Only the path is checked: whether anything is mounted there depends on the machine that runs
    // the test.
    const MountStatus status = DetectMount();
    EXPECT_EQ(status.path, mountPoint());
    EXPECT_EQ(pathOf(status.path).filename(), "artvault-working");
    EXPECT_TRUE(pathOf(status.path).is_absolute());
}

// The header's probe and a run's planning ask one rule, so a run never says the filespace
// is not connected while the header says it is, and the other way round.
TEST(DetectMountTest, PlanningAsksTheSameRule) {
    TempTree tree;
    tree.dir("vault/2026/products/brand-a/luminaires");
    tree.file("plain-file", 3);
    tree.dir("empty");
    // preferred_separator is a wchar_t on Windows, hence the cast; both '\\' and '/' fit in a
    // char.
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const struct {
        const char* what;
        std::string root;
        // What DetectMount must say and whether plan must get past its connection check. The two
        // agree in every row, and that agreement is the rule under test.
        bool mounted, plans;
    } cases[] = {
        {"missing", tree.path("missing"), false, false},
        {"a folder", tree.path("vault"), true, true},
        {"a folder named with a trailing separator", tree.path("vault") + sep, true, true},
        {"a file", tree.path("plain-file"), false, false},
        {"an empty folder", tree.path("empty"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectMount(c.root).mounted, c.mounted);
        // All but the root is the same valid job in each row, and its brand and product type exist
        // in "vault", so a differing outcome can only come from the root.
        Config config;
        config.ScanRoot = c.root;
        config.Year = "2026";
        config.ProductType = "luminaires";
        config.Brands = {"brand-a"};
        config.Categories = {"renders"};
        config.DestBase = tree.path("dest");
        const Error err = plan(std::stop_token(), config).error;
        // A row that must not plan has to fail with this very error; another one, such as an
        // invalid job, would not do. A row that plans must have no error at all, though its
        // product folder is empty.
        EXPECT_EQ(err.is(ErrNotConnected), !c.plans) << err.text();
        if (c.plans) {
            EXPECT_FALSE(err) << err.text();
        }
    }
}

class AvailabilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.dir("2026/products/brand-a/luminaires");
        tree.file("2026/products/brand-file", 1);  // a file named like a brand
        tree.dir("2027/other");                    // a year without "products"
    }
    // googletest builds a new fixture object for each test, so no test sees another's folders.
    TempTree tree;
};

TEST_F(AvailabilityTest, BrandFolderMustBeAFolderUnderProducts) {
    struct Case {
        const char* year;
        const char* brand;
        bool available;
    };
    // The false rows are near misses. "brand-file" is at the right path but is a file; "other" is
    // a folder right under 2027, so a lookup that left out "products" would wrongly find it; 2028
    // has no folder at all.
    const Case cases[] = {
        {"2026", "brand-a", true},  {"2026", "brand-b", false}, {"2026", "brand-file", false},
        {"2027", "brand-a", false}, {"2027", "other", false},   {"2028", "brand-a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + c.brand);
        EXPECT_EQ(BrandAvailable(tree.path(), c.year, c.brand), c.available);
    }
}

// Each false call breaks the path at another level: the product type, then the brand, then the
// year's "products".
TEST_F(AvailabilityTest, ProductTypeFolderMustExistForTheBrand) {
    EXPECT_TRUE(ProductTypeAvailable(tree.path(), "2026", "brand-a", "luminaires"));
    EXPECT_FALSE(ProductTypeAvailable(tree.path(), "2026", "brand-a", "fans"));
    EXPECT_FALSE(ProductTypeAvailable(tree.path(), "2026", "brand-b", "luminaires"));
    EXPECT_FALSE(ProductTypeAvailable(tree.path(), "2027", "brand-a", "luminaires"));
}

TEST(DirExistsTest, OnlyExistingFolders) {
    TempTree tree;
    tree.dir("d");
    tree.file("f", 1);
    EXPECT_TRUE(dirExists(tree.path("d")));
    EXPECT_FALSE(dirExists(tree.path("f")));
    EXPECT_FALSE(dirExists(tree.path("missing")));
    // The empty string stands for "no such folder" in the desktop lookups, so it must not be taken
    // for the current folder.
    EXPECT_FALSE(dirExists(""));
}

TEST(DestBaseForTest, FirstExistingCandidateWins) {
    TempTree tree;
    const std::string home = tree.path("home");
    tree.dir("home");
    tree.dir("redirected/Desk");
    tree.file("plainfile", 1);
    struct Case {
        const char* name;
        // Whether home/Desktop exists for this row; `desktop` is the folder the system names,
        // empty for none.
        bool homeDesktop;
        std::string desktop;
        std::string want;
    };
    // The order of choice is the system's desktop, then home/Desktop, then home itself, and a
    // candidate counts only if it is an existing folder. With "gone" as the desktop and a
    // home/Desktop present, the result is home/Desktop/pix-hauled; without home/Desktop it is
    // home/pix-hauled.
    const Case cases[] = {
        {"redirected desktop beats home Desktop", true, tree.path("redirected/Desk"),
         join(tree.path("redirected/Desk"), "pix-hauled")},
        {"no known folder, home Desktop", true, "", join(home, "Desktop/pix-hauled")},
        {"known folder missing, home Desktop", true, tree.path("gone"),
         join(home, "Desktop/pix-hauled")},
        {"known folder is a file", true, tree.path("plainfile"), join(home, "Desktop/pix-hauled")},
        {"no Desktop at all", false, "", join(home, "pix-hauled")},
        {"known folder missing, no home Desktop", false, tree.path("gone"),
         join(home, "pix-hauled")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // All rows share one tree, so a Desktop made for an earlier row has to go before the "no
        // Desktop" rows. remove deletes only an empty folder, which holds as long as destBaseFor
        // creates nothing inside.
        std::filesystem::remove(tree.root() / "home" / "Desktop", ec);
        if (c.homeDesktop) tree.dir("home/Desktop");
        const DestBase got = destBaseFor(home, c.desktop);
        EXPECT_FALSE(got.error);
        EXPECT_EQ(got.path, c.want);
    }
    // Nothing is created by asking.
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "home" / "pix-hauled"));
}

TEST(DestBaseForTest, NoHomeIsAnErrorWithEmptyPath) {
    TempTree tree;
    tree.dir("Desk");
    // The desktop given here exists, so the error comes from the missing home alone: a usable
    // desktop does not make up for it.
    const DestBase got = destBaseFor("", tree.path("Desk"));
    EXPECT_TRUE(got.error);
    EXPECT_EQ(got.path, "");
}

#ifndef _WIN32

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
  public:
    // Only the first call for a name saves the old value. PosixDesktopTest sets XDG_CONFIG_HOME in
    // SetUp and again in a test; saving twice would put back the fixture's value, not the one from
    // before the test.
    void set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied at once, since a later setenv may invalidate the pointer from getenv. nullopt
            // keeps "unset" apart from "set but empty".
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        apply(name, value);
    }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) apply(name.c_str(), value);
    }

  private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

class PosixDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.dir("home");
        env.set("HOME", tree.path("home"));
        // With this unset the lookup falls back to .config under HOME, so the settings of whoever
        // runs the tests stay out of it.
        env.set("XDG_CONFIG_HOME", std::nullopt);
    }
    void writeUserDirs(const std::string& rel, const std::string& content) {
        tree.file(rel + "/user-dirs.dirs", content);
    }
    TempTree tree;
    EnvGuard env;
};

TEST_F(PosixDesktopTest, ReadsDesktopEntryOfUserDirsFile) {
    const std::string home = tree.path("home");
    struct Case {
        const char* name;
        std::string content;
        std::string want;
    };
    // $HOME is replaced by the fixture's home, a commented entry is skipped, and blanks around the
    // entry are dropped while the one inside "Desk top" stays. Invalid or absent entries give an
    // empty string. Schreibtisch is not created yet still expected: systemDesktop reports the
    // entry, and destBaseFor checks that it exists.
    const Case cases[] = {
        {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", join(home, "Schreibtisch")},
        {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk"},
        {"comments and other keys",
         "# XDG_DESKTOP_DIR=\"/commented\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
         "  XDG_DESKTOP_DIR=\"$HOME/Desk top\"  \n",
         join(home, "Desk top")},
        {"relative value is invalid", "XDG_DESKTOP_DIR=\"Desktop\"\n", ""},
        {"unquoted value is invalid", "XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},
        {"no entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeUserDirs("home/.config", c.content);
        EXPECT_EQ(systemDesktop(), c.want);
    }
}

TEST_F(PosixDesktopTest, HonoursConfigHomeAndMissingFile) {
    EXPECT_EQ(systemDesktop(), "");  // no file anywhere
    writeUserDirs("cfg", "XDG_DESKTOP_DIR=\"/from/config/home\"\n");
    // The variable names the configuration folder itself, so the file is looked for right inside
    // "cfg", with no ".config" between.
    env.set("XDG_CONFIG_HOME", tree.path("cfg"));
    EXPECT_EQ(systemDesktop(), "/from/config/home");
}

// Each step adds a candidate that beats the one before: home alone, then home/Desktop, then the
// folder from user-dirs.dirs. The order matters, as a stronger candidate made earlier would hide
// the weaker ones.
TEST_F(PosixDesktopTest, DefaultDestBaseFollowsEnvironment) {
    const std::string home = tree.path("home");
    EXPECT_EQ(DefaultDestBase().path, join(home, "pix-hauled"));

    tree.dir("home/Desktop");
    EXPECT_EQ(DefaultDestBase().path, join(home, "Desktop/pix-hauled"));

    tree.dir("elsewhere/Bureau");
    writeUserDirs("home/.config", "XDG_DESKTOP_DIR=\"" + tree.path("elsewhere/Bureau") + "\"\n");
    const DestBase got = DefaultDestBase();
    EXPECT_FALSE(got.error);
    EXPECT_EQ(got.path, join(tree.path("elsewhere/Bureau"), "pix-hauled"));
}

TEST_F(PosixDesktopTest, EmptyHomeFallsBackToPasswordDatabase) {
    // Empty, not unset: an empty HOME must count as no home. The home found instead depends on the
    // user running the tests, so only the last path element is checked.
    env.set("HOME", "");
    const DestBase got = DefaultDestBase();
    EXPECT_FALSE(got.error);
    EXPECT_FALSE(got.path.empty());
    EXPECT_EQ(pathOf(got.path).filename(), "pix-hauled");
}

#else

TEST(WindowsDesktopTest, KnownFolderIsAnExistingFolderAndTheDefault) {
    const std::string desktop = systemDesktop();
    // An assertion that ends the test, because the checks below mean nothing without a folder. The
    // desktop must exist to win as destBaseFor's first candidate.
    ASSERT_FALSE(desktop.empty());
    EXPECT_TRUE(dirExists(desktop));
    const DestBase got = DefaultDestBase();
    EXPECT_FALSE(got.error);
    EXPECT_EQ(got.path, join(desktop, "pix-hauled"));
}

TEST(WindowsDesktopTest, HomeIsTheUserProfile) {
    // The home must be a real folder, as it is the last candidate when no desktop is found.
    const std::string home = userHome();
    ASSERT_FALSE(home.empty());
    EXPECT_TRUE(dirExists(home));
}

#endif

}  // namespace
}  // namespace pixhaul::worker
