// The decoded package body: the builder's bytes, the parser's record, and
// the refusal of tables that point outside the body.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_test_support.h"

namespace glossarion {
namespace {

using package_test::Bytes;
using package_test::Text;

// Header 7, entries "a.txt" = "hi" and "d\b" = "xyz".
const std::vector<uint8_t> kTinyBody = {
    0x07, 0x00, 0x00, 0x00,                 // header value
    0x02, 0x00, 0x00, 0x00,                 // 2 entries
    0x05, 0x00, 'a', '.', 't', 'x', 't',    // name 0
    0x03, 0x00, 'd', '\\', 'b',             // name 1
    0x1C, 0x00, 0x00, 0x00,                 // offset 0: 28, just after the table
    0x1E, 0x00, 0x00, 0x00,                 // offset 1: 30
    'h', 'i',                               // entry 0
    'x', 'y', 'z',                          // entry 1, to the end of the body
};

// kTinyBody's layout: a 4-byte header, a 4-byte entry count, the names each behind a 2-byte
// length, the 4-byte offsets, then the data. All numbers are little-endian.
TEST(PackageBodyTest, BuilderWritesTheTableThenTheDataInOrder) {
    EXPECT_EQ(BuildPackageBody(7, {{"a.txt", Bytes("hi")}, {"d\\b", Bytes("xyz")}}), kTinyBody);
}

// Sizes come from the offsets: entry 0 spans 30 - 28 = 2 bytes, and the last entry runs to the end
// of the body, 33 - 30 = 3.
TEST(PackageBodyTest, ParserGivesNamesOffsetsAndSizes) {
    TInstaller package = ParsePackageBody(kTinyBody, "tiny");
    EXPECT_EQ(package.header, 7u);
    EXPECT_EQ(*package.names, (std::vector<std::string>{"a.txt", "d\\b"}));
    ASSERT_EQ(package.entries->size(), 2u);
    EXPECT_EQ((*package.entries)[0].offset, 28u);
    EXPECT_EQ((*package.entries)[0].size, 2u);
    EXPECT_EQ((*package.entries)[1].offset, 30u);
    EXPECT_EQ((*package.entries)[1].size, 3u);
    EXPECT_EQ(Text(EntryBytes(package, 1)), "xyz");
    EXPECT_TRUE(package.substitutions->empty());
    EXPECT_TRUE(package.subFolder.empty());
}

TEST(PackageBodyTest, EmptyEntriesAndAnEmptyTableLoad) {
    // Header bytes 0x2A give 42, and the count is 0. With no names, a lookup returns -1.
    TInstaller empty = ParsePackageBody({0x2A, 0, 0, 0, 0, 0, 0, 0}, "no entries");
    EXPECT_EQ(empty.header, 42u);
    EXPECT_TRUE(empty.names->empty());
    EXPECT_EQ(FindEntry(empty, "a.txt", kStoreSteam), -1);

    // An empty entry shares its offset with the next one, so its derived size is 0.
    TInstaller blanks = ParsePackageBody(
        BuildPackageBody(0, {{"e1", {}}, {"x", Bytes("1")}, {"e2", {}}}), "blanks");
    EXPECT_EQ((*blanks.entries)[0].size, 0u);
    EXPECT_EQ(Text(EntryBytes(blanks, 1)), "1");
    EXPECT_EQ((*blanks.entries)[2].size, 0u);
}

struct Damage {
    const char* label;
    size_t at;                  // where the damaged bytes go
    std::vector<uint8_t> with;  // empty: cut the body at `at`
    const char* complaint;      // part of the error message
};

void PrintTo(const Damage& c, std::ostream* out) { *out << c.label; }

class DamagedBodyTest : public ::testing::TestWithParam<Damage> {};

// Non-empty bytes overwrite kTinyBody starting at `at`; an empty list truncates the body there.
// The error must begin with the package name followed by ": ".
TEST_P(DamagedBodyTest, IsRefusedNamingThePackageAndTheFault) {
    const Damage& damage = GetParam();
    std::vector<uint8_t> body = kTinyBody;
    if (damage.with.empty()) {
        body.resize(damage.at);
    } else {
        std::copy(damage.with.begin(), damage.with.end(),
                  body.begin() + static_cast<long>(damage.at));
    }
    try {
        ParsePackageBody(body, "638970_1.LRS");
        FAIL() << "accepted";
    } catch (const FormatError& error) {
        std::string message = error.what();
        EXPECT_TRUE(message.starts_with("638970_1.LRS: ")) << message;
        EXPECT_NE(message.find(damage.complaint), std::string::npos) << message;
    }
}

// Worked positions: a cut at 6 leaves half the count. Bytes 8-9 are name 0's length, so 255 runs
// past the body. Offsets occupy bytes 20-27, so a cut at 26 splits offset 1. Writing at 24 changes
// offset 1 to 100, beyond the 33-byte body. Writing at 20 changes offset 0: to 4, which lies
// inside the 28-byte table, or to 31, after offset 1's 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBodyTest,
    ::testing::Values(
        Damage{"NoCount", 6, {}, "too short"},
        Damage{"HugeCount", 4, {0xFF, 0xFF, 0xFF, 0xFF}, "claims 4294967295 entries"},
        Damage{"CountPastTheBody", 4, {0x05, 0x00, 0x00, 0x00}, "claims 5 entries"},
        Damage{"NameRunsPastTheEnd", 8, {0xFF, 0x00}, "entry 0: the name of 255 bytes runs past"},
        Damage{"OffsetsCutShort", 26, {}, "offsets of the 2 entries run past the end"},
        Damage{"OffsetPastTheEnd", 24, {100, 0, 0, 0}, "entry 1 (\"d\\b\"): offset 100 lies past"},
        Damage{"OffsetInsideTheTable", 20, {4, 0, 0, 0}, "entry 0 (\"a.txt\"): offset 4 lies inside"},
        Damage{"OffsetsOutOfOrder", 20, {31, 0, 0, 0}, "offset 30 comes before the previous"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PackageBodyTest, EveryCutThroughTheTableIsAFormatError) {
    // Cuts before byte 30 lose the table or put offset 1 past the end.
    for (size_t length = 0; length < 30; ++length) {
        std::vector<uint8_t> body(kTinyBody.begin(), kTinyBody.begin() + static_cast<long>(length));
        // Each cut length is streamed after the failure, so a miss names the exact length.
        EXPECT_THROW(ParsePackageBody(body, "cut"), FormatError) << length;
    }
}

// A name length is stored in 2 bytes, so 65535 is the longest allowed name and 65536 is refused.
TEST(PackageBodyTest, BuilderRefusesANameLongerThanItsLengthField) {
    EXPECT_NO_THROW(BuildPackageBody(0, {{std::string(65535, 'n'), {}}}));
    EXPECT_THROW(BuildPackageBody(0, {{std::string(65536, 'n'), {}}}), FormatError);
}

}  // namespace
}  // namespace glossarion
