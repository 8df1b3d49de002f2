#pragma once
// The chunk pump's way when no reader thread can be started (a process at its thread limit):
// the bytes are read and written on the caller's thread, one chunk after the other, with the
// pump's own contract (a stop honoured before each chunk unless every expected byte is
// written, `onChunk` after each chunk, the size held to where asked). Nothing bounds a read
// that hangs here: there is no thread to wait on it from, and a copy that waits is better than
// none.
//
// Thread-safety: one call per writer at a time.

#include <cstdint>
#include <stop_token>

#include "worker/base/error.h"
#include "worker/copying/chunk_pump.h"
#include "worker/filespace/file_io.h"

namespace pixhaul::worker {

Error copyChunksHere(const std::stop_token& cancel, ByteWriter& writer, ByteReader& reader,
                     std::int64_t size, const ChunkFn& onChunk, const PumpSettings& settings);

}  // namespace pixhaul::worker
