// SLLZ version 1: LZ77 tokens under flag bytes (layout in sllz.h).
#include <algorithm>
#include <string>

#include "common/errors.h"
#include "formats/yakuza/sllz_payload.h"

namespace glossarion {

namespace {

[[noreturn]] void Fail(const SllzTarget& target, const std::string& what) {
    throw FormatError(target.context + ": " + what);
}

[[noreturn]] void FailEarlyEnd(const SllzPayload& payload, const SllzTarget& target,
                               size_t written) {
    Fail(target, "the SLLZ payload ends after " + std::to_string(payload.Consumed()) +
                     " bytes with " + std::to_string(written) + " of " +
                     std::to_string(target.plainSize) + " plain bytes written");
}

}  // namespace

// Allocating all of want up front is bounded, since ReadSllz already capped the plain size by what
// the payload can produce; a want of zero returns before any flag byte is read.
std::vector<uint8_t> DecodeSllzVersion1(SllzPayload& payload, const SllzTarget& target) {
    std::vector<uint8_t> output(static_cast<size_t>(target.want));
    if (output.empty()) return output;
    uint8_t* const out = output.data();
    const size_t want = output.size();
    size_t written = 0;

    uint8_t flags = 0;
    if (!payload.Byte(flags)) FailEarlyEnd(payload, target, written);
    int bit = 0;
    while (written < want) {
        // Flag bits are taken from the top; shifting left brings the next token's bit up.
        const bool reference = (flags & 0x80) != 0;
        flags = static_cast<uint8_t>(flags << 1);
        // The next group's flag byte comes before the eighth token's bytes.
        if (++bit == 8) {
            if (!payload.Byte(flags)) FailEarlyEnd(payload, target, written);
            bit = 0;
        }
        if (!reference) {
            if (!payload.Byte(out[written])) FailEarlyEnd(payload, target, written);
            ++written;
            continue;
        }
        uint8_t low = 0;
        uint8_t high = 0;
        if (!payload.Byte(low) || !payload.Byte(high)) FailEarlyEnd(payload, target, written);
        // For example, bytes 0x35 0x12 give value 0x1235: distance 0x123 + 1 = 292, length 5 + 3 =
        // 8.
        const unsigned value = low | high << 8;
        const size_t distance = (value >> 4) + 1;
        const size_t length = (value & 15) + 3;
        if (distance > written) {
            Fail(target, "an SLLZ back-reference at plain offset " + std::to_string(written) +
                             " reaches " + std::to_string(distance) +
                             " bytes back, before the start of the data");
        }
        // Checked against plainSize, not want, so a reference that overruns the entry is rejected
        // even when only its start is being unpacked.
        if (written + length > target.plainSize) {
            Fail(target, "an SLLZ back-reference at plain offset " + std::to_string(written) +
                             " copies " + std::to_string(length) +
                             " bytes, past the plain size of " + std::to_string(target.plainSize));
        }
        // Byte by byte: a distance shorter than the length repeats a pattern.
        const size_t end = std::min(written + length, want);
        // With distance 1 and length 5 this repeats the last byte five times; the copy stops at
        // want, which may fall inside a reference.
        for (; written < end; ++written) out[written] = out[written - distance];
    }
    // Payload bytes after the last needed token are left unread.
    return output;
}

}  // namespace glossarion
