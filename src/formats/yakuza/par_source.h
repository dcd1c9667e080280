#pragma once
// The data area of the archive that a walk reads. Entries are visited from
// the last in the table to the first, which in the games' archives means
// from the end of the file backwards; a buffered stream fills its buffer
// forwards from each entry and would read most bytes several times over. The
// window holds one large block of the source around the entries being read,
// placed in the direction the walk moves, and reads it in one piece.
#include <cstdint>
#include <span>
#include <vector>

#include "common/stream.h"

namespace glossarion {

class ParSourceWindow {
public:
    ParSourceWindow(Stream& source, size_t capacity);

    // The bytes [offset, offset + size) of the source, size at most the
    // capacity; valid until the next call. The range must lie in the source.
    std::span<const uint8_t> Bytes(uint64_t offset, uint64_t size);
    uint64_t Capacity() const { return buffer_.size(); }
    // Copies [offset, offset + size) of the source to destination.
    void CopyTo(uint64_t offset, uint64_t size, Stream& destination);

private:
    Stream& source_;
    std::vector<uint8_t> buffer_;
    uint64_t start_ = 0;                // the source offset of buffer_[0]
    uint64_t end_ = 0;                  // end of the loaded bytes
    uint64_t lastOffset_ = UINT64_MAX;  // the first entry is taken to be the last in the file
};

}  // namespace glossarion
