/*
 * Tests reading and rebuilding message files of both layouts. Files come as hand-spelled byte
 * arrays or from msg_test::Build, are imported through an in-memory package that may hold a text
 * file beside them, and the result is compared byte for byte or read back with ReadMessageFile.
 * Text files hold optional label lines ("Lbl_N: name") followed by one line per message in section
 * order; without one the import returns the file unchanged. Further cases check the error text for
 * bad text files, oversized translations, truncated or damaged files and offsets shared so often
 * that they claim far more data than the file holds.
 */
#include <gtest/gtest.h>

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

constexpr const char* kMsgName = "data\\stage\\talk.msg";
constexpr const char* kTextName = "data\\stage\\talk.txt";

// Test strings are written in UTF-8 and turned into Windows-1251 bytes, the encoding the text
// files here use.
std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::vector<uint8_t> U(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Import(const std::vector<uint8_t>& file, int generation,
                            const std::vector<PackageFile>& packageFiles,
                            const char* name = kMsgName) {
    const TInstaller package = MakePackage(packageFiles);
    auto source = std::make_unique<MemoryStream>(file);
    // Second-layout generations go through ImportMessageFileByGeneration, the others through
    // ImportMessageFile; Contents then expects the rebuilt stream at position 0 and reads it
    // whole.
    std::unique_ptr<Stream> result =
        MessageLayoutFor(generation) == MsgLayout::Second
            ? ImportMessageFileByGeneration(package, std::move(source), name, generation, false)
            : ImportMessageFile(package, std::move(source), name, generation, false);
    return patch_test::Contents(*result);
}

std::vector<uint8_t> Translate(const std::vector<uint8_t>& file, int generation,
                               const std::string& lines) {
    // The text file is stored under kTextName, the message file's name with ".txt" in place of
    // ".msg".
    return Import(file, generation, {{kTextName, U(lines)}});
}

// A first-layout file as a rebuild lays it out: head, section record,
// message table, function tables, section block, texts, padding, extra
// block, label table and names, trailing block.
const std::vector<uint8_t> kFirstLayout = {
    'M', 'S', 'G', 1, 0xAA, 0xBB, 0xCC, 0xDD,  // header bytes, S = 1
    0, 0, 0, 124,                              // X
    0x12, 0x34, 0, 1,                          // header word, L = 1
    0, 0, 0, 128,                              // T
    0, 0, 0, 137,                              // Z
    0, 0, 0, 112, 0, 0, 0, 40, 0x77, 2, 1, 2, 3, 4, 5, 6,  // B, M, byte, N = 2, six bytes
    0, 2, 1, 0x30, 0, 0, 0, 116, 0, 0, 0, 64,  // "Hi", one function
    0, 2, 2, 0x31, 0, 0, 0, 119, 0, 0, 0, 80,  // "Yo", two functions
    1, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,     // end at 2
    2, 9, 0, 20, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,    // pause 20 at 1
    1, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,     // end at 2
    'B', 'L', 'K', '!',                                 // section block
    'H', 'i', 0, 'Y', 'o', 0, 0, 0,                     // texts, padding
    'E', 'X', 'T', 'R',                                 // extra block
    0, 0, 0, 132, 'l', 'b', 'l', '0', 0,                // labels
    'T', 'A', 'I', 'L',                                 // trailing block
};

TEST(MessageFileTest, FirstLayoutSpelledOut) {
    // With no text file the import gives back the same bytes.
    EXPECT_EQ(Import(kFirstLayout, 1, {}), kFirstLayout);

    // Texts of three and eleven bytes where there were two and two, and a label name one byte
    // longer, move the later blocks: X 124 to 132, T 128 to 136, Z 137 to 146.
    const std::vector<uint8_t> translated = {
        'M', 'S', 'G', 1, 0xAA, 0xBB, 0xCC, 0xDD,
        0, 0, 0, 132,       // X
        0x12, 0x34, 0, 1,
        0, 0, 0, 136,       // T
        0, 0, 0, 146,       // Z
        0, 0, 0, 112, 0, 0, 0, 40, 0x77, 2, 1, 2, 3, 4, 5, 6,
        0, 3, 1, 0x30, 0, 0, 0, 116, 0, 0, 0, 64,
        0, 11, 2, 0x31, 0, 0, 0, 120, 0, 0, 0, 80,
        1, 1, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,    // end moved to 3
        2, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0,    // colour 2 at 0, tag of 9 bytes
        1, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,    // end at 2
        'B', 'L', 'K', '!',
        0xC6, 0xB6, '.', 0,                                 // "Ж."
        '<', 'c', 'o', 'l', 'o', 'r', ':', '2', '>', 0xC4, 0xE0, 0,  // "<color:2>Да"
        'E', 'X', 'T', 'R',
        0, 0, 0, 140, 0xCC, 0xE5, 0xF2, 0xEA, 0xE0, 0,      // "Метка"
        'T', 'A', 'I', 'L',
    };
    // One label line for label 0, then one line per message; the second line's markup becomes a
    // colour record in place of the pause.
    EXPECT_EQ(Translate(kFirstLayout, 1, W("Lbl_0: Метка\r\nЖ.\r\n<color:2>Да\r\n")), translated);
}

// A generation-4 file: the head up to the section table (whose offset is
// the word at 28) is carried whole.
const std::vector<uint8_t> kSecondLayout = {
    'M', 'E', 'S', 'S', 'A', 'G', 'E', '2', 1, 2, 3, 4,
    0, 0, 0, 108,                                         // X
    0, 1, 0, 1,                                           // one extra record, L = 1
    0, 0, 0, 124,                                         // T
    0xC1, 0xC2, 0xC3, 0xC4,
    0, 0, 0, 32,                                          // section table
    0, 0, 0, 92, 0, 0, 0, 48, 1, 1, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5,  // one block entry
    0, 2, 2, 0x30, 0, 0, 0, 104, 0, 0, 0, 60,
    2, 7, 0, 9, 0, 9, 0, 0, 0, 9, 0, 9, 0, 9, 0, 9,      // literal record
    1, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,      // end at 2
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,  // section block
    'H', 'i', 0, 0,                                       // text, padding
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,       // extra block
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0, 0, 0, 128, 'L', '0', 0,                            // labels
};

TEST(MessageFileTest, SecondLayoutSpelledOut) {
    EXPECT_EQ(Import(kSecondLayout, 4, {}), kSecondLayout);

    // The second layout keeps the 32 bytes up to the section table as the head, a 12-byte section
    // block and one 16-byte extra record.
    const MessageFile file = msg_test::Read(kSecondLayout, MsgLayout::Second, 4);
    ASSERT_EQ(file.sections.size(), 1u);
    EXPECT_EQ(file.head, std::vector<uint8_t>(kSecondLayout.begin(), kSecondLayout.begin() + 32));
    EXPECT_EQ(file.sections[0].block.size(), 12u);
    EXPECT_EQ(file.extra.size(), 16u);

    // The braced markup gives a literal 0x207 record with the fields 1 to 7 in place of the old
    // one full of 9s.
    const std::vector<uint8_t> translated =
        Translate(kSecondLayout, 4, W("Lbl_0: Имя\r\n{L:1;2;3;4;5;6;7|}Да.\r\n"));
    const MessageFile back = msg_test::Read(translated, MsgLayout::Second, 4);
    const MsgMessage& message = back.sections[0].messages[0];
    EXPECT_EQ(message.text, "\xC3\x84\xC3\xA0.");
    EXPECT_EQ(message.functions, (std::vector<MsgFunction>{
                                     {0x207, 1, 2, 3, 4, 5, 6, 7},  // the line's literal record
                                     {0x200, 20, 0, 3},             // pause after the stop
                                     End(4, 3),
                                 }));
    EXPECT_EQ(back.labels, std::vector<std::string>{"\xC3\x88\xC3\xAC\xC3\xBF"});
    // A third function record and a longer text: the extra block moves from
    // 108 to 128 and the label table from 124 to 144.
    EXPECT_EQ(LoadBE32(&translated[12]), 128u);
    EXPECT_EQ(LoadBE32(&translated[20]), 144u);
    // The extra block's bytes themselves move unchanged.
    EXPECT_EQ(std::vector<uint8_t>(translated.begin() + 128, translated.begin() + 144),
              std::vector<uint8_t>(kSecondLayout.begin() + 108, kSecondLayout.begin() + 124));
}

// Three sections of two, zero and one messages, three messages in all as the error texts below
// count, with two labels; the 24-byte block is two 12-byte entries and the 32-byte extra block two
// 16-byte records, so the recipe suits both layouts. The 0x333 record is a kind no markup writes.
msg_test::Recipe SampleSpec(int generation) {
    const MsgFunctionTypes types = MsgFunctionTypesFor(generation);
    msg_test::Recipe recipe;
    recipe.layout = MessageLayoutFor(generation);
    recipe.generation = generation;
    recipe.sections = {
        {{{"Hi", {End(generation, 2)}},
          {"Yo, you", {{types.pause, 10, 0, 3}, {0x333, 1, 2, 3, 4, 5, 6, 7}, End(generation, 7)}}},
         std::vector<uint8_t>(24, 0xB1)},
        {{}, {}},
        {{{"Bye", {{types.colour, 4, 0, 0, 0, 9}, End(generation, 3)}}}, {}},
    };
    recipe.extra = std::vector<uint8_t>(32, 0xE1);
    recipe.labels = {"first", "second"};
    if (recipe.layout == MsgLayout::First) recipe.trailing = U("TAIL");
    return recipe;
}

// The expectation uses the half-width parser for generation 1, the UTF-8 parser for generation 5
// and ParseMsgLineByGeneration otherwise.
MsgLine ParseFor(int generation, const std::string& line) {
    if (generation == 1) return ParseMsgLineHalfWidth(line);
    if (generation == 5) return ParseMsgLineUtf8(line);
    return ParseMsgLineByGeneration(line, generation);
}

class MessageRebuildTest : public testing::TestWithParam<int> {};

TEST_P(MessageRebuildTest, TranslatedLinesReplaceTextsFunctionsAndLabels) {
    const int generation = GetParam();
    const msg_test::Recipe recipe = SampleSpec(generation);
    const std::vector<uint8_t> source = msg_test::Build(recipe);

    // Without a text file, or with an empty one, the file comes back as it was.
    EXPECT_EQ(Import(source, generation, {}), source);
    // An empty text file changes nothing either.
    EXPECT_EQ(Translate(source, generation, ""), source);

    const std::vector<std::string> lines = {W("Жди, друг!"), W("<color:3>Ю. Щи?"), W("Пока.")};
    // Only label 1 is renamed, so label 0 stays "first"; the fourth message line has no message to
    // go to and is dropped.
    const std::vector<uint8_t> translated =
        Translate(source, generation,
                  W("Lbl_1: Второй\r\n") + lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] +
                      "\r\nsurplus lines are ignored\r\n");

    // The rebuild is laid out exactly as the builder lays out the expected
    // content, so every offset in it is where it must be.
    msg_test::Recipe expected = recipe;
    size_t next = 0;
    // Lines are matched to messages in section order; the empty middle section takes none.
    for (msg_test::Section& section : expected.sections) {
        for (msg_test::Message& message : section.messages) {
            const MsgLine line = ParseFor(generation, lines[next++]);
            message.text = line.text;
            MergeMsgFunctions(message.functions, line.functions, generation);
        }
    }
    // Labels are encoded like texts for the generation; a trailing NUL from the encoder is dropped
    // because Build appends one.
    std::string label = generation == 1 ? EncodeGameTextHalfWidth(W("Второй"))
                                        : EncodeGameTextUtf8(W("Второй"));
    if (label.back() == '\0') label.pop_back();
    expected.labels[1] = label;
    EXPECT_EQ(translated, msg_test::Build(expected));

    const MessageFile back = msg_test::Read(translated, recipe.layout, generation);
    const MsgMessage& first = back.sections[0].messages[0];
    EXPECT_EQ(first.text, ParseFor(generation, lines[0]).text);
    // The last record, which the line's parse supplies, must survive the rebuild.
    EXPECT_EQ(first.functions.back(), ParseFor(generation, lines[0]).functions.back());
    // The record of a kind no markup writes stays, the old pause is gone.
    const MsgMessage& second = back.sections[0].messages[1];
    EXPECT_EQ(second.functions[1].type, 0x333);
    EXPECT_EQ(second.functions.front().type, MsgFunctionTypesFor(generation).colour);
}

