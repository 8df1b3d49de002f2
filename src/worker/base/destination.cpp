/*
 * Takes a destination path apart into its last element and a check of the parent's name.
 */
#include "worker/base/destination.h"

#include <filesystem>

#include "worker/base/paths.h"

namespace pixhaul::worker {

DestinationPlace destinationPlaceOf(const std::string& destBase) {
    // A trailing separator leaves an empty filename, so it is stripped first; a bare root ends the
    // loop.
    std::filesystem::path folder = pathOf(destBase);
    while (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    return {textOf(folder.filename()), textOf(folder.parent_path().filename()) == "Desktop"};
}

}  // namespace pixhaul::worker
