/*
 * Lists folders for planning and sorts what comes back into names to use, notes to pass on and
 * errors to report. Both listSkus and readImages go through read, which waits out a shortage of
 * descriptors, and then through keepReadable, which drops entries that cannot be used and notes
 * them. selectSource builds on readImages, trying the published folder before the category folder.
 * The location of the root, found once at construction, is what every link is measured against.
 */
#include "worker/planning/listing.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "worker/base/name_key.h"
#include "worker/base/paths.h"
#include "worker/base/plural.h"
#include "worker/filespace/file_limit.h"
#include "worker/filespace/folder_reader.h"
#include "worker/planning/safe_name.h"
#include "worker/planning/select.h"

namespace pixhaul::worker {

namespace {

std::string outsideNote(const std::string& path) {
    return shownText(path) + " leads outside the filespace through a link, skipped";
}

std::string unreadableNote(std::size_t count, const std::string& dir) {
    const std::string where = " in " + shownText(dir) + " could not be read and ";
    if (count == 1) return "1 name" + where + "was skipped";
    return grouped(static_cast<std::int64_t>(count)) + " names" + where + "were skipped";
}

Error listError(const std::string& dir, const std::error_code& cause) {
    return Error::path("open", shownText(dir), cause);
}

// Where the root really is; a mount point that refuses its bare name is asked with a
// trailing separator, as the mount rule does.
std::string locationOfRoot(const std::string& root) {
    std::string location = locationOf(root);
    // An empty root is not retried, because a separator alone would name the top of the file
    // system instead.
    if (location.empty() && !root.empty())
        location = locationOf(root + static_cast<char>(std::filesystem::path::preferred_separator));
    return location;
}

// The entries to go on with: links that lead outside the root and names that could not be
// read are left out, with a note each and one note for the count.
std::vector<FolderEntry> keepReadable(const std::string& dir, std::vector<FolderEntry> entries,
                                      const std::string& rootLocation, const NoteFn& note) {
    // Link notes go out during the loop and the count follows at the end. One unreadable entry,
    // one link leading outside and one plain file give two notes and one kept entry.
    std::size_t unreadable = 0;
    std::vector<FolderEntry> kept;
    for (FolderEntry& e : entries) {
        if (!e.nameReadable || !e.infoReadable) {
            ++unreadable;
        } else if (e.link && !isWithin(e.target, rootLocation)) {
            note(outsideNote(joinPath(dir, e.name)));
        } else {
            kept.push_back(std::move(e));
        }
    }
    if (unreadable > 0) note(unreadableNote(unreadable, dir));
    return kept;
}

// An entry the notes are about rather than a file to take.
bool forNotes(const FolderEntry& e, const std::string& rootLocation) {
    // These conditions must stay the same as those in keepReadable: an entry that counts as bad
    // there but not here could be left unpicked and so vanish without its note.
    return !e.nameReadable || !e.infoReadable || (e.link && !isWithin(e.target, rootLocation));
}

// The entries whose names `choose` takes, and those the notes are about.
PickFn pickOf(const NameChoice& choose, const std::string& rootLocation) {
    // The returned function holds references to both arguments, so they must outlive it;
    // readImages uses it only within its own call. Without a choice the result is an empty
    // function, meaning no picking.
    if (!choose) return {};
    return [&choose, &rootLocation](const std::vector<FolderEntry>& entries) {
        std::vector<std::string> names;
        for (const FolderEntry& e : entries)
            if (!forNotes(e, rootLocation)) names.push_back(e.name);
        // NameChoice is promised sorted names and must return sorted ones, since the binary search
        // below relies on that order.
        std::sort(names.begin(), names.end());
        const std::vector<std::string> chosen = choose(names);
        std::vector<bool> picked;
        picked.reserve(entries.size());
        for (const FolderEntry& e : entries)
            picked.push_back(forNotes(e, rootLocation) ||
                             std::binary_search(chosen.begin(), chosen.end(), e.name));
        // One flag per entry, in the order of the entries and not of the sorted names: for b.jpg,
        // a.jpg with only a.jpg chosen, it is false, true.
        return picked;
    };
}

// How long a listing waits, at most, for others to close their descriptors.
constexpr std::chrono::seconds kDescriptorWait{10};
// Pauses double from 1 ms: 1, 2, 4, 8, 16, 32, then 50 each time.
constexpr std::chrono::milliseconds kLongestPause{50};

}  // namespace

FilespaceReader::FilespaceReader(const std::string& root, NoteFn note)
    : rootLocation_(locationOfRoot(root)), note_(std::move(note)) {}

// Goes through the private default constructor so that the root is not looked up in the filespace
// again.
FilespaceReader FilespaceReader::withNotes(NoteFn note) const {
    FilespaceReader r;
    r.rootLocation_ = rootLocation_;
    r.note_ = std::move(note);
    return r;
}

FolderRead FilespaceReader::read(const std::string& dir, Looking looking, const NameFilter& keep,
                                 const AnsweredFn& answered, const PickFn& pick) const {
    const auto giveUpAt = std::chrono::steady_clock::now() + kDescriptorWait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        FolderRead r = readFolder(dir, looking, keep, rootLocation_, answered, pick);
        // The deadline is looked at only after an attempt, so the folder is tried at least once.
        // Once the time is up, the shortage itself is returned in cause, and callers report it as
        // an error instead of an empty folder.
        if (!outOfDescriptors(r.cause) || std::chrono::steady_clock::now() >= giveUpAt) return r;
        // The system answered, with no descriptor to spare: others close theirs soon.
        if (answered) answered();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

SkuList FilespaceReader::listSkus(const std::string& dir, const std::string& prefix,
                                  const AnsweredFn& answered) const {
    const std::string prefixKey = nameKey(prefix);
    const auto matches = [&](std::string_view name) {
        return nameKey(name).starts_with(prefixKey);
    };
    FolderRead read = this->read(dir, Looking::Folders, matches, answered);
    if (read.outside) {
        note_(outsideNote(dir));
        // No error is set here; the flag alone tells this apart from a folder without matching
        // names.
        return {{}, {}, true};
    }
    // A missing product type folder is an error, whereas readImages takes a missing folder as
    // empty.
    if (read.missing)
        return {{}, listError(dir, std::make_error_code(std::errc::no_such_file_or_directory))};
    if (read.cause) return {{}, listError(dir, read.cause)};
    SkuList out;
    for (FolderEntry& e : keepReadable(dir, std::move(read.entries), rootLocation_, note_))
        out.names.push_back(std::move(e.name));
    std::sort(out.names.begin(), out.names.end());
    return out;
}

ImageList FilespaceReader::readImages(const std::string& dir, const std::string& format,
                                      const AnsweredFn& answered, const NameChoice& choose) const {
    const auto isImage = [&](std::string_view name) {
        return !name.starts_with('.') && formatMatches(name, format);
    };
    FolderRead read =
        this->read(dir, Looking::Files, isImage, answered, pickOf(choose, rootLocation_));
    if (read.outside) {
        note_(outsideNote(dir));
        return {};
    }
    // This lets selectSource move on quietly when a category has no published folder.
    if (read.missing) return {};
    if (read.cause) return {{}, {}, listError(dir, read.cause)};
    ImageList out;
    for (FolderEntry& e : keepReadable(dir, std::move(read.entries), rootLocation_, note_)) {
        // The stamp has to be stored first, because the next line moves the name away.
        out.stamps[e.name] = e.stamp;
        out.names.push_back(std::move(e.name));
    }
    std::sort(out.names.begin(), out.names.end());
    return out;
}

SourceChoice FilespaceReader::selectSource(const std::string& dir, const std::string& format,
                                           bool published, const AnsweredFn& answered) const {
    Error publishedError;
    if (published) {
        const std::string pub = joinPath(dir, kPublishedFolder);
        ImageList pubImages = readImages(pub, format, answered);
        // Published images are all taken, without selectLatest. An empty, missing or failing
        // published folder leads on to the category folder, and only a failure is remembered.
        if (!pubImages.error && !pubImages.names.empty())
            return {pub, std::move(pubImages.names), std::move(pubImages.stamps), {}};
        publishedError = pubImages.error;
    }
    // The result can hold names and an error together: if the published folder fails and the
    // category folder reads well, the newest versions come back with publishedError. An error
    // therefore does not mean that there is nothing to copy.
    ImageList images = readImages(dir, format, answered, selectLatest);
    if (images.error && !publishedError) return {dir, {}, {}, images.error};
    // A broken "_published" folder still lets the newest versions through, with both
    // problems reported.
    return {dir, std::move(images.names), std::move(images.stamps),
            Error::join(publishedError, images.error)};
}

}  // namespace pixhaul::worker