INSTANTIATE_TEST_SUITE_P(Generations, MessageRebuildTest, testing::Values(1, 3, 4, 5),
                         [](const auto& info) {
                             // Generations 1 and 5 use the first layout, 3 and 4 the second.
                             return "Generation" + std::to_string(info.param);
                         });

TEST(MessageFileTest, LineWithoutTextKeepsTheFunctions) {
    msg_test::Recipe recipe = SampleSpec(5);
    const std::vector<uint8_t> source = msg_test::Build(recipe);
    // A line of markup alone is kept as literal text, and an empty line empties the text while the
    // message keeps its function records.
    const MessageFile back = msg_test::Read(Translate(source, 5, "<color:1>\r\n\r\nx\r\n"),
                                            MsgLayout::First, 5);
    EXPECT_EQ(back.sections[0].messages[0].text, "<color:1>");
    EXPECT_EQ(back.sections[0].messages[1].text, "");
    EXPECT_EQ(back.sections[0].messages[1].functions, recipe.sections[0].messages[1].functions);
}

TEST(MessageFileTest, BadTextFilesNameTheTextFile) {
    struct Case {
        const char* name;
        int generation;
        std::string lines;
        std::string message;
    };
    const std::string prefix = std::string(kTextName);
    const Case cases[] = {
        {"fewer lines than messages", 1, "Lbl_0: x\r\na\r\nb\r\n",
         prefix + " has 2 message lines after its labels, but the file has 3 messages"},
        {"fewer lines, second layout", 4, "a\r\n",
         prefix + " has 1 message lines after its labels, but the file has 3 messages"},
        {"a label outside the table", 1, "Lbl_0: x\r\nLbl_2: y\r\na\r\nb\r\nc\r\n",
         prefix + ", line 2: label 2 is outside the file's 2 labels"},
        {"a label number that is not decimal", 5, "Lbl_1a: y\r\na\r\nb\r\nc\r\n",
         prefix + ", line 1: the label number \"1a\" is not decimal"},
        {"a negative label number", 3, "Lbl_-1: y\r\na\r\nb\r\nc\r\n",
         prefix + ", line 1: the label number \"-1\" is not decimal"},
        {"a label line without a number", 1, "Lbl_ y\r\na\r\nb\r\nc\r\n",
         prefix + ", line 1: a label line needs its number"},
        {"a label line without \": \"", 1, "Lbl_1:y\r\na\r\nb\r\nc\r\n",
         prefix + ", line 1: a label line needs \": \""},
        {"bad markup", 1, "a\r\n<color:x>\r\nc\r\n",
         prefix + ", line 2: character 1: colour \"x\""},
        {"generation 0 has no line scheme", 0, "a\r\nb\r\nc\r\n",
         prefix + " cannot be applied to " + kMsgName + ": text generation 0"},
        {"nor has generation 2", 2, "a\r\nb\r\nc\r\n", prefix + " cannot be applied"},
        {"nor has generation 6", 6, "a\r\nb\r\nc\r\n", prefix + " cannot be applied"},
    };
    for (const Case& test : cases) {
        // Generations other than 3 and 4 get a first-layout file built for generation 1; every
        // file has three messages and two labels.
        const bool second = test.generation == 3 || test.generation == 4;
        const std::vector<uint8_t> source =
            msg_test::Build(SampleSpec(second ? test.generation : 1));
        SCOPED_TRACE(test.name);
        ExpectError([&] { Translate(source, test.generation, test.lines); }, test.message);
    }
}

