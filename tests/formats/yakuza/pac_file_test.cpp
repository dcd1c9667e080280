/*
 * Checks the two converters for "pac_" files: ImportPacFile rebuilds a file of records with two
 * blocks each, and ImportPacEncountFile rebuilds one whose blocks are listed by group and slot.
 * Each helper feeds the bytes through a MemoryStream together with a package of text files under
 * data\stage\db. It returns the output plus the progress bar's maximum and position. A block whose
 * text file is present is replaced by the converted message and any other block is copied, and
 * later blocks move to 4-byte boundaries with their offsets rewritten. Hand-spelled files pin
 * exact layouts, and damaged files must fail with the messages given.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/cp1251.h"
#include "common/endian.h"
#include "common/errors.h"
#include "formats/yakuza/message_builder.h"
#include "formats/patch/patch_test_support.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using msg_test::End;
using patch_test::MakePackage;
using test::ExpectError;

// Text files are looked up under this folder, in a subfolder named after the .bin file without its
// extension, such as data\stage\db\pac_talk\.
constexpr const char* kFolder = "data\\stage\\db\\";

std::vector<uint8_t> U(std::string_view text) { return {text.begin(), text.end()}; }

struct Converted {
    std::vector<uint8_t> bytes;
    int64_t barMax = 0;
    int64_t barPosition = 0;
};

Converted ConvertPac(const std::vector<uint8_t>& file, int generation,
                     const std::vector<PackageFile>& packageFiles = {}) {
    TKesTntProgressBar bar;
    auto result = ImportPacFile(MakePackage(packageFiles), std::make_unique<MemoryStream>(file),
                                kFolder, "pac_talk.bin", bar, generation, false);
    return {patch_test::Contents(*result), bar.Max(), bar.Position()};
}

// Same as ConvertPac for pac_encount.bin, whose text files sit under data\stage\db\pac_encount\.
Converted ConvertEncount(const std::vector<uint8_t>& file, int generation,
                         const std::vector<PackageFile>& packageFiles = {}) {
    TKesTntProgressBar bar;
    auto result =
        ImportPacEncountFile(MakePackage(packageFiles), std::make_unique<MemoryStream>(file),
                             kFolder, "pac_encount.bin", bar, generation, false);
    return {patch_test::Contents(*result), bar.Max(), bar.Position()};
}

// Two records: the first has only a first block, the second only a second
// one; blocks and strings are packed without alignment.
const std::vector<uint8_t> kPac = {
    0, 2, 0, 1, 0, 0, 0, 12, 0, 0, 0, 61,                 // R = 2, K = 1, P = 12, Q = 61
    'R', '0', 'a', 'b', 0, 0, 0, 52, 0, 0, 0, 0, 0, 5, 0, 0,   // first block at 52, 5 bytes
    'R', '1', 'c', 'd', 0, 0, 0, 0, 0, 0, 0, 57, 0, 0, 0, 4,   // second block at 57, 4 bytes
    'C', 'A', 'R', 'R', 'I', 'E', 'D', '!',                    // carried
    'A', 'A', 'A', 'A', 'A',                                   // 52
    'B', 'B', 'B', 'B',                                        // 57
    0, 0, 0, 65, 's', 't', 'r', 0,                             // string table at 61
};

TEST(PacFileTest, SpelledOutRebuildAlignsBlocksAndMovesTheStrings) {
    // Block A at 52 is already 4-aligned. Its 5 bytes end at 57, which pads to 60, so block B
    // moves by 3 and so does everything after it: Q goes from 61 to 64, and the string offset
    // inside the table goes from 65 to 68.
    const std::vector<uint8_t> expected = {
        0, 2, 0, 1, 0, 0, 0, 12, 0, 0, 0, 64,                  // Q = 64
        'R', '0', 'a', 'b', 0, 0, 0, 52, 0, 0, 0, 0, 0, 5, 0, 0,
        'R', '1', 'c', 'd', 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 4,   // at 60 now
        'C', 'A', 'R', 'R', 'I', 'E', 'D', '!',
        'A', 'A', 'A', 'A', 'A', 0, 0, 0,
        'B', 'B', 'B', 'B',
        0, 0, 0, 68, 's', 't', 'r', 0,
    };
    const Converted converted = ConvertPac(kPac, 1);
    EXPECT_EQ(converted.bytes, expected);
    EXPECT_EQ(converted.barMax, 2);
    EXPECT_EQ(converted.barPosition, 1);

    // Generation 3 carries 4 bytes after the record table, not 8.
    std::vector<uint8_t> third = ConvertPac(kPac, 3).bytes;
    // Record 0's first-block offset, bytes 16 to 19, drops from 52 to 48 (12 header + 32 record
    // table + 4 carried bytes), and the carried bytes keep only CARR.
    EXPECT_EQ(LoadBE32(&third[16]), 48u);
    EXPECT_EQ(std::vector<uint8_t>(third.begin() + 44, third.begin() + 53), U("CARRAAAAA"));
}

// A one-message file of the given generation; End gets the length of text.
std::vector<uint8_t> SmallMessageFile(int generation, const std::string& text) {
    msg_test::Recipe recipe;
    recipe.layout = MessageLayoutFor(generation);
    recipe.generation = generation;
    recipe.sections = {{{{text, {End(generation, static_cast<uint16_t>(text.size()))}}}, {}}};
    return msg_test::Build(recipe);
}

// Copies size bytes from offset; callers take both from the output's own record fields.
std::vector<uint8_t> Block(const std::vector<uint8_t>& file, uint32_t offset, uint32_t size) {
    return {file.begin() + offset, file.begin() + offset + size};
}

class PacTranslationTest : public testing::TestWithParam<int> {};

TEST_P(PacTranslationTest, BlocksWithTextFilesAreImportedTheOthersCopied) {
    const int generation = GetParam();
    const std::vector<uint8_t> first = SmallMessageFile(generation, "Hello");
    const std::vector<uint8_t> second = SmallMessageFile(generation, "World");
    // The second-block offset at 16 is filled in once the first block's size is known, and the
    // 0xCC fill of bytes 24 to 31 forms the carried bytes. The input puts the second block right
    // after the first, without alignment.
    std::vector<uint8_t> pac = {0, 1, 0, 0, 0, 0, 0, 8};  // R = 1, K = 0, P = 8
    const std::vector<uint8_t> record = {'R', 'E', 'C', '0', 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0};
    pac.insert(pac.end(), record.begin(), record.end());
    pac.resize(32, 0xCC);
    pac.insert(pac.end(), first.begin(), first.end());
    StoreBE32(&pac[16], static_cast<uint32_t>(pac.size()));
    pac.insert(pac.end(), second.begin(), second.end());
    StoreBE16(&pac[20], static_cast<uint16_t>(first.size()));
    StoreBE16(&pac[22], static_cast<uint16_t>(second.size()));

    // Only record 0's block 1 has a text file, given in CP1251; block 2 has none and must come out
    // byte for byte.
    const Converted converted = ConvertPac(
        pac, generation,
        {{"data\\stage\\db\\pac_talk\\pac_talk_0000_1.txt", U(Utf8ToCp1251("Привет"))}});
    const std::vector<uint8_t>& out = converted.bytes;
    const uint32_t firstAt = LoadBE32(&out[12]);
    const uint32_t secondAt = LoadBE32(&out[16]);
    EXPECT_EQ(firstAt, generation == 3 ? 28u : 32u);  // 4 carried bytes, not 8
    // The second block follows the converted first one, realigned to a multiple of 4.
    EXPECT_EQ(secondAt % 4, 0u);
    const std::vector<uint8_t> imported = Block(out, firstAt, LoadBE16(&out[20]));
    const MessageFile back = msg_test::Read(imported, MessageLayoutFor(generation), generation);
    const std::string russian = Utf8ToCp1251("Привет");
    // Generation 1 parses the line with half-width conversion, the others by their generation's
    // scheme; the expected text is whatever those parsers return for the same input.
    EXPECT_EQ(back.sections[0].messages[0].text,
              generation == 1 ? ParseMsgLineHalfWidth(russian).text
                              : ParseMsgLineByGeneration(russian, generation).text);
    EXPECT_EQ(Block(out, secondAt, LoadBE16(&out[22])), second);
    // With K = 0 there is no string table, so the second block ends the file.
    EXPECT_EQ(secondAt + second.size(), out.size());
}

INSTANTIATE_TEST_SUITE_P(Generations, PacTranslationTest, testing::Values(1, 3, 4),
                         [](const auto& info) {
                             return "Generation" + std::to_string(info.param);
                         });

TEST(PacFileTest, ImportedBlockPast65535BytesIsRefused) {
    msg_test::Recipe recipe;
    recipe.generation = 5;
    recipe.sections = {{{{"a", {End(5, 1)}}, {"b", {End(5, 1)}}}, {}}};
    const std::vector<uint8_t> block = msg_test::Build(recipe);
    // R = 1, K = 0, P = 8, and record 0's first block at 32, right after the 8 carried bytes. Its
    // size goes into the 16-bit field at 20, which caps a rebuilt block at 65535 bytes.
    std::vector<uint8_t> pac = {0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 32,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    StoreBE16(&pac[20], static_cast<uint16_t>(block.size()));
    pac.insert(pac.end(), block.begin(), block.end());
    // Two texts of 34000 bytes: each fits its message, together not the block.
    std::string line;
    // The CRLF below splits the text file into two lines, one for each message of the block.
    for (int i = 0; i < 17000; ++i) line += Utf8ToCp1251("я");
    ExpectError(
        [&] {
            ConvertPac(pac, 5, {{"data\\stage\\db\\pac_talk\\pac_talk_0000_1.txt",
                                 U(line + "\r\n" + line)}});
        },
        "data\\stage\\db\\pac_talk.bin: block 1 of record 0 would be 68");
}

TEST(PacFileTest, DamagedFilesAreRefused) {
    auto patched32 = [](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = kPac;
        StoreBE32(&bytes[at], value);
        return bytes;
    };
    std::vector<uint8_t> noNul = kPac;
    noNul.back() = 'x';
    const std::string name = "data\\stage\\db\\pac_talk.bin: ";
    // P = 200: the two 16-byte records would need bytes 200 to 231 of a 69-byte file.
    ExpectError([&] { ConvertPac(patched32(4, 200), 1); },
                name + "the record table (32 bytes at offset 200) runs past the end");
    // P = 8 puts the records inside the 12-byte header.
    ExpectError([&] { ConvertPac(patched32(4, 8), 1); },
                name + "the record table at offset 8 overlaps the header (12 bytes)");
    // Record 0's first block moved to 66: 66 + 5 passes the end at 69.
    ExpectError([&] { ConvertPac(patched32(16, 66), 1); },
                name + "block 1 of record 0 (5 bytes at offset 66) runs past the end");
    // The last string's terminator is replaced, so the scan for NUL reaches the end.
    ExpectError([&] { ConvertPac(noNul, 1); },
                name + "string 0 at offset 65 has no NUL before the end of the file");
    // 50 bytes cannot hold the 12-byte header, 32 bytes of records and 8 carried bytes, 52 in all.
    ExpectError([&] { ConvertPac(std::vector<uint8_t>(kPac.begin(), kPac.begin() + 50), 1); },
                name + "the record table and the bytes that follow it (52 bytes at offset 0)");
}

// One group; slot 0 lists an absent block and block 1, slot 1 lists block 2,
// slot 2 counts 5 blocks but has no list.
std::vector<uint8_t> EncountFile() {
    // Header: 16-bit group count 1, then ten more bytes. Group 0's record at 12 points at its slot
    // table at 20: 8 slots of 12 bytes (count, list offset, 4 more), 96 bytes ending at 116. The
    // lists at 116 and 124 hold 4-byte block offsets, numbered on across slots. Block 1 spans 128
    // to 132 and block 2 spans 133 to 135.
    std::vector<uint8_t> bytes(136, 0);
    std::copy_n("\x00\x01HEADERBYTE", 12, bytes.begin());
    std::copy_n("GRP0\x00\x00\x00\x14", 8, bytes.begin() + 12);  // slot table at 20
    StoreBE32(&bytes[20], 2);
    StoreBE32(&bytes[24], 116);
    StoreBE32(&bytes[32], 1);
    StoreBE32(&bytes[36], 124);
    StoreBE32(&bytes[44], 5);
    // Offset 0 marks block 0 as absent.
    StoreBE32(&bytes[116], 0);
    StoreBE32(&bytes[120], 128);
    StoreBE32(&bytes[124], 133);
    std::copy_n("AAAAABBB", 8, bytes.begin() + 128);
    return bytes;
}

TEST(PacEncountFileTest, SpelledOutRebuildSkipsAbsentBlocks) {
    const std::vector<uint8_t> source = EncountFile();
    const std::vector<uint8_t> expectedSource = {
        0, 1, 'H', 'E', 'A', 'D', 'E', 'R', 'B', 'Y', 'T', 'E',  // G = 1
        'G', 'R', 'P', '0', 0, 0, 0, 20,                        // slot table at 20
        0, 0, 0, 2, 0, 0, 0, 116, 0, 0, 0, 0,                   // slot 0: 2 blocks listed at 116
        0, 0, 0, 1, 0, 0, 0, 124, 0, 0, 0, 0,                   // slot 1: 1 block listed at 124
        0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0,                     // slot 2: no list
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                     // slots 3 to 7: empty
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 128,                               // block 0 absent, block 1 at 128
        0, 0, 0, 133,                                           // block 2 at 133
        'A', 'A', 'A', 'A', 'A', 'B', 'B', 'B',
    };
    // Keeps the helper and the spelled-out bytes in step before the rebuild is checked.
    ASSERT_EQ(source, expectedSource);

    // The tables and block 1 stay as they are. Block 2 moves from 133 to the next 4-byte boundary,
    // 136, with three zero bytes between, and its list entry at 124 is rewritten.
    std::vector<uint8_t> expected(source.begin(), source.begin() + 128);
    StoreBE32(&expected[124], 136);
    for (char c : std::string_view("AAAAA\0\0\0BBB", 11)) {
        expected.push_back(static_cast<uint8_t>(c));  // block 2 moves to 136
    }
    const Converted converted = ConvertEncount(source, 1);
    EXPECT_EQ(converted.bytes, expected);
    // The bar ends at its maximum of 3, with position equal to max.
    EXPECT_EQ(converted.barMax, 3);
    EXPECT_EQ(converted.barPosition, 3);
}

TEST(PacEncountFileTest, BlocksWithTextFilesAreImported) {
    const std::vector<uint8_t> message = SmallMessageFile(4, "Hi");
    std::vector<uint8_t> source = EncountFile();
    // Cutting at 133 drops BBB and appends the message in its place, so it is still block 2 and
    // still ends the file.
    source.resize(133);  // block 2 becomes the message file
    source.insert(source.end(), message.begin(), message.end());
    const Converted converted = ConvertEncount(
        source, 4, {{"data\\stage\\db\\pac_encount\\pac_encount_0002.txt", U("Da")}});
    const uint32_t at = LoadBE32(&converted.bytes[124]);
    EXPECT_EQ(at, 136u);
    const std::vector<uint8_t> imported(converted.bytes.begin() + at, converted.bytes.end());
    EXPECT_EQ(msg_test::Read(imported, MsgLayout::Second, 4).sections[0].messages[0].text, "Da");
}

TEST(PacEncountFileTest, DamagedFilesAreRefused) {
    const std::string name = "data\\stage\\db\\pac_encount.bin: ";
    auto patched = [](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = EncountFile();
        StoreBE32(&bytes[at], value);
        return bytes;
    };
    // Block offsets must rise: block 2 at 100 would come before block 1 at 128.
    ExpectError([&] { ConvertEncount(patched(124, 100), 1); },
                name + "block 2 at offset 100 lies before block 1 at offset 128");
    // Slot 1's list moved to 120 overlaps slot 0's two entries at 116 to 123.
    ExpectError([&] { ConvertEncount(patched(36, 120), 1); },
                name + "the block list of group 0, slot 0 and the block list of group 0, slot 1 "
                       "share bytes at offset 120");
    // Block 1 at 100 would sit inside the slot table and lists, which run to 128.
    ExpectError([&] { ConvertEncount(patched(120, 100), 1); },
                name + "the offset tables run to offset 128, past the first message block at 100");
    // A count of 2^30 four-byte entries is 4294967296 bytes; the message shows the full size
    // rather than a 32-bit wrap to 0.
    ExpectError([&] { ConvertEncount(patched(32, 0x40000000), 1); },
                name + "the block list of group 0, slot 1 (4294967296 bytes at offset 124)");
    // Slot table moved to 130: 130 + 96 passes the 136-byte file.
    ExpectError([&] { ConvertEncount(patched(16, 130), 1); },
                name + "the slot table of group 0 (96 bytes at offset 130) runs past the end");
}

}  // namespace
}  // namespace glossarion
