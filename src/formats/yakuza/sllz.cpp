/*
 * Reads one SLLZ entry starting at a stream's current position. ReadSllz checks the 16-byte header
 * against the entry's size and against the most plain bytes its payload could produce. It then
 * hands an SllzPayload and an SllzTarget to the version 1 or version 2 decoder. SllzPayload
 * streams the payload in blocks, never reads past its length, and counts the bytes it hands out
 * for use in messages.
 */
#include "formats/yakuza/sllz.h"

#include <algorithm>
#include <array>

#include "common/endian.h"
#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/sllz_payload.h"

namespace glossarion {

namespace {

// The most plain bytes one payload byte can stand for: a version 1
// back-reference of two bytes writes 18; deflate cannot do better than 258
// bytes for two bits.
constexpr uint64_t kVersion1Expansion = 9;
// Two bits can yield 258 bytes, so one payload byte of eight bits can yield 4 × 258 = 1032.
constexpr uint64_t kVersion2Expansion = 1032;

// A whole entry is pulled in large blocks; the start of one in small ones.
constexpr size_t kPayloadBlock = 1 << 16;
constexpr size_t kSmallPayloadBlock = 1 << 12;

}  // namespace

// A payload shorter than the block gets a buffer of its own length; an empty payload gets an empty
// buffer and reports its end on the first Refill.
SllzPayload::SllzPayload(Stream& source, uint64_t length, size_t block)
    : source_(source),
      unread_(length),
      buffer_(static_cast<size_t>(std::min<uint64_t>(length, block))) {}

bool SllzPayload::Refill() {
    size_t want = static_cast<size_t>(std::min<uint64_t>(unread_, buffer_.size()));
    size_t got = want == 0 ? 0 : source_.Read(buffer_.data(), want);
    if (got == 0) {
        // A stream that ends inside the payload ends the payload there.
        unread_ = 0;
        return false;
    }
    unread_ -= got;
    consumed_ += got;
    position_ = 0;
    end_ = got;
    return true;
}

// Never crosses a block: asking for 100 bytes with 30 buffered returns those 30, and the caller
// asks again.
std::span<const uint8_t> SllzPayload::Some(uint64_t count) {
    if (position_ == end_ && !Refill()) return {};
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, end_ - position_));
    std::span<const uint8_t> bytes(buffer_.data() + position_, n);
    position_ += n;
    return bytes;
}

std::vector<uint8_t> ReadSllz(Stream& source, uint64_t storedSize, const std::string& context,
                              uint64_t limit) {
    auto fail = [&](const std::string& what) { throw FormatError(context + ": " + what); };
    if (storedSize < kSllzHeaderSize) {
        fail("the compressed data of " + std::to_string(storedSize) +
             " bytes is shorter than its 16-byte SLLZ header");
    }
    std::array<uint8_t, kSllzHeaderSize> header;
    source.ReadBuffer(header.data(), header.size());
    const uint32_t version = LoadLE32(header.data() + 4);
    const uint32_t plainSize = LoadLE32(header.data() + 8);
    const uint32_t stored = LoadLE32(header.data() + 12);
    if (stored < kSllzHeaderSize || stored > storedSize) {
        fail("the SLLZ header gives a stored size of " + std::to_string(stored) +
             " bytes, but the compressed data holds " + std::to_string(storedSize) +
             " bytes including the 16-byte header");
    }
    const uint64_t payloadLength = stored - kSllzHeaderSize;
    const bool version2 = version == kSllzVersion2Word;
    // Stored 100 leaves 84 payload bytes, so version 1 allows at most 84 × 9 = 756 plain bytes,
    // and a header claiming 1000 fails here, before any allocation.
    const uint64_t ceiling = payloadLength * (version2 ? kVersion2Expansion : kVersion1Expansion);
    if (plainSize > ceiling) {
        fail("the SLLZ header gives a plain size of " + std::to_string(plainSize) +
             " bytes, more than a payload of " + std::to_string(payloadLength) +
             " bytes can produce");
    }
    SllzPayload payload(source, payloadLength,
                        limit < kSmallPayloadBlock ? kSmallPayloadBlock : kPayloadBlock);
    // The decoders produce want bytes; plainSize stays for their bounds checks and messages.
    const SllzTarget target{plainSize, std::min<uint64_t>(plainSize, limit), context};
    return version2 ? DecodeSllzVersion2(payload, target) : DecodeSllzVersion1(payload, target);
}

std::unique_ptr<MemoryStream> DecompressSllz(std::unique_ptr<Stream> source) {
    source->Seek(0, SeekOrigin::Begin);
    auto result = std::make_unique<MemoryStream>(ReadSllz(*source, source->Size(), "SLLZ data"));
    source.reset();
    return result;
}

}  // namespace glossarion
