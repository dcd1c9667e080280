/*
 * Tests the stream layer: integers in both byte orders and zero-ended strings over a MemoryStream.
 * It also covers a buffered FileStream on disk, and ByteCursor, whose errors name the data being
 * read. All reads past the end must throw.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_cursor.h"
#include "common/errors.h"
#include "common/memory_stream.h"
#include "common/stream_integers.h"
#include "platform/file_stream.h"

namespace glossarion {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

TEST(StreamIntegersTest, ReadAndWriteInBothByteOrders) {
    MemoryStream stream;
    WriteBE32(stream, 0x11223344);
    WriteBE16(stream, 0xAABBCC);  // the low 16 bits
    WriteLE32(stream, 0x11223344);
    WriteLE16(stream, 0x5566);
    // Big-endian writes put the high byte first, little-endian writes the low byte first: twelve
    // bytes in all.
    EXPECT_EQ(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end()),
              Bytes({0x11, 0x22, 0x33, 0x44, 0xBB, 0xCC, 0x44, 0x33, 0x22, 0x11, 0x66, 0x55}));
    stream.Seek(0, SeekOrigin::Begin);
    EXPECT_EQ(ReadBE32(stream), 0x11223344u);
    EXPECT_EQ(ReadBE16(stream), 0xBBCCu);
    EXPECT_EQ(ReadLE32(stream), 0x11223344u);
    EXPECT_EQ(ReadLE16(stream), 0x5566u);
    EXPECT_EQ(stream.Position(), 12u);
    // The position is 12, the end of the data, so even a two-byte read throws StreamReadError.
    EXPECT_THROW(ReadBE16(stream), StreamReadError);
}

TEST(StreamIntegersTest, ReadCStringStopsAfterTheZeroAndRefusesAnUnterminatedText) {
    MemoryStream stream(Bytes({'a', 'b', 0, 'c', 0, 'd'}));
    EXPECT_EQ(ReadCString(stream), "ab");
    // Position 3 is one past the zero, so the next read starts at 'c'.
    EXPECT_EQ(stream.Position(), 3u);
    EXPECT_EQ(ReadCString(stream), "c");
    // "d" has no zero after it, so it is refused instead of returned.
    EXPECT_THROW(ReadCString(stream), StreamReadError);
}

TEST(MemoryStreamTest, ExactReadsThrowAndWritesPastTheEndLeaveZeros) {
    MemoryStream stream(Bytes({1, 2, 3}));
    uint8_t buffer[4];
    EXPECT_THROW(stream.ReadBuffer(buffer, 4), StreamReadError);
    EXPECT_THROW(stream.ReadBytes(uint64_t{1} << 62), StreamReadError);  // no allocation first
    stream.Seek(5, SeekOrigin::Begin);
    uint8_t nine = 9;
    // After seeking to 5 in a 3-byte stream, the write fills offsets 3 and 4 with zeros.
    stream.Write(&nine, 1);
    EXPECT_EQ(stream.Vector(), Bytes({1, 2, 3, 0, 0, 9}));
    // The size is 6, so -7 from the end would be -1, before the start.
    EXPECT_THROW(stream.Seek(-7, SeekOrigin::End), StreamWriteError);
    stream.SetSize(2);
    // The position was 6 after the write; shrinking to 2 pulls it back to the new end.
    EXPECT_EQ(stream.Position(), 2u);
}

TEST(FileStreamTest, BufferedWritesReadsAndSizeChangesReachTheFile) {
    auto path = std::filesystem::temp_directory_path() / "glossarion_file_stream_test.bin";
    {
        auto file = FileStream::Create(path);
        WriteLE32(*file, 0xDEADBEEF);
        file->Seek(8, SeekOrigin::Begin);
        WriteU8(*file, 7);
        // Writing one byte at offset 8 makes the size 9.
        EXPECT_EQ(file->Size(), 9u);
        file->Seek(0, SeekOrigin::Begin);
        EXPECT_EQ(ReadLE32(*file), 0xDEADBEEFu);
        WriteU8(*file, 5);  // a write right after a read
        // Truncation to 6 keeps the four written bytes, the 5 at offset 4, and one zero from the
        // gap at offset 5.
        file->SetSize(6);
        file->Close();
    }
    auto file = FileStream::OpenRead(path);
    EXPECT_EQ(file->ReadBytes(6), Bytes({0xEF, 0xBE, 0xAD, 0xDE, 5, 0}));
    EXPECT_THROW(ReadU8(*file), StreamReadError);
    std::filesystem::remove(path);
    // Opening a missing file throws FileError, not a stream error.
    EXPECT_THROW(FileStream::OpenRead(path), FileError);
}

TEST(ByteCursorTest, RefusesReadsPastTheEndWithTheContext) {
    const auto bytes = Bytes({1, 0, 0, 0, 2});
    ByteCursor cursor(bytes, "package \"x\"");
    EXPECT_EQ(cursor.LE32(), 1u);
    try {
        cursor.LE16();
        FAIL();
    } catch (const FormatError& error) {
        // After LE32 the cursor is at offset 4 of 5 bytes, which gives the numbers in this
        // message.
        EXPECT_STREQ(error.what(), "package \"x\": needed 2 bytes at offset 4, only 1 remain");
    }
    // A length near 2^64 must still be reported as a FormatError.
    EXPECT_THROW(cursor.Bytes(~uint64_t{0}), FormatError);
    // Seeking to 6 is past the 5-byte end.
    EXPECT_THROW(cursor.Seek(6), FormatError);
}

}  // namespace
}  // namespace glossarion
