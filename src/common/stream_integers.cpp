/*
 * Reads and writes fixed-width integers through the exact ReadBuffer and Write of Stream, with the
 * byte order set by the endian helpers. It also reads zero-terminated text.
 */
#include "common/stream_integers.h"

#include "common/endian.h"
#include "common/errors.h"

namespace glossarion {

namespace {

// Goes through ReadBuffer, so a stream with fewer than N bytes left throws StreamReadError instead
// of yielding a partial value.
template <size_t N>
std::array<uint8_t, N> ReadArray(Stream& stream) {
    std::array<uint8_t, N> bytes;
    stream.ReadBuffer(bytes.data(), N);
    return bytes;
}

}  // namespace

uint16_t ReadBE16(Stream& stream) { return LoadBE16(ReadArray<2>(stream).data()); }
uint32_t ReadBE32(Stream& stream) { return LoadBE32(ReadArray<4>(stream).data()); }
uint16_t ReadLE16(Stream& stream) { return LoadLE16(ReadArray<2>(stream).data()); }
uint32_t ReadLE32(Stream& stream) { return LoadLE32(ReadArray<4>(stream).data()); }
uint64_t ReadLE64(Stream& stream) { return LoadLE64(ReadArray<8>(stream).data()); }
uint8_t ReadU8(Stream& stream) { return ReadArray<1>(stream)[0]; }

void WriteBE16(Stream& stream, uint32_t value) {
    uint8_t bytes[2];
    // The cast keeps the low 16 bits, so 0x12345 is written as 0x2345.
    StoreBE16(bytes, static_cast<uint16_t>(value));
    stream.Write(bytes, 2);
}

void WriteBE32(Stream& stream, uint32_t value) {
    uint8_t bytes[4];
    StoreBE32(bytes, value);
    stream.Write(bytes, 4);
}

void WriteLE16(Stream& stream, uint32_t value) {
    uint8_t bytes[2];
    StoreLE16(bytes, static_cast<uint16_t>(value));
    stream.Write(bytes, 2);
}

void WriteLE32(Stream& stream, uint32_t value) {
    uint8_t bytes[4];
    StoreLE32(bytes, value);
    stream.Write(bytes, 4);
}

void WriteLE64(Stream& stream, uint64_t value) {
    uint8_t bytes[8];
    StoreLE64(bytes, value);
    stream.Write(bytes, 8);
}

void WriteU8(Stream& stream, uint32_t value) {
    uint8_t byte = static_cast<uint8_t>(value);
    stream.Write(&byte, 1);
}

std::string ReadCString(Stream& stream) {
    std::string text;
    char chunk[256];
    for (;;) {
        uint64_t start = stream.Position();
        // Reads ahead in 256-byte chunks, which usually takes the stream past the terminator.
        size_t got = stream.Read(chunk, sizeof chunk);
        if (got == 0) {
            // The offset named is where the final empty read began.
            throw StreamReadError("text without its terminating zero byte ends the data at offset " +
                                  std::to_string(start));
        }
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == '\0') {
                text.append(chunk, i);
                // Seeks back to just after the zero byte, so the stream must support Seek. With
                // start 100 and the zero at i = 5, five bytes are returned and the position
                // becomes 106.
                stream.Seek(static_cast<int64_t>(start + i + 1), SeekOrigin::Begin);
                return text;
            }
        }
        text.append(chunk, got);
    }
}

}  // namespace glossarion
