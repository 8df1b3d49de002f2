#pragma once
// Abilities a copy's byte streams may have beyond reading and writing in order. The chunk
// pump asks for them (dynamic_cast) and uses them where present: a PositionalReader lets it
// keep several reads of one file in flight, and two NativeFile ends on one local file
// system let the kernel copy the bytes itself.
//
// Thread-safety: readAt may be called from several threads at once; NativeFile's members
// from any thread while the stream is open.

#include <cstdint>
#include <span>

#include "worker/filespace/file_io.h"
#include "worker/filespace/native_file.h"

namespace pixhaul::worker {

class PositionalReader : public ByteReader {
  public:
    // Up to buf.size() bytes starting at `offset`, without moving any shared position.
    // A count of 0 means end of file. Safe to call from several threads at once.
    virtual ReadResult readAt(std::int64_t offset, std::span<std::byte> buf) = 0;
};

}  // namespace pixhaul::worker
