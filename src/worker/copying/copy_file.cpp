#include "worker/copying/copy_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/filespace/file_limit.h"
#include "worker/filespace/folder_handles.h"
#include "worker/filespace/open_folder.h"
#include "worker/filespace/source_file.h"
#include "worker/planning/name_limit.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

// Makes `dir` and the folders missing above it with one mkdir a level, recording each level
// in `known` with whether it was made. Below a folder these copies made, everything they do
// not know of is new, so the mkdir comes first; elsewhere (nothing known above, or a folder
// that was there already, as when a run goes again into the same folders) the levels are
// looked at first, as create_directories does, and only the missing ones are made. Nothing
// where that does not simply work, for create_directories to sort out with its own errors.
std::optional<bool> makeBelowKnown(const fs::path& dir, KnownFolders& known) {
    constexpr std::size_t kMostLevels = 8;
    std::vector<fs::path> levels;  // not known yet, deepest first
    std::optional<bool> above;
    for (fs::path p = dir; !(above = known.made(textOf(p))); p = p.parent_path()) {
        if (p.empty() || p == p.parent_path() || levels.size() == kMostLevels) break;
        levels.push_back(p);
    }
    if (!above.value_or(false)) {
        std::size_t missing = 0;
        for (; missing < levels.size(); ++missing) {
            std::error_code ec;
            const fs::file_status st = fs::status(longPath(levels[missing]), ec);
            if (fs::is_directory(st)) break;
            if (st.type() != fs::file_type::not_found) return std::nullopt;
        }
        if (!above && missing == levels.size())
            return std::nullopt;  // no folder found to start from
        for (std::size_t i = missing; i < levels.size(); ++i) known.add(textOf(levels[i]), false);
        levels.resize(missing);
    }
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        std::error_code ec;
        if (!fs::create_directory(longPath(*level), ec) || ec) return std::nullopt;
        known.add(textOf(*level), true);
    }
    return !levels.empty();
}

