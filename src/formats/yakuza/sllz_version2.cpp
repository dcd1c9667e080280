// SLLZ version 2: a sequence of zlib-compressed chunks (layout in sllz.h).
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "common/errors.h"
#include "formats/yakuza/sllz_payload.h"

namespace glossarion {

namespace {

// Three length bytes and two unused bytes precede each chunk's zlib stream.
constexpr uint32_t kChunkHeaderSize = 5;
constexpr size_t kGrowthStep = 1 << 16;

// Owns one zlib inflate state; a failed init is reported as std::bad_alloc, and each chunk gets
// its own, since every chunk is a separate zlib stream.
class Inflater {
public:
    Inflater() {
        if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& operator*() { return stream_; }

private:
    z_stream stream_{};
};

// Run reads chunk headers and Inflate fills output_ past produced until want plain bytes exist;
// chunkStart_ names the current chunk in messages.
class ChunkDecoder {
public:
    ChunkDecoder(SllzPayload& payload, const SllzTarget& target, std::vector<uint8_t>& output)
        : payload_(payload), target_(target), output_(output) {}

    void Run() {
        size_t produced = output_.size();
        while (produced < target_.want) {
            const uint64_t start = payload_.Consumed();
            std::array<uint8_t, kChunkHeaderSize> header;
            for (uint8_t& byte : header) {
                if (!payload_.Byte(byte)) {
                    Fail("the SLLZ payload ends after " + std::to_string(payload_.Consumed()) +
                         " bytes with " + std::to_string(produced) + " of " +
                         std::to_string(target_.plainSize) + " plain bytes written");
                }
            }
            // For example, header bytes 00 01 05 give 261, leaving 256 compressed bytes.
            const uint32_t length =
                uint32_t{header[0]} << 16 | uint32_t{header[1]} << 8 | header[2];
            // The length < 5 test comes first so length - 5 cannot wrap around.
            if (length < kChunkHeaderSize || length - kChunkHeaderSize > payload_.Remaining()) {
                Fail("the SLLZ chunk at payload offset " + std::to_string(start) +
                     " gives a length of " + std::to_string(length) + " bytes, but " +
                     std::to_string(payload_.Remaining() + kChunkHeaderSize) +
                     " remain including its 5-byte header");
            }
            chunkStart_ = start;
            produced = Inflate(length - kChunkHeaderSize, produced);
        }
        // Drops room that Grow added but the data did not fill.
        output_.resize(produced);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError(target_.context + ": " + what);
    }

    std::string Chunk() const {
        return "the SLLZ chunk at payload offset " + std::to_string(chunkStart_);
    }

    // Inflates one chunk of compressed bytes into the output after produced;
    // returns the new plain length. Stops early once `want` bytes exist when
    // only the start of the entry was asked for.
    size_t Inflate(uint64_t compressed, size_t produced) {
        Inflater inflater;
        z_stream& zs = *inflater;
        for (;;) {
            // New input is fetched only once zlib has taken all of the last view, which stays
            // valid until the next Some call.
            if (zs.avail_in == 0 && compressed > 0) {
                std::span<const uint8_t> bytes = payload_.Some(compressed);
                // A source shorter than its tables claimed ends the chunk.
                compressed = bytes.empty() ? 0 : compressed - bytes.size();
                zs.next_in = const_cast<Bytef*>(bytes.data());
                zs.avail_in = static_cast<uInt>(bytes.size());
            }
            uint8_t spare = 0;
            const bool full = produced == target_.plainSize;
            if (full) {
                // One byte of room shows whether the chunk yields more than
                // the plain size.
                zs.next_out = &spare;
                zs.avail_out = 1;
            } else {
                Grow(produced);
                zs.next_out = output_.data() + produced;
                // avail_out is a uInt, so one call gets at most 1 GiB of room.
                zs.avail_out =
                    static_cast<uInt>(std::min<size_t>(output_.size() - produced, 1u << 30));
            }
            const uInt room = zs.avail_out;
            const int status = inflate(&zs, Z_NO_FLUSH);
            const size_t made = room - zs.avail_out;
            if (full && made > 0) {
                Fail(Chunk() + " yields more than the plain size of " +
                     std::to_string(target_.plainSize) + " bytes");
            }
            if (!full) produced += made;
            // Skipping the chunk's trailing bytes leaves the payload at the next chunk header.
            if (status == Z_STREAM_END) {
                SkipRest(compressed);
                return produced;
            }
            // Z_BUF_ERROR only means no progress on this call; it is an error only when no input
            // remains, which is checked below.
            if (status != Z_OK && status != Z_BUF_ERROR) {
                Fail(Chunk() + " is not a valid zlib stream (" +
                     (zs.msg != nullptr ? std::string(zs.msg)
                                        : "zlib error " + std::to_string(status)) +
                     ")");
            }
            // When only the start was asked for, this returns mid-chunk; Run's loop then ends
            // because produced has reached want.
            if (produced >= target_.want && target_.want < target_.plainSize) return produced;
            // No input is left and zlib still wants more, so the stream was cut short.
            if (status == Z_BUF_ERROR && zs.avail_in == 0 && compressed == 0) {
                Fail(Chunk() + " ends inside its zlib stream");
            }
        }
    }

    // Room for more output, growing with what the data actually yields
    // rather than with the declared plain size.
    void Grow(size_t produced) {
        // Room grows by the larger of 64 KiB and the current size, capped at want: 0 → 65536 →
        // 131072 → 262144.
        if (produced < output_.size()) return;
        const size_t step = std::max(kGrowthStep, output_.size());
        output_.resize(static_cast<size_t>(std::min<uint64_t>(target_.want, produced + step)));
    }

    // Bytes of the chunk after its zlib stream are not part of the data.
    void SkipRest(uint64_t compressed) {
        // A payload that ends early just ends the skip.
        while (compressed > 0) {
            std::span<const uint8_t> bytes = payload_.Some(compressed);
            if (bytes.empty()) return;
            compressed -= bytes.size();
        }
    }

    SllzPayload& payload_;
    const SllzTarget& target_;
    std::vector<uint8_t>& output_;
    uint64_t chunkStart_ = 0;
};

}  // namespace

// The output starts empty and grows through Grow as chunks are inflated.
std::vector<uint8_t> DecodeSllzVersion2(SllzPayload& payload, const SllzTarget& target) {
    std::vector<uint8_t> output;
    ChunkDecoder(payload, target, output).Run();
    return output;
}

}  // namespace glossarion
