/*
 * Moves the stream through a single reused buffer, each chunk written before the next read, until
 * an error, a stop or the reader's end.
 */
#include "worker/copying/chunk_loop.h"

#include <memory>
#include <span>

namespace pixhaul::worker {

Error copyChunksHere(const std::stop_token& cancel, ByteWriter& writer, ByteReader& reader,
                     std::int64_t size, const ChunkFn& onChunk, const PumpSettings& settings) {
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(settings.chunkBytes);
    std::int64_t done = 0;
    for (;;) {
        // With no expected size (zero or less), a stop counts at any point.
        if (cancel.stop_requested() && (size <= 0 || done < size)) return ErrCancelled;
        const ReadResult r = reader.read(std::span<std::byte>(buffer.get(), settings.chunkBytes));
        if (r.count > 0) {
            const auto n = static_cast<std::int64_t>(r.count);
            if (settings.holdToSize && n > size - done) return ErrSourceChanged;  // it grew
            if (Error err = writer.write(std::span<const std::byte>(buffer.get(), r.count)))
                return err;
            if (onChunk) onChunk(n);
            done += n;
        }
        // Checked after the write, since one read may bring bytes together with an error or the
        // end.
        if (r.error) return r.error;
        if (r.eof) return settings.holdToSize && done != size ? ErrSourceChanged : Error();
    }
}

}  // namespace pixhaul::worker