// Makes `dir` with its parents where missing, and tells `known` (if given) what is there.
Error makeFolder(const fs::path& dir, const std::string& text, KnownFolders* known, bool& made) {
    if (const std::optional<bool> below = known ? makeBelowKnown(dir, *known) : std::nullopt) {
        made = *below;
        return {};
    }
    std::error_code ec;
    made = fs::create_directories(longPath(dir), ec);
    if (ec) return Error::path("mkdir", text, ec);
    if (!known) return {};
    known->add(text, made);
    // Its parents are there now too, whoever made them: a folder in one of them is then
    // found without a walk up the whole path. Files in them are still looked for.
    for (fs::path p = dir.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
        if (!known->addIfNew(textOf(p), false)) break;
    return {};
}

// The destination's folder, made with its parents where missing; a folder in `known` is
// taken to be there. `made`, if given, says whether this copy or another sharing `known`
// made it.
Error ensureParent(const std::string& dest, KnownFolders* known, bool* made = nullptr) {
    const fs::path dir = pathOf(dest).parent_path();
    if (dir.empty()) return {};
    const std::string text = textOf(dir);
    bool madeHere = false;
    if (!known) {
        if (Error err = makeFolder(dir, text, nullptr, madeHere)) return err;
    } else {
        std::optional<bool> before = known->made(text);
        if (!before) {
            // Copies that need the same new folder make it once; the others wait for it.
            const MutexLock making(known->makingMutex());
            before = known->made(text);
            if (!before) {
                if (Error err = makeFolder(dir, text, known, madeHere)) return err;
                before = madeHere;
            }
        }
        madeHere = *before;
    }
    if (made) *made = madeHere;
    return {};
}

// Out of descriptors: the folders held for later copies go, and the call is made once more.
template <typename Call>
Error freeingDescriptors(FolderHandles& handles, const Call& call) {
    Error err = call();
    if (!outOfDescriptors(err)) return err;
    handles.letGo();
    return call();
}

// Where one copy's files are: the source's folder and the destination's, held open while
// the copy goes (see OpenFolder), and the names in them.
struct Places {
    std::shared_ptr<const OpenFolder> from;
    std::string sourceName;
    std::shared_ptr<const OpenFolder> to;
    std::string destName;
};

std::string nameIn(const std::string& path) { return textOf(pathOf(path).filename()); }
std::string folderOf(const std::string& path) { return textOf(pathOf(path).parent_path()); }

// The ".part" of one copy: its name as the user knows it (for errors), its name in the
// destination's folder, and whether this copy created it.
struct PartName {
    std::string text;
    std::string name;
    bool made = false;
    // The file made, once known: a copy let go removes that file alone, never one a later
    // try (or run) has made since under the same name.
    std::optional<FileIdentity> identity;
};

// Removes this copy's own ".part", if it made one; true when it went.
bool removeOwnPart(const PartName& part, const OpenFolder& folder, Error& err) {
    if (!part.made) return false;
    if (part.identity) return folder.removeIfSame(part.name, part.text, *part.identity, err);
    return folder.remove(part.name, part.text, err);
}

// A new ".part" of our own. Creating it first spares the common case (nothing at its name)
// any other call. When that fails, its folder is made again if it has gone since (and held
// anew), and whatever is at its name (a file, a link, anything) is removed as itself, never
// followed, before the creation is tried once more.
Error createPart(PartName& part, const std::string& dest, Places& at, FolderHandles& handles,
                 File& out) {
    if (at.to->createNew(part.name, part.text, out)) {
        if (Error err = ensureParent(dest, nullptr)) return err;
        handles.forget(at.to->path());
        at.to = handles.get(at.to->path());
        if (at.to->createNew(part.name, part.text, out)) {
            Error err;
            at.to->remove(part.name, part.text, err);
            if (err) return err;
            if (Error again = at.to->createNew(part.name, part.text, out)) return again;
        }
    }
    part.made = true;
    if (FileIdentity id; !out.identity(id)) part.identity = id;
    return {};
}

// The source, opened in its folder. Where that fails, the whole path decides: a folder
// replaced since it was opened is found again, and a failure is worded by the whole path.
Error openSource(const PlannedCopy& file, const Places& at, FolderHandles& handles,
                 SourceFile& in) {
    Error err = at.from->openSource(at.sourceName, file.Src, in);
    if (!err || !at.from->held()) return err;
    if (Error again = SourceFile::openForReading(file.Src, in)) return again;
    handles.forget(at.from->path());
    return {};
}

// With reads ahead of the writer, the last bytes may be in before a change reaches the
// source: once every byte is in, the source must still be the file that was opened.
Error checkUnchanged(const SourceFile& in, const PathStamp& opened) {
    if (opened.kind != PathKind::Regular) return {};
    PathStamp now;
    if (Error err = in.stamp(now)) return err;
    if (now.kind != PathKind::Regular || now.stamp.size != opened.stamp.size ||
        now.stamp.modified != opened.stamp.modified)
        return ErrSourceChanged;
    return {};
}

// The run has let this copy go (its calls on the filespace took too long, or a stop came
// while one hung): it lands nothing, whatever it has written.
bool lettingGo(const PumpSettings& pump) { return pump.watch && pump.watch->givenUp(pump.copy); }

// Lets go of the source. The last holder closes it, which on a mount waits for the
// filespace too; the pump's readers may still hold it, and then one of them closes it.
void closeSource(std::shared_ptr<SourceFile>& in, const PumpSettings& pump) {
    if (!in) return;
    const WatchedCall call(pump.watch.get(), pump.copy, FilespaceWatch::Call::Close);
    in.reset();
}

// The copy's source, closed as a watched call on every way out.
struct HeldSource {
    std::shared_ptr<SourceFile> file;
    const PumpSettings& pump;
    ~HeldSource() { closeSource(file, pump); }
};

// Streams the open source into a new ".part" that takes the source's time, then renames it
// over the destination.
Error writeThrough(const std::stop_token& cancel, std::shared_ptr<SourceFile>& in,
                   const PathStamp& opened, const PlannedCopy& file, Places& at,
                   FolderHandles& handles, PartName& part, const ChunkFn& onChunk,
                   const StartFn& onStart, const PumpSettings& pump) {
    // A copy given up while the source was being opened (or by onStart) makes no ".part":
    // its thread may outlive the run that gave it up.
    if (cancel.stop_requested()) return ErrCancelled;
    if (onStart) onStart();
    if (cancel.stop_requested()) return ErrCancelled;
    File out;
    if (Error err = freeingDescriptors(
            handles, [&] { return createPart(part, file.Dest, at, handles, out); }))
        return err;
    PumpSettings exact = pump;
    exact.holdToSize = true;
    Error err = pumpChunks(cancel, out, in, file.Size, onChunk, exact);
    if (!err) {
        const WatchedCall call(pump.watch.get(), pump.copy, FilespaceWatch::Call::Stat);
        err = checkUnchanged(*in, opened);
    }
    closeSource(in, pump);
    if (!err && lettingGo(pump)) err = ErrCancelled;
    // Set through the handle before closing, so the complete file carries it under its
    // final name.
    if (!err) err = out.setModified(opened.stamp.modified);
    Error closeErr = out.close();
    if (!err) err = closeErr;
    if (err) return err;
    return at.to->rename(part.name, part.text, at.destName, file.Dest);
}

// What a copy finds at its destination: nothing to keep, the file already copied (the
// planned size and time), or another file the user made read-only.
enum class Found { Nothing, AlreadyThere, ReadOnly };

Found foundIn(const OpenFolder& folder, const std::string& name, const PlannedCopy& file) {
    const PathStamp there = folder.stamp(name, file.Dest);
    if (there.kind != PathKind::Regular) return Found::Nothing;
    if (sameStamp(there.stamp, FileStamp{file.Size, file.Modified})) return Found::AlreadyThere;
    return folder.readOnly(name, file.Dest) ? Found::ReadOnly : Found::Nothing;
}

}  // namespace

