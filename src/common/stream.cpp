/*
 * Builds exact reads, bounded reads and copies on top of a subclass's Read, Write, Position and
 * Size. Each helper reaches data through Read, which may return fewer bytes than asked, so each
 * loops until it has what it needs.
 */
#include "common/stream.h"

#include <algorithm>

#include "common/errors.h"

namespace glossarion {

void Stream::ReadBuffer(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        // Read may return fewer bytes than asked, so the loop continues until count bytes have
        // arrived.
        size_t got = Read(out + done, count - done);
        if (got == 0) {
            throw StreamReadError("unexpected end of data: needed " + std::to_string(count) +
                                  " bytes at offset " + std::to_string(Position() - done) +
                                  ", only " + std::to_string(done) + " remain");
        }
        done += got;
    }
}

uint64_t Stream::Remaining() const {
    uint64_t size = Size();
    uint64_t position = Position();
    return position < size ? size - position : 0;
}

std::vector<uint8_t> Stream::ReadBytes(uint64_t count) {
    // Checking first means a damaged count read from a file throws here instead of allocating a
    // huge vector.
    if (count > Remaining()) {
        throw StreamReadError("unexpected end of data: needed " + std::to_string(count) +
                              " bytes at offset " + std::to_string(Position()) + ", only " +
                              std::to_string(Remaining()) + " remain");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

namespace {

// Chunks as large as a file stream's buffer go to the disk without being
// copied through that buffer first.
constexpr size_t kCopyChunk = size_t{1} << 20;

}  // namespace

void Stream::CopyFrom(Stream& source, uint64_t count) {
    // The buffer is at most 1 MiB; with a count of 0 it is empty and the loop never runs.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kCopyChunk)));
    while (count > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(count, chunk.size()));
        // A short source throws here, after earlier chunks have already been written to this
        // stream.
        source.ReadBuffer(chunk.data(), want);
        Write(chunk.data(), want);
        count -= want;
    }
}

uint64_t Stream::CopyRestFrom(Stream& source) {
    std::vector<uint8_t> chunk(
        std::max<size_t>(1, static_cast<size_t>(std::min<uint64_t>(source.Remaining(), kCopyChunk))));
    uint64_t total = 0;
    for (;;) {
        size_t got = source.Read(chunk.data(), chunk.size());
        // Ends on Read returning 0 rather than on Size, so it copies whatever the source can still
        // produce.
        if (got == 0) return total;
        Write(chunk.data(), got);
        total += got;
    }
}

}  // namespace glossarion
