// The destination's name and place, as the window words them, on the platform's own paths.
#include "worker/base/destination.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "worker/base/paths.h"

namespace pixhaul::worker {
namespace {

// Starts from the first part as it stands and adds each later one through joinPath, so a row's
// path is relative: "home" then "Desktop" gives home/Desktop on POSIX. An empty list gives an
// empty string.
std::string joined(std::initializer_list<const char*> parts) {
    std::string path;
    for (const char* part : parts) path = path.empty() ? part : joinPath(path, part);
    return path;
}

TEST(DestinationPlace, NamesTheFolderAndWhetherItIsOnTheDesktop) {
    struct Case {
        const char* name;
        std::string dest;
        std::string folder;
        bool onDesktop;
    };
    // preferred_separator is a wchar_t on Windows, so it is narrowed to fit a std::string; both
    // possible values are ASCII and survive the cast.
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const Case cases[] = {
        {"on the Desktop", joined({"home", "ann", "Desktop", "pix-hauled"}), "pix-hauled", true},
        {"trailing separators", joined({"home", "ann", "Desktop", "pix-hauled"}) + sep + sep,
         "pix-hauled", true},
        {"in the home folder", joined({"home", "ann", "pix-hauled"}), "pix-hauled", false},
        {"only a parent named exactly Desktop", joined({"home", "ann", "desktop", "pix-hauled"}),
         "pix-hauled", false},
        {"Desktop further up", joined({"home", "ann", "Desktop", "more", "pix-hauled"}),
         "pix-hauled", false},
        {"the Desktop itself", joined({"home", "Desktop"}), "Desktop", false},
        {"a name outside ASCII", joined({"home", "Zoë", "Desktop", "Bilder für Zoë"}),
         "Bilder für Zoë", true},
        {"no destination", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test creates none of these folders, so the expected answers have to follow from the
        // path's text.
        const DestinationPlace place = destinationPlaceOf(c.dest);
        // EXPECT rather than ASSERT, so a wrong folder still lets onDesktop and the remaining rows
        // be checked.
        EXPECT_EQ(place.folder, c.folder);
        EXPECT_EQ(place.onDesktop, c.onDesktop);
    }
}

}  // namespace
}  // namespace pixhaul::worker
