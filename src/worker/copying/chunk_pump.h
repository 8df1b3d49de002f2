#pragma once
// The chunk pump: streams one file's bytes from a reader into a writer with reads kept in
// flight, so that a source on a network filespace is not read one request at a time.
//
// Reader threads run ahead of the writer by a few chunks: a PositionalReader (SourceFile)
// is read by several threads at once, each taking the next chunk; any other reader by one
// thread, chunk after chunk. The caller's thread writes the chunks in order and keeps this
// contract: a stop request is honoured before each chunk (ErrCancelled unless
// every expected byte is already written), `onChunk` follows every chunk written, the bytes
// written are exactly the bytes read, errors are values. On Linux, two plain files of one
// local file system are copied by the kernel instead (see kernel_copy.h).
//
// How many reads a file keeps in flight is pinned, or tuned while it is read: it starts at
// kReadsAhead and a TransferTuner of its own moves it between 1 and kMostReadsAhead as the
// file's bytes per second grow or stop growing (slow start, then probes; see
// transfer_tuner.h). Each read in flight is one more request the network answers at once,
// so a large file far away gains the most; in a run, a file queues no more reads than its
// own bytes per second deliver within a quarter of the stall bound, so that its reads never
// wait long behind each other on a slow mount. In a run a file also reads one chunk at a
// time until two have come in time (none of its calls gone quiet, see filespace_watch.h),
// and while one of its calls is quiet it makes no further read: a file that hangs past its
// first bytes holds one request of the filespace, which may serve only a few at once.
// Outside a run, a file of one or two chunks is read whole before anything is measured.
// Memory stays bounded: at most readsAhead + 1 chunk buffers per call,
// and, with a ChunkBudget, only the file's first chunk beyond what the budget grants, so the
// files of a run share one bound however many are in flight.
//
// A stall bound, when set (a copy on its own; a run's copies are bounded by its watch), fails the
// file with ErrStalled once the reads have neither started nor delivered a byte for that long while
// the writer waits. A stop (seen within kStopPoll while the writer waits) or a stall returns
// without waiting for a blocked read: such a read is abandoned, and its thread, which shares the
// ownership of the reader, ends when the read returns. The reader is therefore handed over as a
// shared_ptr; the writer is used only on the caller's thread and only until the call returns.
//
// With a run's watch, a paused run (run_hold.h) holds the copy: its readers wait before their
// next read, its writer after its chunk, and the file's reads ahead are tuned on the run's
// clock, which leaves out the time paused.
//
// Thread-safety: one call per writer at a time; calls on different files may run at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "worker/base/error.h"
#include "worker/copying/chunk_budget.h"
#include "worker/copying/filespace_watch.h"
#include "worker/filespace/file_io.h"

namespace pixhaul::worker {

inline constexpr std::size_t kChunkSize = std::size_t{1} << 20;
// Chunks read or being read ahead of the writer, per file, before the file's own bytes per
// second are known, and the most it tunes itself to: on a 20 ms filespace a 40 MB file at 16
// reads ahead takes a third of its time at 4, and 32 gain only a sixth more for twice the
// memory (bench/pump_bench.cpp).
inline constexpr std::size_t kReadsAhead = 4;
inline constexpr std::size_t kMostReadsAhead = 16;

using ChunkFn = std::function<void(std::int64_t bytes)>;

// "LucidLink stopped responding while this file was read": the reads of a file delivered
// no byte for the stall bound.
extern const Error ErrStalled;
// The same for a source whose open, or whose close, did not answer: "…while this file was
// opened", "…while this file was closed".
extern const Error ErrStalledOpening;
extern const Error ErrStalledClosing;
// The stall of a copy given up in a call of this kind (the stat after the last byte is
// part of its reading).
const Error& stalledIn(FilespaceWatch::Call call);
// Whether `err` is one of the stalls above.
bool isStall(const Error& err);

// "it changed while it was being copied; run again to copy the new version": the source
// does not hold the planned number of bytes.
extern const Error ErrSourceChanged;

struct PumpSettings {
    std::size_t chunkBytes = kChunkSize;  // one read, one write, one onChunk
    // Chunks read or being read ahead of the writer: 0 tuned as the file is read, n > 0
    // exactly n.
    std::size_t readsAhead = 0;
    // What every chunk buffer is drawn from; null: this file's reads ahead alone bound it.
    std::shared_ptr<ChunkBudget> budget;
    std::chrono::milliseconds stallBound{0};  // 0: reads may take as long as they take
    // Where a run's copy tells of its reads (and is given up): the run then bounds them, and
    // a tuned file queues no more reads than its bytes per second deliver within a quarter
    // of the watch's bound.
    std::shared_ptr<FilespaceWatch> watch;
    FilespaceWatch::CopyId copy = 0;
    bool kernelCopy = true;  // Linux: let the kernel copy local files
    // The source must hold exactly `size` bytes, else ErrSourceChanged: as soon as it holds
    // more, before they are written, or when it ends short.
    bool holdToSize = false;
};

Error pumpChunks(const std::stop_token& cancel, ByteWriter& writer,
                 std::shared_ptr<ByteReader> reader, std::int64_t size, const ChunkFn& onChunk,
                 const PumpSettings& settings = {});

}  // namespace pixhaul::worker
