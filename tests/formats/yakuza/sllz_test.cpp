/*
 * Checks the SLLZ reader through ReadSllz and DecompressSllz, with inputs built by the sllz_test
 * writers. The tests cover a byte-by-byte version 1 stream, back-reference edge cases, version
 * word handling and round trips of both encoders. They also cover the reader stopping at the plain
 * size, reading only the start of an entry under a byte limit, and the message for each kind of
 * damaged input. Unpack wraps stored bytes in a MemoryStream and passes the whole entry size with
 * the name "test entry", which every error message must begin with. Sample gives repeatable input
 * that compresses.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/sllz.h"
#include "formats/yakuza/sllz_builder.h"

namespace glossarion {
namespace {

using sllz_test::TokenWriter;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The default limit of UINT64_MAX asks for the whole plain data; a smaller limit returns only that
// many leading bytes, as the test with limit 8 shows.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& stored, uint64_t limit = UINT64_MAX) {
    MemoryStream source(stored);
    return ReadSllz(source, stored.size(), "test entry", limit);
}

// Words that repeat at many distances, mixed with bytes that do not.
std::vector<uint8_t> Sample(size_t size, uint32_t seed) {
    // A fixed seed gives the same bytes on every run. About one draw in four adds a random byte
    // and the rest add one of the words, so the output has repeats at many distances.
    std::mt19937 random(seed);
    const std::string words[] = {"Kamurocho ", "Sotenbori ", "karaoke ", "\x01\x02\x03", "dragon "};
    std::vector<uint8_t> bytes;
    while (bytes.size() < size) {
        if (random() % 4 == 0) {
            bytes.push_back(static_cast<uint8_t>(random()));
        } else {
            const std::string& word = words[random() % std::size(words)];
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
    }
    // The last word may overshoot size; resize cuts it back so the length is exact.
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SllzTest, SpelledOutVersion1Stream) {
    // Seven literals, a back-reference as the eighth token of the group, then
    // a literal: the second flag byte stands between the back-reference's
    // flag bit and its two bytes.
    const std::vector<uint8_t> stored = {
        'S',  'L',  'L',  'Z',                  // magic
        0x00, 0x01, 0x10, 0x00,                 // version word 0x00100100: version 1
        0x0B, 0x00, 0x00, 0x00,                 // plain size 11
        0x1C, 0x00, 0x00, 0x00,                 // stored size 28, header included
        0x01,                                   // flags: tokens 1-7 literals, token 8 a reference
        'a',  'b',  'c',  'd',  'e', 'f', 'g',  // tokens 1-7
        0x00,                                   // flags of the next group: token 9 a literal
        0x60, 0x00,                             // token 8: v = 0x0060, distance 7, length 3
        'z',                                    // token 9
    };
    // TokenWriter must produce exactly the spelled-out bytes, including the flag byte that sits
    // between the eighth token's flag bit and its data.
    EXPECT_EQ(TokenWriter().Literals("abcdefg").Reference(7, 3).Literal('z').Stored(), stored);

    // DecompressSllz takes ownership of the source stream and hands back a stream of the plain
    // bytes, which is expected to start at position 0.
    auto plain = DecompressSllz(std::make_unique<MemoryStream>(stored));
    EXPECT_EQ(plain->Position(), 0u);
    EXPECT_EQ(plain->ReadBytes(plain->Size()), Bytes("abcdefgabcz"));
}

TEST(SllzTest, Version1BackReferences) {
    std::vector<uint8_t> window(4096);
    // iota over uint8_t wraps, so the 4096 bytes are 0 to 255 sixteen times.
    std::iota(window.begin(), window.end(), 0);
    TokenWriter farTokens;
    for (uint8_t byte : window) farTokens.Literal(byte);
    // After 4096 literals, distance 4096 points at byte 0 and copies 0, 1, 2, 3, 4.
    farTokens.Reference(4096, 5);

    struct Case {
        const char* name;
        TokenWriter tokens;
        std::vector<uint8_t> plain;
    };
    // In the second case the copy overlaps its own output: seven bytes copied from two back after
    // "ab" give "ababababa". In the fourth case 17 bytes exist when the second reference runs, so
    // distance 14 starts at "d" and copies "defg". The 'h' to 'n' literals are tokens 9 to 15,
    // which makes that reference the second group's eighth token.
    const Case cases[] = {
        {"distance 1 and length 18 repeat the last byte 18 times",
         TokenWriter().Literal('x').Reference(1, 18), std::vector<uint8_t>(19, 'x')},
        {"a distance shorter than the length repeats a pattern",
         TokenWriter().Literals("ab").Reference(2, 7), Bytes("ababababa")},
        {"distance 4096 reaches the first byte", farTokens, Concat(window, {0, 1, 2, 3, 4})},
        {"references as the eighth token of two groups",
         TokenWriter()
             .Literals("abcdefg")
             .Reference(7, 3)
             .Literals("hijklmn")
             .Reference(14, 4)
             .Literal('z'),
         Bytes("abcdefgabchijklmndefgz")},
    };
    for (const Case& test : cases) EXPECT_EQ(Unpack(test.tokens.Stored()), test.plain) << test.name;
}

TEST(SllzTest, AnyVersionWordButTheVersion2OneMeansVersion1) {
    // Three literals and a 6-byte copy from three back decode to "abcabcabc". The words tried
    // include one that differs from the version 2 word in its lowest bit, and zero.
    const TokenWriter tokens = TokenWriter().Literals("abc").Reference(3, 6);
    for (uint32_t word : {0x00100100u, 0x00100201u, 0x00000000u, 0xDEADBEEFu}) {
        EXPECT_EQ(Unpack(sllz_test::Stored(word, tokens.PlainSize(), tokens.Payload())),
                  Bytes("abcabcabc"))
            << std::hex << word;
    }
}

TEST(SllzTest, EncodedDataComesBackWhole) {
    // The sizes cover empty input, one byte, 8 and 9 bytes, one byte past the 4096-byte window,
    // and input long enough for many 4096-byte version 2 chunks. Each size also serves as the
    // seed.
    for (size_t size : {0u, 1u, 8u, 9u, 4097u, 200000u}) {
        const std::vector<uint8_t> plain = Sample(size, static_cast<uint32_t>(size));
        const std::vector<uint8_t> version1 = sllz_test::EncodeVersion1(plain);
        EXPECT_EQ(Unpack(version1), plain) << "version 1, " << size << " bytes";
        EXPECT_EQ(Unpack(sllz_test::EncodeVersion2(plain, 4096)), plain)
            << "version 2, " << size << " bytes";
        // For the larger inputs the version 1 output must stay under three quarters of the input.
        // Literals alone cannot reach that, since eight of them take nine bytes with their flag
        // byte.
        if (size >= 4097)
            EXPECT_LT(version1.size(), plain.size() * 3 / 4) << "no back-references found";
    }
}

TEST(SllzTest, Version2ChunksStopAtThePlainSize) {
    const std::vector<uint8_t> plain = Sample(3500, 7);
    // 3500 bytes in 1000-byte chunks make three full chunks and one of 500.
    const std::vector<uint8_t> stored = sllz_test::EncodeVersion2(plain, 1000);  // four chunks
    // A further chunk that is not zlib data at all is never reached.
    std::vector<uint8_t> payload(stored.begin() + 16, stored.end());
    // The added chunk header gives length 0x00000A = 10, covering its own five bytes and five
    // bytes that are not a zlib stream. The plain size of 3500 is reached first, so the reader
    // must stop without opening that chunk.
    payload.insert(payload.end(), {0x00, 0x00, 0x0A, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x00});
    EXPECT_EQ(Unpack(sllz_test::Stored(sllz_test::kVersion2Word, 3500, payload)), plain);
}

// A stream that counts what is read from it.
class CountingReader final : public Stream {
public:
    explicit CountingReader(std::vector<uint8_t> bytes) : inner_(std::move(bytes)) {}
    // Counts only bytes delivered by Read; Seek, Position and Size pass through to the inner
    // MemoryStream uncounted.
    size_t Read(void* buffer, size_t count) override {
        size_t got = inner_.Read(buffer, count);
        read_ += got;
        return got;
    }
    // Write and SetSize throw StreamWriteError, so any write attempt by the reader surfaces as an
    // error.
    void Write(const void*, size_t) override { throw StreamWriteError("read only"); }
    uint64_t Seek(int64_t offset, SeekOrigin origin) override {
        return inner_.Seek(offset, origin);
    }
    uint64_t Position() const override { return inner_.Position(); }
    uint64_t Size() const override { return inner_.Size(); }
    void SetSize(uint64_t) override { throw StreamWriteError("read only"); }
    uint64_t BytesRead() const { return read_; }

private:
    MemoryStream inner_;
    uint64_t read_ = 0;
};

TEST(SllzTest, TheStartOfAnEntryNeedsOnlyTheStartOfItsData) {
    // Damage after the first bytes goes unnoticed when only they are asked
    // for, and a large entry is not read through.
    const std::vector<uint8_t> damaged = TokenWriter()
                                             .Literals("armp")
                                             .Literal(0)
                                             .Literal(0)
                                             .Literal(0)
                                             .Literal(0)
                                             .Reference(100, 3)
                                             .Stored();
    // Eight literals leave only 8 output bytes, so the reference 100 bytes back fails in a full
    // read. With limit 8 the reader stops before reaching it and returns "armp" and four zeros.
    EXPECT_THROW(Unpack(damaged), FormatError);
    EXPECT_EQ(Unpack(damaged, 8), Bytes(std::string_view("armp\0\0\0\0", 8)));

    std::mt19937 random(1);
    // A mebibyte of random bytes barely compresses, so the version 1 stream is almost all literals
    // and the version 2 stream is a single chunk holding the whole input.
    std::vector<uint8_t> noise(1 << 20);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    for (const std::vector<uint8_t>& stored :
         {sllz_test::EncodeVersion1(noise), sllz_test::EncodeVersion2(noise, 1 << 20)}) {
        CountingReader source(stored);
        EXPECT_EQ(ReadSllz(source, stored.size(), "test entry", 8),
                  std::vector<uint8_t>(noise.begin(), noise.begin() + 8));
        // Producing the first 8 plain bytes may read at most the 16-byte header and 4096 payload
        // bytes, so the reader cannot load the whole entry or the whole chunk first.
        EXPECT_LE(source.BytesRead(), 16u + 4096u);
    }
}

// Each case must throw FormatError whose message contains the given fragment and starts with the
// entry name.
TEST(SllzTest, DamagedDataIsRefused) {
    const TokenWriter abc = TokenWriter().Literals("abc");
    // Three 1000-byte zlib chunks. In zlibPayload, offset 0 is the first chunk header and offset 5
    // is the first byte of its zlib stream.
    const std::vector<uint8_t> zlibChunks = sllz_test::EncodeVersion2(Sample(3000, 3), 1000);
    const std::vector<uint8_t> zlibPayload(zlibChunks.begin() + 16, zlibChunks.end());
    auto version2 = [](uint32_t plainSize, std::vector<uint8_t> payload) {
        return sllz_test::Stored(sllz_test::kVersion2Word, plainSize, payload);
    };
    // withByte changes one byte of a copy. abc.Stored() is 20 bytes and byte 12 is the low byte of
    // its stored size, so 8 falls below the header and 200 runs past the entry. In zlibPayload,
    // byte 5 is the first zlib header byte and byte 12 lies in the first chunk's deflate data.
    auto withByte = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const std::vector<uint8_t> hundredBytes(100, 0xFF);
    // The full payload is a flag byte, 'a', 'b' and two reference bytes; dropping the last leaves
    // four bytes with half a reference.
    std::vector<uint8_t> halfReference = TokenWriter().Literals("ab").Reference(2, 3).Payload();
    halfReference.pop_back();

    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
        const char* message;
    };
    // The abc payload makes 3 of 4 plain bytes, and halfReference makes 2 of 5, both after all 4
    // payload bytes are spent. The chunk header 0x001000 claims 4096 bytes of a 105-byte payload.
    // With plain size 2500, the third chunk pushes output past it from 2000. The last case keeps
    // 35 bytes of the first zlib stream under a length of 40.
    const Case cases[] = {
        {"an empty entry", {}, "shorter than its 16-byte SLLZ header"},
        {"a header cut short",
         {'S', 'L', 'L', 'Z', 0x00, 0x01, 0x10, 0x00, 0x03, 0x00},
         "compressed data of 10 bytes is shorter than its 16-byte SLLZ header"},
        {"a stored size below the header's own", withByte(abc.Stored(), 12, 8),
         "stored size of 8 bytes"},
        {"a stored size past the entry", withByte(abc.Stored(), 12, 200),
         "stored size of 200 bytes"},
        {"a back-reference before the start of the output",
         TokenWriter().Literal('a').Reference(2, 3).Stored(),
         "reaches 2 bytes back, before the start"},
        {"a back-reference past the plain size",
         sllz_test::Stored(sllz_test::kVersion1Word, 5,
                           TokenWriter().Literals("ab").Reference(2, 4).Payload()),
         "past the plain size of 5"},
        {"a version 1 payload that ends early",
         sllz_test::Stored(sllz_test::kVersion1Word, 4, abc.Payload()),
         "ends after 4 bytes with 3 of 4"},
        {"a back-reference cut in half",
         sllz_test::Stored(sllz_test::kVersion1Word, 5, halfReference),
         "ends after 4 bytes with 2 of 5"},
        {"a plain size of 4 GB over a 100-byte version 1 payload",
         sllz_test::Stored(sllz_test::kVersion1Word, 0xFFFFFFF0, hundredBytes),
         "plain size of 4294967280 bytes, more than a payload of 100 bytes can produce"},
        {"a plain size of 4 GB over a 100-byte version 2 payload",
         version2(0xFFFFFFF0, hundredBytes), "more than a payload of 100 bytes can produce"},
        {"a version 2 payload that ends early", version2(3001, zlibPayload), "with 3000 of 3001"},
        {"a chunk shorter than its own header", version2(10, {0x00, 0x00, 0x04, 0x00, 0x00, 0x78}),
         "gives a length of 4 bytes"},
        {"a chunk longer than the payload",
         version2(10, Concat({0x00, 0x10, 0x00, 0x00, 0x00}, hundredBytes)),
         "gives a length of 4096 bytes"},
        {"a chunk that is not zlib data", version2(3000, withByte(zlibPayload, 5, 0x00)),
         "is not a valid zlib stream"},
        {"a chunk whose deflate data is damaged", version2(3000, withByte(zlibPayload, 12, 0xFF)),
         "chunk at payload offset 0"},
        {"a chunk that yields more than the plain size", version2(2500, zlibPayload),
         "yields more than the plain size of 2500 bytes"},
        {"a chunk that ends inside its zlib stream",
         version2(1000,
                  Concat({0x00, 0x00, 40, 0x00, 0x00},
                         std::vector<uint8_t>(zlibPayload.begin() + 5, zlibPayload.begin() + 40))),
         "ends inside its zlib stream"},
    };
    // ADD_FAILURE records a missing error without stopping the loop; an exception of any type
    // other than FormatError escapes and fails the test.
    for (const Case& test : cases) {
        try {
            Unpack(test.stored);
            ADD_FAILURE() << test.name << ": no error";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
                << test.name << ": " << error.what();
            // rfind starting at position 0 checks only for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind("test entry: ", 0), 0u) << test.name;
        }
    }
}

}  // namespace
}  // namespace glossarion
