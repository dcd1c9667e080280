/*
 * Tests ApplyPatchFile, which builds a translated file from a package's .ker (whole replacement)
 * or .kes (size check plus copy and skip commands). It also tests ReplaceFromPackage, which only
 * uses .ker, and DetectTableMagic. The store value decides whether "_gog\" entries are tried
 * first. Problems that leave the file unchanged go to the log in Windows-1251; damaged entries
 * throw FormatError with the entry name in UTF-8.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/errors.h"
#include "formats/patch/patch_files.h"
#include "formats/patch/patch_test_support.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using test::ExpectError;

using patch_test::Bytes;
using patch_test::Contents;
using patch_test::MakePackage;
using patch_test::Source;

// Log lines are Windows-1251, so the expected text is converted before it is compared.
const std::string kNotOriginal = Utf8ToCp1251(
    "Исходный файл не является оригинальным. По завершению установки удалите перевод, "
    "проверьте целостной файлов игры в Steam и установите перевод заново.");

// Every call patches "data\game.exe", so the entries below are named after it. The store defaults
// to kStoreSteam.
std::vector<uint8_t> Apply(const TInstaller& package, std::vector<uint8_t> original,
                           std::vector<std::string>& log, int store = kStoreSteam) {
    auto result =
        ApplyPatchFile(package, Source(std::move(original)), "data\\game.exe", log, store);
    return Contents(*result);
}

// The header is the 32-bit little-endian value the commands follow; for the tests here it is the
// size the untranslated file must have.
std::vector<uint8_t> Kes(uint32_t header, std::vector<uint8_t> commands) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8),
                                  static_cast<uint8_t>(header >> 16),
                                  static_cast<uint8_t>(header >> 24)};
    bytes.insert(bytes.end(), commands.begin(), commands.end());
    return bytes;
}

TEST(ApplyPatchFileTest, RunsCopyAndSkipCommandsFromTheStartOfTheFile) {
    // Each command is a little-endian 16-bit word. With 0x8000 set it skips that many bytes minus
    // the flag; otherwise that many bytes follow and are copied.
    std::vector<uint8_t> kes = {
        0x08, 0x00, 0x00, 0x00,       // header: the untranslated file has 8 bytes
        0x02, 0x00, 'x',  'y',        // copy 2
        0x03, 0x80,                   // skip 3
        0x01, 0x00, 'z',              // copy 1
        0x02, 0x80,                   // skip 2, to the end
        0x03, 0x00, '1',  '2',  '3',  // copy 3, growing the file
    };
    auto package = MakePackage({{"data\\game.exe.kes", kes}});
    auto source = Source(Bytes("ABCDEFGH"));
    // The source is left at offset 5, yet the patch still starts at offset 0.
    source->Seek(5, SeekOrigin::Begin);
    std::vector<std::string> log;
    auto result = ApplyPatchFile(package, std::move(source), "data\\game.exe", log, kStoreSteam);
    // Trace: "xy" over AB, CDE kept, 'z' over F, GH kept, and "123" appended past the end, giving
    // 11 bytes.
    EXPECT_EQ(Contents(*result), Bytes("xyCDEzGH123"));
    EXPECT_TRUE(log.empty());
}

TEST(ApplyPatchFileTest, FileOfAnotherSizeComesBackUnchangedWithTwoLines) {
    auto package = MakePackage({{"data\\game.exe.kes", Kes(0x10, {0x01, 0x00, 'x'})}});
    std::vector<uint8_t> other(0x11, 'a');
    std::vector<std::string> log;
    EXPECT_EQ(Apply(package, other, log), other);
    // The first line shows both sizes as 8 hex digits, expected first.
    EXPECT_EQ(log, (std::vector<std::string>{"00000010 <> 00000011", kNotOriginal}));
}

TEST(ApplyPatchFileTest, OnlyTheSizeIsChecked) {
    auto package = MakePackage({{"data\\game.exe.kes", Kes(3, {0x01, 0x00, 'x'})}});
    std::vector<std::string> log;
    // The bytes "qrs" are never compared, only their count.
    EXPECT_EQ(Apply(package, Bytes("qrs"), log), Bytes("xrs"));
    EXPECT_TRUE(log.empty());
}

TEST(ApplyPatchFileTest, HeaderAboveTheLargestSizeCarriesTheWholeContent) {
    std::vector<std::string> log;
    auto checked = MakePackage({{"data\\game.exe.kes", Kes(0x80000000, {0x01, 0x00, 'x'})}});
    // 0x80000000 is still compared as a size, so the mismatch leaves the file as it was.
    EXPECT_EQ(Apply(checked, Bytes("abc"), log), Bytes("abc"));
    EXPECT_EQ(log, (std::vector<std::string>{"80000000 <> 00000003", kNotOriginal}));

    log.clear();
    auto whole = MakePackage({{"data\\game.exe.kes", Kes(0x80000001, Bytes("new"))}});
    // From 0x80000001 up, the bytes after the header become the whole file whatever the original
    // was.
    EXPECT_EQ(Apply(whole, Bytes("a much longer original"), log), Bytes("new"));
    auto empty = MakePackage({{"data\\game.exe.kes", Kes(0xFFFFFFFF, {})}});
    EXPECT_EQ(Apply(empty, Bytes("abc"), log), Bytes(""));
    EXPECT_TRUE(log.empty());
}

TEST(ApplyPatchFileTest, CommandsOfZeroLengthMoveNothing) {
    auto package =
        MakePackage({{"data\\game.exe.kes", Kes(3, {0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 'Q'})}});
    std::vector<std::string> log;
    // 0x0000 copies nothing and 0x8000 skips nothing, so only 'Q' changes a byte.
    EXPECT_EQ(Apply(package, Bytes("abc"), log), Bytes("Qbc"));
}

TEST(ApplyPatchFileTest, CopyAfterSkippingPastTheEndFillsTheGapWithZeros) {
    auto package =
        MakePackage({{"data\\game.exe.kes", Kes(2, {0x02, 0x80, 0x03, 0x80, 0x01, 0x00, 'Z'})}});
    std::vector<std::string> log;
    // Skip 2 reaches the end and skip 3 moves to offset 5, so 'Z' lands at 5 and offsets 2 to 4
    // become zeros.
    EXPECT_EQ(Apply(package, Bytes("AB"), log), Bytes(std::string("AB\0\0\0Z", 6)));
    auto trailingSkip = MakePackage({{"data\\game.exe.kes", Kes(2, {0x05, 0x80})}});
    // A skip with no copy after it does not grow the file.
    EXPECT_EQ(Apply(trailingSkip, Bytes("AB"), log), Bytes("AB"));
}

TEST(ApplyPatchFileTest, ReplacementBeatsPatchWithoutSizeCheck) {
    auto package = MakePackage({{"data\\game.exe.kes", Kes(100, {0x01, 0x00, 'x'})},
                                {"data\\game.exe.ker", Bytes("replaced")}});
    std::vector<std::string> log;
    // The .ker entry wins, so the .kes header of 100 is never checked and nothing is logged.
    EXPECT_EQ(Apply(package, Bytes("abc"), log), Bytes("replaced"));
    EXPECT_TRUE(log.empty());
}

struct StoreCase {
    const char* label;
    std::vector<PackageFile> files;
    int store;
    std::string expected;
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.label; }

class ApplyPatchFileStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ApplyPatchFileStoreTest, PicksTheEntryOfTheEdition) {
    const StoreCase& c = GetParam();
    std::vector<std::string> log;
    // Package order does not matter: kStoreGog tries the "_gog\" entry first and falls back to the
    // plain one, while kStoreSteam ignores "_gog\" entries.
    EXPECT_EQ(Apply(MakePackage(c.files), Bytes("abc"), log, c.store), Bytes(c.expected));
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Editions, ApplyPatchFileStoreTest,
    ::testing::Values(
        StoreCase{
            "GogReplacementFirst",
            {{"data\\game.exe.ker", Bytes("steam")}, {"_gog\\data\\game.exe.ker", Bytes("gog")}},
            kStoreGog,
            "gog"},
        StoreCase{
            "GogFallsBackToPlain", {{"data\\game.exe.ker", Bytes("steam")}}, kStoreGog, "steam"},
        StoreCase{
            "SteamIgnoresGog",
            {{"_gog\\data\\game.exe.ker", Bytes("gog")}, {"data\\game.exe.ker", Bytes("steam")}},
            kStoreSteam,
            "steam"},
        StoreCase{"GogPatchFirst",
                  {{"data\\game.exe.kes", Kes(3, {0x01, 0x00, 's'})},
                   {"_gog\\data\\game.exe.kes", Kes(3, {0x01, 0x00, 'g'})}},
                  kStoreGog,
                  "gbc"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ApplyPatchFileTest, WithoutAnyEntryTheFileIsKeptAndOneLineSaysSo) {
    auto package = MakePackage({{"data\\other.exe.kes", Kes(3, {0x01, 0x00, 'x'})}});
    std::vector<std::string> log;
    // With neither entry the file is returned as it was, and exactly one line is logged.
    EXPECT_EQ(Apply(package, Bytes("abc"), log), Bytes("abc"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Cp1251ToUtf8(log[0]),
              "В пакете перевода нет файла для data\\game.exe (.ker или .kes); файл оставлен без "
              "изменений.");
}

struct DamageCase {
    const char* label;
    std::vector<uint8_t> kes;
    const char* problem;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.label; }

class ApplyPatchFileDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ApplyPatchFileDamageTest, FailsNamingTheEntry) {
    const DamageCase& c = GetParam();
    auto package = MakePackage({{"data\\game.exe.kes", c.kes}});
    std::vector<std::string> log;
    try {
        Apply(package, Bytes("abc"), log);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        std::string message = error.what();
        // The message must name the entry as well as the problem.
        EXPECT_NE(message.find("data\\game.exe.kes"), std::string::npos) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
}

// A patch may add at most its own size past the untranslated end: this one
// is 4 + 2 * 20 + 3 bytes long and asks for 20 skips of 32767.
std::vector<uint8_t> RunawayGap() {
    std::vector<uint8_t> commands;
    // 0xFFFF is a skip of 32767, so the twenty skips ask for 655340 bytes past a 47-byte patch.
    for (int i = 0; i < 20; ++i) commands.insert(commands.end(), {0xFF, 0xFF});
    commands.insert(commands.end(), {0x01, 0x00, 'x'});
    return Kes(3, commands);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ApplyPatchFileDamageTest,
    ::testing::Values(DamageCase{"CopyPastTheEnd", Kes(3, {0x01, 0x00, 'x', 0x05, 0x00, 'y', 'z'}),
                                 "copy of 5 bytes at offset 7 runs past the end"},
                      DamageCase{"TrailingOddByte", Kes(3, {0x01, 0x00, 'x', 0x01}),
                                 "lone byte at offset 7"},
                      DamageCase{"ShortHeader", {0x03, 0x00}, "too short for its 4-byte header"},
                      DamageCase{"RunawayGap", RunawayGap(), "more than the untranslated size"}),
    [](const auto& info) { return std::string(info.param.label); });

// Entry names are Windows-1251 bytes; error messages are UTF-8.
TEST(ApplyPatchFileTest, DamageNamesACyrillicEntryInUtf8) {
    auto package = MakePackage({{Utf8ToCp1251("data\\игра.exe.kes"), {0x03, 0x00}}});
    std::vector<std::string> log;
    ExpectError(
        [&] {
            ApplyPatchFile(package, Source(Bytes("abc")), Utf8ToCp1251("data\\игра.exe"), log,
                           kStoreSteam);
        },
        "patch entry \"data\\игра.exe.kes\"");
}

TEST(ReplaceFromPackageTest, EmptiesTheTargetAndWritesTheReplacement) {
    auto package = MakePackage(
        {{"data\\game.exe.ker", Bytes("new")}, {"_gog\\data\\game.exe.ker", Bytes("gog")}});
    MemoryStream target(Bytes("old and longer content"));
    target.Seek(4, SeekOrigin::Begin);
    std::vector<std::string> log;
    // The whole content is replaced whatever the position was, and the same stream is returned.
    Stream& result = ReplaceFromPackage(package, target, "data\\game.exe", kStoreSteam, log);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(std::vector<uint8_t>(target.Bytes().begin(), target.Bytes().end()), Bytes("new"));

    // The same target is now written from the "_gog\" entry.
    ReplaceFromPackage(package, target, "data\\game.exe", kStoreGog, log);
    EXPECT_EQ(std::vector<uint8_t>(target.Bytes().begin(), target.Bytes().end()), Bytes("gog"));
    EXPECT_TRUE(log.empty());
}

TEST(ReplaceFromPackageTest, WithoutReplacementTheTargetIsLeftAsItWas) {
    auto package = MakePackage({{"data\\game.exe.kes", Kes(3, {})}});
    MemoryStream target(Bytes("untouched"));
    target.Seek(4, SeekOrigin::Begin);
    std::vector<std::string> log;
    ReplaceFromPackage(package, target, "data\\game.exe", kStoreSteam, log);
    // ReplaceFromPackage does not use .kes entries, so the target is not touched at all; its
    // position stays 4.
    EXPECT_EQ(std::vector<uint8_t>(target.Bytes().begin(), target.Bytes().end()),
              Bytes("untouched"));
    EXPECT_EQ(target.Position(), 4u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Cp1251ToUtf8(log[0]),
              "В пакете перевода нет файла data\\game.exe.ker; файл оставлен без изменений.");
}

struct MagicCase {
    const char* label;
    std::string bytes;
    int start;
    int expected;
};

void PrintTo(const MagicCase& c, std::ostream* out) { *out << c.label; }

class DetectTableMagicTest : public ::testing::TestWithParam<MagicCase> {};

// DetectTableMagic answers 27 only when "armp" and four zero bytes start at the current position,
// otherwise 0. The expected position check means it seeks back after looking.
TEST_P(DetectTableMagicTest, AnswersAndKeepsThePosition) {
    const MagicCase& c = GetParam();
    MemoryStream stream(Bytes(c.bytes));
    stream.Seek(c.start, SeekOrigin::Begin);
    EXPECT_EQ(DetectTableMagic(stream), c.expected);
    EXPECT_EQ(stream.Position(), static_cast<uint64_t>(c.start));
}

using std::string_literals::operator""s;

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectTableMagicTest,
    ::testing::Values(MagicCase{"Table", "armp\0\0\0\0rest"s, 0, 27},
                      MagicCase{"ExactlyEightBytes", "armp\0\0\0\0"s, 0, 27},
                      MagicCase{"TableAfterOtherData", "xyarmp\0\0\0\0"s, 2, 27},
                      MagicCase{"NonZeroWord", "armp\0\0\0\1"s, 0, 0},
                      MagicCase{"NonZeroFirstByteOfWord", "armp\1\0\0\0"s, 0, 0},
                      MagicCase{"OtherMagic", "armq\0\0\0\0"s, 0, 0},
                      MagicCase{"SevenBytes", "armp\0\0\0"s, 0, 0},
                      MagicCase{"ShortOfTheMagic", "ar"s, 0, 0}, MagicCase{"Empty", ""s, 0, 0},
                      MagicCase{"AtTheEnd", "armp\0\0\0\0"s, 8, 0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace glossarion
