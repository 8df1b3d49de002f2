/*
 * Copies a file through a ".part" file beside the destination, so an incomplete copy never appears
 * under the final name. copyFile skips a destination that already matches, prepares the folder and
 * both files, lets copyChunks stream the bytes, then closes and renames. An error from streaming,
 * closing or renaming removes the ".part" file.
 */
#include "copy_file.h"

#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "long_path.h"
#include "paths.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

// Paths here are already in the form the OS calls take (see longPath).
bool alreadyThere(const fs::path& dest, std::int64_t size) {
    // A lookup that fails counts as not there, so the copy goes ahead and reports any lasting
    // problem itself.
    std::error_code ec;
    const fs::file_status st = fs::status(dest, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    const std::uintmax_t have = fs::file_size(dest, ec);
    return !ec && static_cast<std::int64_t>(have) == size;
}

Error ensureParent(const std::string& dest) {
    const fs::path dir = pathOf(dest).parent_path();
    // A bare file name has no parent to create.
    if (dir.empty()) return {};
    std::error_code ec;
    fs::create_directories(longPath(dir), ec);
    if (ec) return Error::path("mkdir", textOf(dir), ec);
    return {};
}

}  // namespace

CopyOutcome copyFile(const std::stop_token& cancel, const std::string& src, const std::string& dest,
                     std::int64_t size, const ChunkFn& onChunk, const StartFn& onStart) {
    // Errors name the paths as the user knows them; the OS gets the long-path form.
    const fs::path destPath = longPath(pathOf(dest));
    const std::string partText = dest + ".part";
    const fs::path partPath = longPath(pathOf(partText));
    std::error_code ignored;

    if (alreadyThere(destPath, size)) {
        // A ".part" left by an interrupted run is stale once the file is complete.
        fs::remove(partPath, ignored);
        return {false, {}};
    }
    if (Error err = ensureParent(dest)) return {false, err};

    // The source is opened first, so one that cannot be read leaves no new ".part" behind.
    File in;
    if (Error err = File::openForReading(src, in)) return {false, err};
    File part;
    if (Error err = File::createOrTruncate(partText, part)) return {false, err};

    if (onStart) onStart();
    Error err = copyChunks(cancel, part, in, size, onChunk);
    // Closed before the rename and even after a failed copy; a close error blocks the rename, but
    // an earlier error is the one reported.
    Error closeErr = part.close();
    if (!err) err = closeErr;
    if (!err) {
        std::error_code ec;
        fs::rename(partPath, destPath, ec);
        if (ec) err = Error::link("rename", partText, dest, ec);
    }
    if (err) {
        fs::remove(partPath, ignored);
        return {false, err};
    }
    return {true, {}};
}

Error copyChunks(const std::stop_token& cancel, ByteWriter& writer, ByteReader& reader,
                 std::int64_t size, const ChunkFn& onChunk) {
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(kChunkSize);
    const std::span<std::byte> buf(buffer.get(), kChunkSize);
    std::int64_t done = 0;
    for (;;) {
        // With a known size, a stop is ignored once all bytes are written: a 3 MiB file needs a
        // fourth read just to see its end, and stopping there would discard a finished copy. A
        // size of 0 or less gives no such point, so a stop always counts.
        if (cancel.stop_requested() && (size <= 0 || done < size)) return ErrCancelled;
        const ReadResult r = reader.read(buf);
        // Bytes are written before the end or error is looked at, since one read may report both.
        if (r.count > 0) {
            if (Error err = writer.write(buf.first(r.count))) return err;
            const auto n = static_cast<std::int64_t>(r.count);
            if (onChunk) onChunk(n);
            done += n;
        }
        if (r.eof) return {};
        if (r.error) return r.error;
    }
}

std::string failReason(const Error& err) {
    if (const std::error_code* cause = err.osCause()) return systemMessage(*cause);
    return err.text();
}

}  // namespace pixhaul::worker