TEST(MessageFileTest, RecordsTooSmallForTheTranslationAreRefused) {
    const std::vector<uint8_t> source = msg_test::Build(SampleSpec(1));
    std::string manyTags;
    // 300 colour tags and the end record make 301 function records, more than the one-byte count
    // in a message record holds.
    for (int i = 0; i < 300; ++i) manyTags += "<color:1>";
    ExpectError([&] { Translate(source, 1, manyTags + "\r\nb\r\nc\r\n"); },
                "section 0, message 0 would have 301 function records");
    // 40000 letters of two UTF-8 bytes each: few enough glyphs, too many bytes.
    std::string longLine;
    // 40000 letters of two UTF-8 bytes each give 80000 bytes, above the 65535 a 16-bit text length
    // holds.
    for (int i = 0; i < 40000; ++i) longLine += W("а");
    const std::vector<uint8_t> wide = msg_test::Build(SampleSpec(5));
    ExpectError([&] { Translate(wide, 5, longLine + "\r\nb\r\nc\r\n"); },
                "section 0, message 0 would have a text of 80000");
}

// Every cut of a valid file either still reads (the last block runs to the
// end) or fails with a FormatError; none reads past the data.
TEST(MessageFileTest, TruncatedFilesFailCleanly) {
    // Generations 1 and 3 cover both layouts; every prefix from empty to one byte short is read.
    for (int generation : {1, 3}) {
        const std::vector<uint8_t> source = msg_test::Build(SampleSpec(generation));
        for (size_t size = 0; size < source.size(); ++size) {
            const std::vector<uint8_t> cut(source.begin(), source.begin() + size);
            try {
                // A FormatError is the accepted failure; any other exception escapes and fails the
                // test.
                ReadMessageFile(cut, MessageLayoutFor(generation), generation, "cut");
            } catch (const FormatError&) {
            }
        }
    }
}