bool alreadyThere(const PlannedCopy& file) {
    return foundIn(*OpenFolder::byPath(folderOf(file.Dest)), nameIn(file.Dest), file) !=
           Found::Nothing;
}

std::optional<bool> KnownFolders::made(const std::string& folder) const {
    MutexLock lock(mu_);
    const auto it = folders_.find(folder);
    if (it == folders_.end()) return std::nullopt;
    return it->second;
}

void KnownFolders::add(const std::string& folder, bool made) {
    MutexLock lock(mu_);
    folders_.emplace(folder, made);
}

bool KnownFolders::addIfNew(const std::string& folder, bool made) {
    MutexLock lock(mu_);
    return folders_.emplace(folder, made).second;
}

CopyOutcome copyFile(const std::stop_token& cancel, const PlannedCopy& file, const ChunkFn& onChunk,
                     const StartFn& onStart, const PumpSettings& pump, KnownFolders* folders) {
    // A copy on its own holds its folders for itself.
    std::optional<KnownFolders> own;
    KnownFolders& known = folders ? *folders : own.emplace();
    // Errors name the paths as the user knows them; the OS gets the long-path form, or the
    // names alone in the folders held open.
    PartName part;
    part.text = partPathFor(file.Dest);
    part.name = nameIn(part.text);

    // In a folder the run has just made, nothing can be there yet.
    bool newFolder = false;
    if (Error err = ensureParent(file.Dest, &known, &newFolder)) return {false, err};
    FolderHandles& handles = known.handles();
    Places at{nullptr, nameIn(file.Src), handles.get(folderOf(file.Dest)), nameIn(file.Dest)};
    if (const Found found = newFolder ? Found::Nothing : foundIn(*at.to, at.destName, file);
        found != Found::Nothing) {
        // A ".part" left by an interrupted run is stale once the file stays as it is.
        Error ignored;
        at.to->remove(part.name, part.text, ignored);
        return {false, {}, false, found == Found::ReadOnly};
    }
    // Shared with the pump's readers, which may outlive this call on a hung read.
    HeldSource in{std::make_shared<SourceFile>(), pump};
    {
        const WatchedCall call(pump.watch.get(), pump.copy, FilespaceWatch::Call::Open);
        at.from = handles.get(folderOf(file.Src));
        if (Error err = freeingDescriptors(handles,
                                           [&] { return openSource(file, at, handles, *in.file); }))
            return {false, err};
    }
    const PathStamp source = in.file->opened();
    // Something other than a file (a folder by now) fails with the system's own words as
    // it is read; the byte count still holds it to the planned size.
    if (source.kind == PathKind::Regular && source.stamp.size != file.Size)
        return {false, ErrSourceChanged};

    Error err =
        writeThrough(cancel, in.file, source, file, at, handles, part, onChunk, onStart, pump);
    if (!err) return {true, {}};
    // A ".part" that cannot be removed adds its own cause to the error.
    const bool removed = removeOwnPart(part, *at.to, err);
    return {false, err, removed};
}

std::string failReason(const Error& err) {
    if (const std::error_code* cause = err.osCause()) return systemMessage(*cause);
    return err.text();
}

}  // namespace pixhaul::worker
