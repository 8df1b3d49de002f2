#include "worker/filespace/same_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

#include "worker/filespace/file_io.h"

namespace pixhaul::worker {

namespace {

// Large enough for a network filespace, small enough to keep two of them at hand.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

// Fills `buf` unless the file ends first; the count read, or nothing on an error.
bool readFull(ByteReader& in, std::span<std::byte> buf, std::size_t& count) {
    count = 0;
    while (count < buf.size()) {
        const ReadResult r = in.read(buf.subspan(count));
        if (r.error) return false;
        count += r.count;
        if (r.eof || r.count == 0) break;
    }
    return true;
}

}  // namespace

std::vector<bool> sameBytes(const std::string& source, const std::vector<std::string>& candidates,
                            const std::function<void()>& progress) {
    std::vector<bool> same(candidates.size(), false);
    File in;
    if (File::openForReading(source, in)) return same;
    std::vector<std::unique_ptr<File>> open(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto f = std::make_unique<File>();
        if (!File::openForReading(candidates[i], *f)) open[i] = std::move(f);
    }
    const auto piece = std::make_unique_for_overwrite<std::byte[]>(kPieceBytes);
    const auto theirs = std::make_unique_for_overwrite<std::byte[]>(kPieceBytes);
    const std::span<std::byte> mine(piece.get(), kPieceBytes);
    const std::span<std::byte> other(theirs.get(), kPieceBytes);
    const auto anyLeft = [&] {
        return std::any_of(open.begin(), open.end(), [](const auto& f) { return f != nullptr; });
    };
    while (anyLeft()) {
        std::size_t count = 0;
        if (!readFull(in, mine, count)) return same;
        if (progress) progress();
        for (auto& f : open) {
            if (!f) continue;
            // One byte more than the source gave tells a longer file at the source's end.
            const std::size_t want = std::min(count + 1, kPieceBytes);
            std::size_t got = 0;
            const bool ok = readFull(*f, other.first(want), got);
            if (!ok || got != count || std::memcmp(mine.data(), other.data(), count) != 0)
                f.reset();
        }
        if (count < kPieceBytes) {
            // The source ended: whoever is left ended with it.
            for (std::size_t i = 0; i < open.size(); ++i) same[i] = open[i] != nullptr;
            return same;
        }
    }
    return same;
}

}  // namespace pixhaul::worker