TEST(MessageFileTest, DamagedFilesSayWhatLiesWhere) {
    struct Case {
        const char* name;
        MsgLayout layout;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        StoreBE32(&bytes[at], value);
        return bytes;
    };
    std::vector<uint8_t> noNul = kFirstLayout;
    // The cut drops the NUL at 136 after the name "lbl0", and zeroing the word at 20 leaves no
    // trailing block to read.
    noNul.resize(136);  // the label name loses its NUL
    noNul[20] = noNul[21] = noNul[22] = noNul[23] = 0;
    std::vector<uint8_t> longText = kFirstLayout;
    // Byte 40 is the high byte of message 0's text length, now 0x0102 = 258, running from 116 past
    // the file's 141 bytes.
    longText[40] = 0x01;  // 258 bytes of text
    // Patched words in kFirstLayout: 28 is section 0's message table, 48 message 0's function
    // table, 24 the section block (ending where the texts start, 116), 8 the extra block (ending
    // at the label table, 128), 16 the label table and 20 the trailing block. In kSecondLayout, 28
    // is the section table, 36 the first record's message table, where 50 - 32 = 18 is no multiple
    // of 16, and 12 the extra block, whose 120 + 16 passes the file's 131 bytes.
    const Case cases[] = {
        {"message table", MsgLayout::First, patched(kFirstLayout, 28, 10000),
         "the message table of section 0 (24 bytes at offset 10000) runs past the end of the file "
         "(141 bytes)"},
        {"text", MsgLayout::First, longText,
         "the text of section 0, message 0 (258 bytes at offset 116) runs past the end"},
        {"function table", MsgLayout::First, patched(kFirstLayout, 48, 140),
         "the function table of section 0, message 0 (16 bytes at offset 140)"},
        {"section block", MsgLayout::First, patched(kFirstLayout, 24, 117),
         "the block of section 0 at offset 117 would end before it starts, at 116"},
        {"extra block", MsgLayout::First, patched(kFirstLayout, 8, 130),
         "the extra block at offset 130 would end before it starts, at 128"},
        {"label table", MsgLayout::First, patched(kFirstLayout, 16, 139),
         "the label table (4 bytes at offset 139)"},
        {"label name", MsgLayout::First, noNul,
         "the name of label 0 at offset 132 has no NUL before the end of the file"},
        {"trailing block", MsgLayout::First, patched(kFirstLayout, 20, 142),
         "the trailing block (0 bytes at offset 142)"},
        {"section table inside the header", MsgLayout::Second, patched(kSecondLayout, 28, 16),
         "the section table offset 16 lies inside the header (it must be at least 32)"},
        {"sections that do not fill the table", MsgLayout::Second, patched(kSecondLayout, 36, 50),
         "the first section's message table offset 50 does not lie a whole number"},
        {"section table past the end", MsgLayout::Second, patched(kSecondLayout, 28, 200),
         "the first section record (4 bytes at offset 204)"},
        {"extra block", MsgLayout::Second, patched(kSecondLayout, 12, 120),
         "the extra block (16 bytes at offset 120)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case is read as generation 4, and each expected text starts with the file name.
        ExpectError([&] { ReadMessageFile(test.bytes, test.layout, 4, "data\\x.msg"); },
                    "data\\x.msg: " + test.message);
    }
}

TEST(MessageFileTest, TextsSharedManyTimesOverAreRefused) {
    msg_test::Recipe recipe;
    // One first-layout section of 255 empty messages, the most a one-byte count holds.
    recipe.sections = {{std::vector<msg_test::Message>(255), {}}};
    std::vector<uint8_t> bytes = msg_test::Build(recipe);
    const size_t text = bytes.size();
    bytes.resize(bytes.size() + 65535, 'x');
    for (size_t k = 0; k < 255; ++k) {
        // The message table starts at 40, after the 24-byte header and one 16-byte record; every
        // record claims the same 65535 bytes at the end, 255 * 65535 = 16711425 bytes against a
        // 68891-byte file.
        StoreBE16(&bytes[40 + 12 * k], 65535);
        StoreBE32(&bytes[40 + 12 * k + 4], static_cast<uint32_t>(text));
    }
    ExpectError([&] { ReadMessageFile(bytes, MsgLayout::First, 1, "shared"); },
                "add up to more than 64 times its size");
}

// Sections of the second layout all pointing at one table of 255 empty
// messages: each costs 16 bytes of the file and 255 messages in memory.
TEST(MessageFileTest, MessageTablesSharedBySectionsAreRefused) {
    // The 1000 records from 32 fill the space up to the message table at 16032, which makes them
    // 1000 sections; each claims the 255 zeroed messages there, 255000 messages from 19092 bytes.
    constexpr uint32_t kTable = 32;
    constexpr uint32_t kSections = 1000;
    constexpr uint32_t kMessages = kTable + 16 * kSections;
    std::vector<uint8_t> bytes(kMessages + 255 * 12, 0);
    StoreBE32(&bytes[28], kTable);
    for (uint32_t i = 0; i < kSections; ++i) {
        StoreBE32(&bytes[kTable + 16 * i + 4], kMessages);
        bytes[kTable + 16 * i + 9] = 255;
    }
    ExpectError([&] { ReadMessageFile(bytes, MsgLayout::Second, 4, "shared"); },
                "add up to more than 64 times its size");
}

}  // namespace
}  // namespace glossarion
