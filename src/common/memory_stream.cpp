/*
 * Implements MemoryStream on its vector. Read copies what lies between the position and the end.
 * Write grows the vector, zero-filling any gap left by an earlier seek past the end. Seek and
 * SetSize share the position that Read and Write move.
 */
#include "common/memory_stream.h"

#include <cstring>
#include <limits>

#include "common/errors.h"

namespace glossarion {

namespace {

// Checks that base + offset neither drops below 0 nor overflows int64 before adding. From End with
// size 10, offset -12 throws, offset -4 gives 6. There is no upper limit, so a seek may land past
// the end.
uint64_t ResolveSeek(int64_t offset, SeekOrigin origin, uint64_t position, uint64_t size) {
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin: base = 0; break;
        case SeekOrigin::Current: base = static_cast<int64_t>(position); break;
        case SeekOrigin::End: base = static_cast<int64_t>(size); break;
    }
    if ((offset < 0 && base < -offset) ||
        (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) {
        throw StreamWriteError("seek outside the stream (offset " + std::to_string(offset) + ")");
    }
    return static_cast<uint64_t>(base + offset);
}

}  // namespace

size_t MemoryStream::Read(void* buffer, size_t count) {
    // After a seek past the end the position can exceed the size; returning 0 here keeps the
    // subtraction below from wrapping.
    if (position_ >= bytes_.size()) return 0;
    size_t available = bytes_.size() - static_cast<size_t>(position_);
    size_t n = count < available ? count : available;
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void MemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return;
    uint64_t end = position_ + count;
    if (end > bytes_.max_size()) throw StreamWriteError("memory stream would grow too large");
    if (end > bytes_.size()) {
        // Reserving at least double the old capacity keeps a run of small writes from reallocating
        // on each one.
        if (end > bytes_.capacity()) {
            bytes_.reserve(std::max<size_t>(static_cast<size_t>(end), bytes_.capacity() * 2));
        }
        // resize fills any gap between the old end and the position with zero bytes before the
        // copy.
        bytes_.resize(static_cast<size_t>(end));
    }
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = end;
}

uint64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    position_ = ResolveSeek(offset, origin, position_, bytes_.size());
    return position_;
}

void MemoryStream::SetSize(uint64_t size) {
    if (size > bytes_.max_size()) throw StreamWriteError("memory stream would grow too large");
    bytes_.resize(static_cast<size_t>(size));
    // Keeps the position no further than the new end, as Stream::SetSize requires.
    if (position_ > size) position_ = size;
}

std::vector<uint8_t> MemoryStream::TakeBytes() {
    // The position goes back to 0 as the bytes are moved out to the caller.
    position_ = 0;
    return std::move(bytes_);
}

}  // namespace glossarion
