// The LZMA stand-alone format of .LRS files: what decodes, and the exact
// texts of the three ways it can be damaged.
#include <gtest/gtest.h>
#include <lzma.h>

#include "common/endian.h"
#include "common/errors.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_test_support.h"

namespace glossarion {
namespace {

using package_test::Bytes;

// "hello hello hello" as liblzma's stand-alone encoder writes it at preset 6:
// unknown size, end marker.
const std::vector<uint8_t> kHello = {
    0x5D, 0x00, 0x00, 0x80, 0x00,                    // lc 3 lp 0 pb 2, dictionary 8 MiB
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // size unknown
    0x00, 0x34, 0x19, 0x49, 0xEE, 0x8D, 0xE9, 0x4F, 0x7F,
    0x35, 0xC5, 0xA3, 0xFF, 0xFF, 0x78, 0xA4, 0x00, 0x00,
};
constexpr std::string_view kHelloText = "hello hello hello";

std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> file, uint64_t size) {
    StoreLE64(file.data() + 5, size);
    return file;
}

std::string DecodeError(std::span<const uint8_t> file, uint64_t maxSize = kMaxPackageBody) {
    try {
        DecodeLzmaAlone(file, maxSize);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "decoded";
}

// A stream as xz --format=lzma writes it: unknown size, end marker.
std::vector<uint8_t> EncodeWithUnknownSize(std::span<const uint8_t> body) {
    lzma_options_lzma options;
    EXPECT_EQ(lzma_lzma_preset(&options, 1), 0);
    std::vector<uint8_t> file(lzma_stream_buffer_bound(body.size()));
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
    stream.next_in = body.data();
    stream.avail_in = body.size();
    stream.next_out = file.data();
    stream.avail_out = file.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    file.resize(stream.total_out);
    lzma_end(&stream);
    return file;
}

std::vector<uint8_t> SampleBody(size_t size) {
    std::vector<uint8_t> body(size);
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>((i * i / 7 + i / 300) % 251);
    return body;
}

TEST(LzmaAloneTest, DecodesTheFixtureSpelledOut) {
    EXPECT_EQ(DecodeLzmaAlone(kHello), Bytes(kHelloText));
}

TEST(LzmaAloneTest, DecodesADeclaredSizeWithOrWithoutTheEndMarker) {
    EXPECT_EQ(DecodeLzmaAlone(WithDeclaredSize(kHello, kHelloText.size())), Bytes(kHelloText));
    // The encoder writes the size and no marker, as the LZMA SDK does.
    std::vector<uint8_t> body = SampleBody(300000);
    std::vector<uint8_t> file = EncodeLzmaAlone(body);
    EXPECT_EQ(LoadLE64(file.data() + 5), body.size());
    EXPECT_EQ(DecodeLzmaAlone(file), body);
    EXPECT_TRUE(DecodeLzmaAlone(EncodeLzmaAlone({})).empty());
}

TEST(LzmaAloneTest, AnUnknownSizeGrowsFarPastItsFirstGuess) {
    std::vector<uint8_t> body = SampleBody(1 << 16);
    for (int copies = 0; copies < 7; ++copies) body.insert(body.end(), body.begin(), body.end());
    std::vector<uint8_t> file = EncodeWithUnknownSize(body);
    // Several times the first buffer: 1 MiB, or four times the input.
    ASSERT_GT(body.size(), 4 * std::max<size_t>(1 << 20, 4 * file.size()));
    EXPECT_EQ(DecodeLzmaAlone(file), body);
    EXPECT_EQ(DecodeLzmaAlone(file, body.size()).size(), body.size());
    EXPECT_EQ(DecodeError(file, body.size() - 1), "Error in data stream");
}

TEST(LzmaAloneTest, FewerThanFivePropertyBytesAreTooShort) {
    for (size_t length = 0; length < 5; ++length) {
        EXPECT_EQ(DecodeError(std::span(kHello).first(length)), "input .lzma file is too short")
            << length;
    }
}

TEST(LzmaAloneTest, PropertyBytesOutsideTheFormatAreRejected) {
    for (uint8_t properties : {uint8_t{225}, uint8_t{0xFF}}) {
        std::vector<uint8_t> file = kHello;
        file[0] = properties;
        EXPECT_EQ(DecodeError(file), "Incorrect stream properties") << int{properties};
    }
}

TEST(LzmaAloneTest, AShortSizeFieldCountsItsMissingBytesAsZero) {
    // Declared size 0: nothing to decode.
    EXPECT_TRUE(DecodeLzmaAlone(std::span(kHello).first(5)).empty());
    std::vector<uint8_t> zeros(kHello.begin(), kHello.begin() + 5);
    zeros.insert(zeros.end(), {0x00, 0x00, 0x00});
    EXPECT_TRUE(DecodeLzmaAlone(zeros).empty());
    // Declared size 1 and no body: the data is missing, not the header.
    std::vector<uint8_t> one(kHello.begin(), kHello.begin() + 5);
    one.push_back(0x01);
    EXPECT_EQ(DecodeError(one), "Error in data stream");
}

TEST(LzmaAloneTest, EveryCutThroughTheBodyIsADataError) {
    for (std::vector<uint8_t> file : {kHello, WithDeclaredSize(kHello, kHelloText.size()),
                                      EncodeLzmaAlone(Bytes("no end marker, no end marker"))}) {
        for (size_t length = 13; length < file.size(); ++length) {
            EXPECT_EQ(DecodeError(std::span(file).first(length)), "Error in data stream") << length;
        }
    }
}

TEST(LzmaAloneTest, CorruptedBodiesAreDataErrors) {
    std::vector<uint8_t> flipped = kHello;
    flipped[20] ^= 0x40;
    EXPECT_EQ(DecodeError(flipped), "Error in data stream");
    std::vector<uint8_t> garbage = kHello;
    std::fill(garbage.begin() + 13, garbage.end(), 0xA5);
    EXPECT_EQ(DecodeError(garbage), "Error in data stream");
}

TEST(LzmaAloneTest, ADeclaredSizeTheStreamDoesNotMatchIsADataError) {
    EXPECT_EQ(DecodeError(WithDeclaredSize(kHello, 1000)), "Error in data stream");
    EXPECT_EQ(DecodeError(WithDeclaredSize(kHello, 5)), "Error in data stream");
    // As large as a package may be, over 18 bytes of body: refused by the
    // decoder long before such an output could exist.
    EXPECT_EQ(DecodeError(WithDeclaredSize(kHello, kMaxPackageBody)), "Error in data stream");
}

TEST(LzmaAloneTest, SizesBeyondTheCeilingFailAtOnce) {
    // Under the sanitizers an attempt to allocate either size would abort.
    EXPECT_EQ(DecodeError(WithDeclaredSize(kHello, uint64_t{1} << 62)), "Error in data stream");
    EXPECT_EQ(DecodeError(WithDeclaredSize(kHello, kMaxPackageBody + 1)), "Error in data stream");
}

TEST(LzmaAloneTest, OutputMayReachTheCeilingButNotPassIt) {
    const uint64_t size = kHelloText.size();
    EXPECT_EQ(DecodeLzmaAlone(kHello, size), Bytes(kHelloText));
    EXPECT_EQ(DecodeError(kHello, size - 1), "Error in data stream");
    EXPECT_EQ(DecodeLzmaAlone(WithDeclaredSize(kHello, size), size), Bytes(kHelloText));
    EXPECT_EQ(DecodeError(WithDeclaredSize(kHello, size), size - 1), "Error in data stream");
}

}  // namespace
}  // namespace glossarion
