#pragma once
// The kernel's own copy between two plain files of one local file system (Linux's
// copy_file_range), in steps, so that a copy through it still stops between steps and
// reports progress after each, like a copy through a buffer. Far faster than reading and
// writing through user space for large local files; for a source on another file system
// (a network filespace) the pump reads instead, with reads in flight.
//
// Thread-safety: runs on the caller's thread; the stop token may be set from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "worker/base/error.h"
#include "worker/copying/chunk_pump.h"
#include "worker/filespace/file_ends.h"

namespace pixhaul::worker {

#ifdef __linux__

// Whether both ends are regular files on the same file system, where the kernel copies
// locally.
bool kernelCanCopy(const NativeFile& from, const NativeFile& to);

// Copies `from`, from its start, to `to` at its current position, `stepBytes` per step.
// A stop request aborts with ErrCancelled before a step unless every expected byte (`size`)
// is already written. With `holdToSize` no step goes past `size`, and a source that ends
// short of it or goes on past it gives ErrSourceChanged. nullopt when the kernel declines
// before the first byte, so that the caller copies another way; otherwise the copy's
// outcome, as pumpChunks gives it.
std::optional<Error> kernelCopy(const std::stop_token& cancel, const NativeFile& from,
                                const NativeFile& to, std::int64_t size, const ChunkFn& onChunk,
                                std::size_t stepBytes, bool holdToSize = false);

#endif

}  // namespace pixhaul::worker
