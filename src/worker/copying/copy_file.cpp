#include "worker/copying/copy_file.h"

#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/filespace/source_file.h"
#include "worker/planning/name_limit.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

// The destination's folder, made with its parents where missing; a folder in `known` is
// taken to be there. `made`, if given, says whether this copy or another sharing `known`
// made it.
Error ensureParent(const std::string& dest, KnownFolders* known, bool* made = nullptr) {
    const fs::path dir = pathOf(dest).parent_path();
    if (dir.empty()) return {};
    const std::string text = textOf(dir);
    if (const std::optional<bool> before = known ? known->made(text) : std::nullopt) {
        if (made) *made = *before;
        return {};
    }
    std::error_code ec;
    const bool created = fs::create_directories(longPath(dir), ec);
    if (ec) return Error::path("mkdir", text, ec);
    if (known) known->add(text, created);
    if (made) *made = created;
    return {};
}

// The ".part" of one copy: its name as the user knows it (for errors), as the OS takes it,
// and whether this copy created it.
struct PartName {
    std::string text;
    fs::path path;
    bool made = false;
};

// A new ".part" of our own. Creating it first spares the common case (nothing at its name)
// any other call. When that fails, its folder is made again if it has gone since, and
// whatever is at its name (a file, a link, anything) is removed as itself, never followed,
// before the creation is tried once more.
Error createPart(PartName& part, const std::string& dest, File& out) {
    if (File::createNew(part.text, out)) {
        if (Error err = ensureParent(dest, nullptr)) return err;
        if (File::createNew(part.text, out)) {
            std::error_code ec;
            fs::remove(part.path, ec);
            if (ec) return Error::path("remove", part.text, ec);
            if (Error err = File::createNew(part.text, out)) return err;
        }
    }
    part.made = true;
    return {};
}

// After a failure: removes the ".part" and says whether it is gone. A ".part" that cannot
// be removed adds its own cause to the error.
bool dropPart(const PartName& part, Error& err) {
    std::error_code ec;
    const bool removed = fs::remove(part.path, ec);
    if (ec) err = Error::join(err, Error::path("remove", part.text, ec));
    return removed;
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

// Streams the open source into a new ".part" that takes the source's time, then renames it
// over the destination.
Error writeThrough(const std::stop_token& cancel, std::shared_ptr<SourceFile> in,
                   const PathStamp& opened, const PlannedCopy& file, PartName& part,
                   const ChunkFn& onChunk, const StartFn& onStart, const PumpSettings& pump) {
    // A copy given up while the source was being opened (or by onStart) makes no ".part":
    // its thread may outlive the run that gave it up.
    if (cancel.stop_requested()) return ErrCancelled;
    if (onStart) onStart();
    if (cancel.stop_requested()) return ErrCancelled;
    File out;
    if (Error err = createPart(part, file.Dest, out)) return err;
    PumpSettings exact = pump;
    exact.holdToSize = true;
    Error err = pumpChunks(cancel, out, in, file.Size, onChunk, exact);
    if (!err) err = checkUnchanged(*in, opened);
    // Set through the handle before closing, so the complete file carries it under its
    // final name.
    if (!err) err = out.setModified(opened.stamp.modified);
    Error closeErr = out.close();
    if (!err) err = closeErr;
    if (err) return err;
    std::error_code ec;
    fs::rename(part.path, longPath(pathOf(file.Dest)), ec);
    if (ec) return Error::link("rename", part.text, file.Dest, ec);
    return {};
}

}  // namespace

bool alreadyThere(const PlannedCopy& file) {
    const PathStamp there = readStamp(longPath(pathOf(file.Dest)));
    return there.kind == PathKind::Regular &&
           sameStamp(there.stamp, FileStamp{file.Size, file.Modified});
}

std::optional<bool> KnownFolders::made(const std::string& folder) const {
    std::lock_guard lock(mu_);
    const auto it = folders_.find(folder);
    if (it == folders_.end()) return std::nullopt;
    return it->second;
}

void KnownFolders::add(const std::string& folder, bool made) {
    std::lock_guard lock(mu_);
    folders_.emplace(folder, made);
}

CopyOutcome copyFile(const std::stop_token& cancel, const PlannedCopy& file, const ChunkFn& onChunk,
                     const StartFn& onStart, const PumpSettings& pump, KnownFolders* folders) {
    // Errors name the paths as the user knows them; the OS gets the long-path form.
    PartName part;
    part.text = partPathFor(file.Dest);
    part.path = longPath(pathOf(part.text));

    // In a folder the run has just made, nothing can be there yet.
    bool newFolder = false;
    if (Error err = ensureParent(file.Dest, folders, &newFolder)) return {false, err};
    if (!newFolder && alreadyThere(file)) {
        // A ".part" left by an interrupted run is stale once the file is complete.
        std::error_code ignored;
        fs::remove(part.path, ignored);
        return {false, {}};
    }
    // Shared with the pump's readers, which may outlive this call on a hung read.
    auto in = std::make_shared<SourceFile>();
    if (Error err = SourceFile::openForReading(file.Src, *in)) return {false, err};
    const PathStamp source = in->opened();
    // Something other than a file (a folder by now) fails with the system's own words as
    // it is read; the byte count still holds it to the planned size.
    if (source.kind == PathKind::Regular && source.stamp.size != file.Size)
        return {false, ErrSourceChanged};

    Error err = writeThrough(cancel, std::move(in), source, file, part, onChunk, onStart, pump);
    if (!err) return {true, {}};
    const bool removed = part.made && dropPart(part, err);
    return {false, err, removed};
}

std::string failReason(const Error& err) {
    if (const std::error_code* cause = err.osCause()) return systemMessage(*cause);
    return err.text();
}

}  // namespace pixhaul::worker
