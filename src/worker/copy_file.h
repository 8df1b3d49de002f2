#pragma once
// Copying one file safely: the bytes go to "<dest>.part" and are renamed over the
// destination only when complete, so a destination is only ever absent, the old file, or
// the whole new file. A failure or a stop removes the ".part" file. Files are streamed
// through one 1 MiB buffer per call. Everything here runs on the caller's thread; the stop
// token may be set from any thread and is polled before each chunk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "error.h"
#include "file_io.h"

namespace pixhaul::worker {

inline constexpr std::size_t kChunkSize = std::size_t{1} << 20;

using ChunkFn = std::function<void(std::int64_t bytes)>;
using StartFn = std::function<void()>;

struct CopyOutcome {
    bool copied = false;  // false with no error: the destination already held the file
    Error error;
};

// `size` is the size the source had when the copy was planned; a destination that is a
// regular file of that size counts as already there. `onStart` runs once the ".part" file
// exists, just before the first byte; `onChunk` after every chunk written. Either may be
// empty.
CopyOutcome copyFile(const std::stop_token& cancel, const std::string& src, const std::string& dest,
                     std::int64_t size, const ChunkFn& onChunk, const StartFn& onStart);

// Streams reader into writer until end of file. A stop request aborts with ErrCancelled
// unless every expected byte has already been written.
Error copyChunks(const std::stop_token& cancel, ByteWriter& writer, ByteReader& reader,
                 std::int64_t size, const ChunkFn& onChunk);

// The short reason shown for a failed file: the OS message alone for file-system errors
// (no operation, no path), otherwise the error's own text.
std::string failReason(const Error& err);

}  // namespace pixhaul::worker
