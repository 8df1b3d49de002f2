#pragma once
// Copying one file safely: the bytes go to "<dest>.part" (a shorter name of its own in the
// same folder where that one would pass the name limit, see partPathFor) and are renamed
// over the destination only when complete, so a destination is only ever absent, the old
// file, or the whole new file, carrying its source's modification time. The ".part" is always a new
// file of our own (whatever was at its name goes first, links unfollowed), and a source
// whose size is not the planned one when opened or when read to its end never lands. A
// failure or a stop removes the ".part" file. Files are streamed through one 1 MiB buffer
// per call. Everything here runs on the caller's thread; the stop token may be set from any
// thread and is polled before each chunk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "catalog.h"
#include "error.h"
#include "file_io.h"

namespace pixhaul::worker {

inline constexpr std::size_t kChunkSize = std::size_t{1} << 20;

using ChunkFn = std::function<void(std::int64_t bytes)>;
using StartFn = std::function<void()>;

struct CopyOutcome {
    bool copied = false;  // false with no error: the destination already held the file
    Error error;
    bool partRemoved = false;  // with an error: a ".part" of this copy existed and is gone
};

// "it changed while it was being copied; run again to copy the new version": the source's
// size is not the planned one.
extern const Error ErrSourceChanged;

// The destination is a regular file with the planned size and time: the file already copied.
bool alreadyThere(const PlannedCopy& file);

// Copies file.Src to file.Dest unless already there. `onStart` runs once the ".part" file
// exists, just before the first byte; `onChunk` after every chunk written. Either may be
// empty.
CopyOutcome copyFile(const std::stop_token& cancel, const PlannedCopy& file, const ChunkFn& onChunk,
                     const StartFn& onStart);

// Streams reader into writer until end of file; the stream must hold exactly `size` bytes,
// else ErrSourceChanged (as soon as it holds more, before writing them). A stop request
// aborts with ErrCancelled unless every expected byte has already been written.
Error copyChunks(const std::stop_token& cancel, ByteWriter& writer, ByteReader& reader,
                 std::int64_t size, const ChunkFn& onChunk);

// The short reason shown for a failed file: the OS message alone for file-system errors
// (no operation, no path), otherwise the error's own text.
std::string failReason(const Error& err);

}  // namespace pixhaul::worker
