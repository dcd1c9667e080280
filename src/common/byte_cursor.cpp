/*
 * Take checks each count against the remaining bytes and moves the position forward, and the typed
 * reads decode the bytes it returns with the matching endian loader. Seek may stop exactly at the
 * end, which leaves zero bytes remaining. Every failed check goes through Fail, which throws, so
 * no read returns after a failed check.
 */
#include "common/byte_cursor.h"

#include "common/endian.h"
#include "common/errors.h"

namespace glossarion {

void ByteCursor::Seek(uint64_t position) {
    if (position > bytes_.size()) {
        Fail("offset " + std::to_string(position) + " lies past the end (" +
             std::to_string(bytes_.size()) + " bytes)");
    }
    position_ = static_cast<size_t>(position);
}

const uint8_t* ByteCursor::Take(uint64_t count) {
    // count stays 64-bit and Remaining never exceeds the buffer size. A huge count such as 2^64 -
    // 1 therefore fails here instead of wrapping position_.
    if (count > Remaining()) {
        Fail("needed " + std::to_string(count) + " bytes at offset " + std::to_string(position_) +
             ", only " + std::to_string(Remaining()) + " remain");
    }
    const uint8_t* p = bytes_.data() + position_;
    position_ += static_cast<size_t>(count);
    return p;
}

uint8_t ByteCursor::U8() { return *Take(1); }
uint16_t ByteCursor::LE16() { return LoadLE16(Take(2)); }
uint32_t ByteCursor::LE32() { return LoadLE32(Take(4)); }
uint64_t ByteCursor::LE64() { return LoadLE64(Take(8)); }
uint16_t ByteCursor::BE16() { return LoadBE16(Take(2)); }
uint32_t ByteCursor::BE32() { return LoadBE32(Take(4)); }

// The span points into the cursor's bytes and is valid only while those bytes live.
std::span<const uint8_t> ByteCursor::Bytes(uint64_t count) {
    const uint8_t* p = Take(count);
    return {p, static_cast<size_t>(count)};
}

// The view points into the cursor's bytes as well; it is not null-terminated and may contain zero
// bytes.
std::string_view ByteCursor::Text(uint64_t count) {
    const uint8_t* p = Take(count);
    return {reinterpret_cast<const char*>(p), static_cast<size_t>(count)};
}

void ByteCursor::Fail(const std::string& what) const { throw FormatError(context_ + ": " + what); }

}  // namespace glossarion
