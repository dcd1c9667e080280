#pragma once
// Pieces shared by the two SLLZ decoders.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/stream.h"

namespace glossarion {

// The payload of one SLLZ entry, pulled from its stream in blocks so that an
// entry is never held whole in its stored form. It never reads past the
// payload's length, and a stream that ends sooner simply ends the payload.
class SllzPayload {
public:
    // Reads source in blocks of the given size.
    SllzPayload(Stream& source, uint64_t length, size_t block);

    // The next byte; false at the end of the payload.
    bool Byte(uint8_t& value) {
        if (position_ == end_ && !Refill()) return false;
        value = buffer_[position_++];
        return true;
    }
    // Up to count bytes, at least one unless the payload has ended; the view
    // lasts until the next call.
    std::span<const uint8_t> Some(uint64_t count);
    // Bytes taken so far, for messages.
    uint64_t Consumed() const { return consumed_ - (end_ - position_); }
    uint64_t Remaining() const { return unread_ + (end_ - position_); }

private:
    bool Refill();

    Stream& source_;
    uint64_t unread_;
    uint64_t consumed_ = 0;
    std::vector<uint8_t> buffer_;
    size_t position_ = 0;
    size_t end_ = 0;
};

struct SllzTarget {
    uint32_t plainSize;
    uint64_t want;  // the plain size, or less when only the start is asked for
    const std::string& context;
};

std::vector<uint8_t> DecodeSllzVersion1(SllzPayload& payload, const SllzTarget& target);
std::vector<uint8_t> DecodeSllzVersion2(SllzPayload& payload, const SllzTarget& target);

}  // namespace glossarion
