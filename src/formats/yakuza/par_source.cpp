/*
 * Implements the window: Bytes reloads the buffer only when the wanted range falls outside the
 * loaded span, and CopyTo serves ranges that fit through Bytes and streams larger ones through the
 * buffer piece by piece. lastOffset_ keeps each request's offset so the next reload can tell
 * whether the walk moved backwards, and place the window to end at the range, or forwards, and
 * place it to start there.
 */
#include "formats/yakuza/par_source.h"

#include <algorithm>

namespace glossarion {

ParSourceWindow::ParSourceWindow(Stream& source, size_t capacity)
    : source_(source), buffer_(static_cast<size_t>(std::min<uint64_t>(capacity, source.Size()))) {}

std::span<const uint8_t> ParSourceWindow::Bytes(uint64_t offset, uint64_t size) {
    if (offset < start_ || offset + size > end_) {
        // Moving backwards, the window ends with the wanted bytes; otherwise
        // it starts with them.
        const uint64_t capacity = buffer_.size();
        const uint64_t last = offset + size;
        // With capacity 1,048,576, after a request at 5,000,000, a request of 100 bytes at
        // 3,000,000 gives last 3,000,100 and start 1,951,524, so earlier entries hit the buffer.
        start_ = offset < lastOffset_ ? (last > capacity ? last - capacity : 0) : offset;
        end_ = std::min(start_ + capacity, source_.Size());
        source_.Seek(static_cast<int64_t>(start_), SeekOrigin::Begin);
        source_.ReadBuffer(buffer_.data(), static_cast<size_t>(end_ - start_));
    }
    lastOffset_ = offset;
    return {buffer_.data() + (offset - start_), static_cast<size_t>(size)};
}

void ParSourceWindow::CopyTo(uint64_t offset, uint64_t size, Stream& destination) {
    const uint64_t capacity = buffer_.size();
    if (size <= capacity) {
        std::span<const uint8_t> bytes = Bytes(offset, size);
        destination.Write(bytes.data(), bytes.size());
        return;
    }
    // An entry larger than the window passes through it in whole pieces.
    source_.Seek(static_cast<int64_t>(offset), SeekOrigin::Begin);
    // The buffer ends up holding only the last piece, so the window is emptied rather than left
    // describing bytes it no longer has.
    start_ = end_ = 0;
    while (size > 0) {
        const size_t piece = static_cast<size_t>(std::min(size, capacity));
        source_.ReadBuffer(buffer_.data(), piece);
        destination.Write(buffer_.data(), piece);
        size -= piece;
    }
    lastOffset_ = offset;
}

}  // namespace glossarion
