/*
 * Checks the game text functions against fixed byte strings. They cover encoding one byte or a
 * whole line in the half-width and UTF-8 schemes, and parsing a line into shown text and function
 * records for each generation. They also cover the messages for bad markup, and MergeMsgFunctions,
 * InsertMsgFunction and DeleteMsgFunction. Expected bytes are compared as Hex strings so that a
 * failure prints every byte. Parse picks the parser a generation uses, and F spells the records
 * the cases expect.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/errors.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using test::ExpectError;

// Windows-1251 bytes of a UTF-8 literal, as package lines hold them.
std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// Each byte becomes two uppercase hex digits and a space; digits holds those three characters plus
// the terminator that snprintf writes.
std::string Hex(std::string_view bytes) {
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", c);
        out += digits;
    }
    return out;
}

TEST(GlyphTablesTest, EveryWideLetterOfBothSchemes) {
    struct Row {
        uint8_t byte;
        const char* halfWidth;
        const char* utf8;
    };
    const Row rows[] = {
        {0xC6, "\xC6\xB6", "\xC3\x86\xC2\xA6"}, {0xD4, "\xD4\xB7", "\xC3\x94\xC2\xB3"},
        {0xD8, "\xD8\xD9", "\xC3\x98\xC3\x99"}, {0xD9, "\xD8\xB9", "\xC3\x98\xC2\xA9"},
        {0xDA, "\xDA\xBA", "\xC3\x9A"},         {0xDB, "\xDC\xDB", "\xC3\x9B"},
        {0xDE, "\xDE\xBC", "\xC3\x9E\xC2\xBE"}, {0xE6, "\xE6\xB5", "\xC3\xA6\xC2\xB6"},
        {0xF4, "\xF4\xBD", "\xC3\xB4"},         {0xF8, "\xF8\xF9", "\xC3\xB8"},
        {0xF9, "\xF8\xBE", "\xC3\xB9\xC2\xB9"}, {0xFB, "\xFC\xFB", "\xC3\xBB"},
        {0xFE, "\xFE\xBF", "\xC3\xBE"},         {0xA8, "\xA8", "\xC2\xA8"},
        {0xAB, "\xAB", "\xC2\xAB"},             {0xB8, "\xB8", "\xC2\xB8"},
        {0xB9, "\xB9", "\xC2\xA3\xC2\xA4"},     {0xBB, "\xBB", "\xC2\xBB"},
        {0xC0, "\xC0", "\xC3\x80"},             {0xFF, "\xFF", "\xC3\xBF"},
        {0x96, "\x96", "\x96"},                 {'a', "a", "a"},
    };
    for (const Row& row : rows) {
        const std::string letter(1, static_cast<char>(row.byte));
        // The half-width encoder ends its result with a NUL, so the expected bytes get one
        // appended; the UTF-8 encoder adds none for an ordinary line.
        EXPECT_EQ(Hex(EncodeGameTextHalfWidth(letter)), Hex(std::string(row.halfWidth) + '\0'))
            << Hex(letter);
        EXPECT_EQ(Hex(EncodeGameTextUtf8(letter)), Hex(row.utf8)) << Hex(letter);
    }
}

TEST(EncodeGameTextTest, LinesInBothSchemes) {
    struct Case {
        const char* name;
        std::string line;
        std::string halfWidth;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", "", std::string(1, '\0'), ""},
        {"line breaks", "a{\\n}b\r\nc|d", std::string("a\r\nb\r\nc\r\nd\0", 11),
         "a\r\nb\r\nc\r\nd"},
        {"a byte by value", "{$41}{$fF}{$4}", std::string("{$41}{$fF}{$4}\0", 15),
         "A\xFF{$4}"},
        {"raw line", "{\\utf}\xC3\x80{\\n}x", std::string("\xC3\x80\r\nx\0", 6),
         std::string("\xC3\x80\r\nx\0", 6)},
        {"raw marker inside", "ab{\\utf}c", std::string("abc\0", 4), std::string("abc\0", 4)},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Hex(EncodeGameTextHalfWidth(test.line)), Hex(test.halfWidth)) << test.name;
        EXPECT_EQ(Hex(EncodeGameTextUtf8(test.line)), Hex(test.utf8)) << test.name;
    }
}

struct ParseCase {
    const char* name;
    int generation;
    std::string line;
    std::string text;
    std::vector<MsgFunction> functions;
};

// Generations 1 and 5 call their parsers directly and any other number goes through
// ParseMsgLineByGeneration, so the cases for generations 3 and 4 also cover that dispatch.
MsgLine Parse(const std::string& line, int generation) {
    switch (generation) {
        case 1: return ParseMsgLineHalfWidth(line);
        case 5: return ParseMsgLineUtf8(line);
        default: return ParseMsgLineByGeneration(line, generation);
    }
}

// Fills four fields of a default MsgFunction; a case such as the sign record sets any further
// field afterwards.
MsgFunction F(uint16_t type, uint16_t value, uint16_t position, uint16_t tagLength = 0) {
    MsgFunction f;
    f.type = type;
    f.value = value;
    f.position = position;
    f.tagLength = tagLength;
    return f;
}

// In every case the last record has type 0x101, or 0x100 in generation 3. Its position counts the
// line's slots: an ordinary letter takes one, colour tags take none, and the case names give the
// other rules. Tag records carry the tag's length in characters, 9 for <color:2> and 15 for
// <COLOR:Default>.
std::vector<ParseCase> ParseCases() {
    // The colour line is held as Windows-1251 bytes. Generation 1 returns those bytes as text,
    // while generations 4 and 5 return colourText instead.
    const std::string colourLine = W("<color:2>аб<COLOR:Default>.");
    const std::string colourText = "<color:2>\xC3\xA0\xC3\xA1<COLOR:Default>.";
    // In the pause case each record sits at the mark's slot: "a." at 2, the comma at 5 with value
    // 10, "c!" at 8 and "d?" at 11, the line's end. In generation 3 only the ! of ?! gets one, and
    // marks before a quote or bracket get none.
    return {
        {"empty, generation 1", 1, "", "", {F(0x101, 1, 0)}},
        {"empty, generation 3", 3, "", "", {F(0x100, 1, 0)}},
        {"empty, generation 4", 4, "", "", {F(0x101, 1, 0)}},
        {"empty, generation 5", 5, "", "", {F(0x101, 1, 0)}},
        {"a wide letter takes two slots", 1, W("Жук"), "\xC6\xB6\xF3\xEA", {F(0x101, 1, 4)}},
        {"wide letters in UTF-8", 5, W("Щ№ы"), "\xC3\x98\xC2\xA9\xB9\xC3\xBB", {F(0x101, 1, 4)}},
        {"colours, generation 1", 1, colourLine, W("<color:2>аб<COLOR:Default>."),
         {F(0x207, 2, 0, 9), F(0x208, 0, 2, 15), F(0x101, 1, 3)}},
        {"colours and a final stop, generation 5", 5, colourLine, colourText,
         {F(0x217, 2, 0, 9), F(0x218, 0, 2, 15), F(0x200, 20, 3), F(0x101, 1, 3)}},
        {"colours, generation 4", 4, colourLine, colourText,
         {F(0x204, 2, 0, 9), F(0x205, 0, 2, 15), F(0x200, 20, 3), F(0x101, 1, 3)}},
        {"a colour list", 3, "<color:255,0,0>a", "<color:255,0,0>a",
         {F(0x207, 255, 0, 15), F(0x100, 1, 1)}},
        {"pauses", 1, "a. b, c! d?", "a. b, c! d?",
         {F(0x209, 20, 2), F(0x209, 10, 5), F(0x209, 20, 8), F(0x209, 20, 11), F(0x101, 1, 11)}},
        {"no pause inside ?! or before a quote or bracket", 3, "a?! b!\xBB c!)",
         "a?! b!\xC2\xBB c!)", {F(0x201, 20, 3), F(0x100, 1, 11)}},
        {"a stop mid-word", 5, "a.b", "a.b", {F(0x101, 1, 3)}},
        {"line breaks", 1, "a{\\n}b\r\nc", "a\r\nb\r\nc", {F(0x101, 1, 5)}},
        {"any {\\x} breaks in generation 5", 5, "a{\\x}b{\\n}", "a\r\nb\r\n", {F(0x101, 1, 4)}},
        {"a speaker prefix", 3, W("{\\Кирю}: Да"), "\xC3\x84\xC3\xA0", {F(0x100, 1, 3)}},
        {"a speaker prefix is plain text in generation 5", 5, "{\\Kiryu}: a", "{\\Kiryu}: a",
         {F(0x101, 1, 11)}},
        {"a brace without \"}: \" is a brace", 1, "{\\x} a", "{\\x} a", {F(0x101, 1, 6)}},
        {"{$hh} and {;}", 4, "{$41}a{;}b", "Aab", {F(0x101, 1, 3)}},
        {"{$hh} is text in generation 1", 1, "{$41}", "{$41}", {F(0x101, 1, 5)}},
        {"a sign", 1, "<sign:1F>a", "<sign:1F>a",
         {[] {
              // The sign record is the only one here that also sets signValue, the hexadecimal
              // number from the tag.
              MsgFunction f = F(0x20F, 0, 0, 9);
              f.signValue = 0x1F;
              return f;
          }(),
          F(0x101, 1, 3)}},
        {"no sign record where the generation has none", 5, "<sign:1F>a", "<sign:1F>a",
         {F(0x101, 1, 3)}},
        {"italic takes no slot in generations 3 and 4", 4, "<italic>a</italic>b",
         "<italic>a</italic>b", {F(0x101, 1, 2)}},
        {"other tags take a slot", 1, "<italic>a<br>", "<italic>a<br>", {F(0x101, 1, 3)}},
        {"an unclosed tag runs to the end of the line", 1, "a<color:2. b", "a<color:2. b",
         {F(0x101, 1, 2)}},
        {"parentheses in generation 1", 1, "(a)", "(a)",
         {F(0x20E, 0, 0), F(0x20E, 1, 3), F(0x101, 1, 3)}},
        {"no parentheses in generation 5", 5, "(a)", "(a)", {F(0x101, 1, 3)}},
        {"the {L element", 4, W("{L:1;2;3;4;5;6;7|}Да"), "\xC3\x84\xC3\xA0",
         {{0x207, 1, 2, 3, 4, 5, 6, 7}, F(0x101, 1, 2)}},
        {"{L is text in generation 5", 5, "{L:1|}", "{L:1|}", {F(0x101, 1, 6)}},
    };
}

// Records are compared whole with ==, so order and every field matter. The {L case spells its
// record by brace initialisation: type 0x207 followed by the element's seven numbers.
TEST(ParseMsgLineTest, TextsAndFunctionRecords) {
    for (const ParseCase& test : ParseCases()) {
        const MsgLine parsed = Parse(test.line, test.generation);
        EXPECT_EQ(Hex(parsed.text), Hex(test.text)) << test.name;
        EXPECT_EQ(parsed.functions, test.functions) << test.name;
    }
}

// Where a message names a character, it is the 1-based index at which the bad markup starts: 3 for
// the < in ab<color:red> and 2 for the {L after 'a'. A colour must be decimal from 0 to 65535, and
// {L needs exactly seven decimal numbers, so none, three or eight fail.
TEST(ParseMsgLineTest, BadMarkupSaysWhatAndWhere) {
    struct Case {
        int generation;
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {1, "ab<color:red>", "character 3: colour \"red\" is not a decimal number"},
        {5, "<color:70000>", "colour \"70000\" is not a decimal number from 0 to 65535"},
        {1, "<sign:xyz>", "character 1: sign \"xyz\" is not a hexadecimal number"},
        {3, "a{L:1;2;3;4;5;6;7", "character 2: the \"{L\" element has no closing \"|}\""},
        {3, "{L", "the \"{L\" element has no closing \"|}\""},
        {3, "{L:|}", "needs exactly 7 numbers"},
        {4, "{L:1;2;3|}", "needs exactly 7 numbers"},
        {4, "{L:1;2;3;4;5;6;7;8|}", "needs exactly 7 numbers"},
        {4, "{L:1;2;3;x;5;6;7|}", "\"{L\" field \"x\" is not a decimal number"},
    };
    for (const Case& test : cases) {
        // SCOPED_TRACE labels any failure in this iteration with the line being parsed.
        SCOPED_TRACE(test.line);
        ExpectError([&] { Parse(test.line, test.generation); }, test.message);
    }
}

// Type 0x300 appears in no parse result above, and merging keeps such records, moving them only
// when they sit at or past the old end.
MsgFunction Other(uint16_t position) { return F(0x300, 7, position); }

TEST(MergeMsgFunctionsTest, MarkupIsReplacedAndTheEndMoves) {
    struct Case {
        const char* name;
        int generation;
        std::vector<MsgFunction> current;
        std::vector<MsgFunction> fresh;
        std::vector<MsgFunction> merged;
    };
    // In the first case every markup record of the old list goes, including the 0x20F that the
    // fresh list lacks; Other(2) stays and the fresh records join it by position. Old records at
    // or past the old end move to the new end, while fresh ones keep their place unless they lie
    // past the new end. A fresh {L record overwrites every current record of its type. Generation
    // 1 keeps its current 0x200 record and ignores the fresh one, and generation 5 keeps 0x20E and
    // 0x20F.
    const Case cases[] = {
        {"old markup goes, new markup goes in by position", 1,
         {F(0x207, 3, 0), F(0x209, 20, 3), Other(2), F(0x20F, 0, 4), F(0x101, 1, 5)},
         {F(0x207, 2, 1), F(0x209, 20, 4), F(0x101, 1, 7)},
         {F(0x207, 2, 1), Other(2), F(0x209, 20, 4), F(0x101, 1, 7)}},
        {"records at the old end move, later ones are cut back", 1,
         {Other(5), Other(9), F(0x101, 1, 5)},
         {F(0x101, 1, 4)},
         {Other(4), Other(4), F(0x101, 1, 4)}},
        {"a new record at the old end stays where the line put it", 5,
         {F(0x101, 1, 5)},
         {F(0x200, 20, 5), F(0x101, 1, 8)},
         {F(0x200, 20, 5), F(0x101, 1, 8)}},
        {"a record past the new end goes just before the end", 1,
         {F(0x101, 1, 2)},
         {F(0x209, 20, 3), F(0x101, 1, 2)},
         {F(0x209, 20, 2), F(0x101, 1, 2)}},
        {"the literal record replaces every one of its type", 4,
         {{0x207, 9, 9, 0, 9, 9, 9, 9}, {0x207, 8, 8, 1, 8, 8, 8, 8}, F(0x101, 1, 2)},
         {{0x207, 1, 2, 1, 4, 5, 6, 7}, F(0x101, 1, 2)},
         {{0x207, 1, 2, 1, 4, 5, 6, 7}, {0x207, 1, 2, 1, 4, 5, 6, 7}, F(0x101, 1, 2)}},
        {"generation 1 writes no literal records", 1,
         {{0x200, 9, 9, 0, 9, 9, 9, 9}, F(0x101, 1, 2)},
         {{0x200, 1, 2, 1, 4, 5, 6, 7}, F(0x101, 1, 2)},
         {{0x200, 9, 9, 0, 9, 9, 9, 9}, F(0x101, 1, 2)}},
        {"generation 5 keeps records of types it has no markup for", 5,
         {F(0x20E, 0, 1), F(0x20F, 0, 1), F(0x101, 1, 2)},
         {F(0x101, 1, 2)},
         {F(0x20E, 0, 1), F(0x20F, 0, 1), F(0x101, 1, 2)}},
    };
    for (const Case& test : cases) {
        std::vector<MsgFunction> current = test.current;
        // MergeMsgFunctions rewrites its first argument in place, so each case works on a copy.
        MergeMsgFunctions(current, test.fresh, test.generation);
        EXPECT_EQ(current, test.merged) << test.name;
    }
}

// InsertMsgFunction keeps the list ordered by position, so F(0x1, 0, 2) lands between the two
// records at 1 and the one at 4. DeleteMsgFunction removes by index and throws std::out_of_range
// for an index not below the size, here 3 of 3.
TEST(MergeMsgFunctionsTest, InsertAndDelete) {
    std::vector<MsgFunction> list;
    InsertMsgFunction(list, Other(4));
    EXPECT_EQ(list, std::vector<MsgFunction>{Other(4)});
    InsertMsgFunction(list, Other(1));  // before every record
    InsertMsgFunction(list, Other(1));  // after equal positions
    InsertMsgFunction(list, F(0x1, 0, 2));
    EXPECT_EQ(list, (std::vector<MsgFunction>{Other(1), Other(1), F(0x1, 0, 2), Other(4)}));
    DeleteMsgFunction(list, 2);
    EXPECT_EQ(list, (std::vector<MsgFunction>{Other(1), Other(1), Other(4)}));
    EXPECT_THROW(DeleteMsgFunction(list, 3), std::out_of_range);
}

}  // namespace
}  // namespace glossarion
