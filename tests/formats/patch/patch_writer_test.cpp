/*
 * Pins down the patch format with byte-exact cases and checks MakePatch against ApplyPatchFile in
 * parameterized round trips. The expected bytes show the format: a four-byte little-endian size of
 * the original, then two-byte little-endian words, where a word with the high bit set skips that
 * many unchanged bytes and any other word copies that many of the bytes that follow it. Each round
 * trip packs the patch into an in-memory package, applies it to the original and compares the
 * result with the translation.
 */
#include "formats/patch/patch_writer.h"

#include <gtest/gtest.h>

#include "formats/patch/patch_files.h"
#include "formats/patch/patch_test_support.h"

namespace glossarion {
namespace {

using patch_test::Bytes;
using patch_test::Contents;
using patch_test::MakePackage;
using patch_test::Source;

TEST(MakePatchTest, SkipsUnchangedRunsAndCopiesChangedOnes) {
    // Size 8 is written as 0x08 0x00 0x00 0x00; the final copy overwrites "H" with "z" and appends
    // "1", so the growth needs no word of its own.
    EXPECT_EQ(MakePatch(Bytes("ABCDEFGH"), Bytes("AxCDEFGz1")),
              (std::vector<uint8_t>{
                  0x08, 0x00, 0x00, 0x00,  // the original's size
                  0x01, 0x80,              // skip "A"
                  0x01, 0x00, 'x',         // copy
                  0x05, 0x80,              // skip "CDEFG"
                  0x02, 0x00, 'z', '1',    // copy, the last byte growing the file
              }));
}

TEST(MakePatchTest, FoldsAShortUnchangedRunIntoTheCopy) {
    // Skipping "C" would cost a skip word and a second copy word.
    EXPECT_EQ(
        MakePatch(Bytes("ABCDEFGH"), Bytes("AxCxEFGH")),
        (std::vector<uint8_t>{0x08, 0x00, 0x00, 0x00, 0x01, 0x80, 0x03, 0x00, 'x', 'C', 'x'}));
    // Eight unchanged bytes are cheaper skipped.
    std::vector<uint8_t> apart = MakePatch(Bytes("ABCDEFGHIJ"), Bytes("xBCDEFGHIx"));
    // Here a skip word 0x8008 and a second copy word cost four bytes against the eight unchanged
    // bytes they leave out.
    EXPECT_EQ(apart, (std::vector<uint8_t>{0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 'x', 0x08, 0x80,
                                           0x01, 0x00, 'x'}));
}

TEST(MakePatchTest, SplitsLongSkipsIntoWordsOfAtMost32767) {
    std::vector<uint8_t> original(100000, 0);
    std::vector<uint8_t> translated = original;
    translated.front() = 1;
    translated.back() = 2;
    // The header 0x000186A0 is 100000; 99998 is three words of 0xFFFF (32767 each) plus 0x86A1,
    // which is 0x8000 | 1697.
    std::vector<uint8_t> patch = MakePatch(original, translated);
    // Header, copy of one byte, 99998 bytes skipped in four words, copy of one byte.
    EXPECT_EQ(patch, (std::vector<uint8_t>{0xA0, 0x86, 0x01, 0x00, 0x01, 0x00, 0x01, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xA1, 0x86, 0x01, 0x00, 0x02}));
}

// When the translation is shorter, the size word 0xFFFFFFFF takes the place of the original's size
// and the translation follows whole, with no words.
TEST(MakePatchTest, CarriesAShorterTranslationWhole) {
    EXPECT_EQ(MakePatch(Bytes("ABCDEF"), Bytes("xyz")),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'}));
}

// Fills a buffer that does not repeat every 256 bytes: with seed 1, i = 0 gives 1 and i = 512
// gives (1 + 3584 + 1) & 0xFF = 2, because i >> 9 adds one per 512 bytes.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return bytes;
}

struct RoundTripCase {
    const char* label;
    std::vector<uint8_t> original;
    std::vector<uint8_t> translated;
};

// Lets googletest name a failing case by its label instead of printing both byte vectors.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.label; }

std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, size_t from, size_t count) {
    // XOR with 0x5A changes every byte in the range, so each one differs from the original; from +
    // count must not pass the end.
    for (size_t i = from; i < from + count; ++i) bytes[i] ^= 0x5A;
    return bytes;
}

std::vector<uint8_t> Grown(std::vector<uint8_t> bytes, size_t extra) {
    std::vector<uint8_t> tail = Pattern(extra, 99);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<uint8_t> small = Pattern(64, 1);
    std::vector<uint8_t> large = Pattern(150000, 3);
    std::vector<uint8_t> scattered = large;
    // Flips the bytes at 0, 997, 1994 and so on, 151 in all, each set apart by 996 unchanged
    // bytes.
    for (size_t i = 0; i < scattered.size(); i += 997) scattered[i] ^= 0xFF;
    return {
        {"Identical", small, small},
        {"ChangeInTheMiddle", small, Changed(small, 20, 5)},
        {"ChangeAtTheStart", small, Changed(small, 0, 3)},
        {"ChangeAtTheEnd", small, Changed(small, 61, 3)},
        {"EveryByteChanged", small, Changed(small, 0, 64)},
        {"Growth", small, Grown(Changed(small, 10, 2), 40)},
        {"GrowthFromEmpty", {}, Pattern(10, 4)},
        {"BothEmpty", {}, {}},
        {"Shrink", small, Pattern(30, 5)},
        {"ShrinkToEmpty", small, {}},
        {"LongChangedRun", large, Changed(large, 1000, 70000)},
        {"LongUnchangedRunBetweenChanges", large, Changed(Changed(large, 0, 10), 149990, 10)},
        {"LongGrowth", small, Grown(small, 80000)},
        {"ScatteredChanges", large, scattered},
    };
}

class MakePatchRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(MakePatchRoundTripTest, ApplyingThePatchGivesTheTranslation) {
    const RoundTripCase& c = GetParam();
    auto package = MakePackage({{"game.exe.kes", MakePatch(c.original, c.translated)}});
    std::vector<std::string> log;
    // The patch is stored under the target name plus ".kes"; applying it must leave the log empty
    // as well as give the translation.
    auto result = ApplyPatchFile(package, Source(c.original), "game.exe", log, kStoreSteam);
    EXPECT_TRUE(Contents(*result) == c.translated);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MakePatchRoundTripTest, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace glossarion
