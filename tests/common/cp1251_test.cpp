/*
 * Checks the Windows-1251 conversions used for the settings file and for package entry names.
 * Single bytes are converted in both directions, as are unmapped input, UTF-8 round trips with
 * malformed sequences, and case-insensitive comparison in both alphabets.
 */
#include "common/cp1251.h"

#include <gtest/gtest.h>

namespace glossarion {
namespace {

TEST(Cp1251Test, MapsTheCyrillicAndPunctuationRowsBothWays) {
    struct Row {
        unsigned char byte;
        char16_t unit;
    };
    const Row rows[] = {{0x41, u'A'},      {0xC0, u'\u0410'}, {0xFF, u'\u044F'},
                        {0xA8, u'\u0401'}, {0xB8, u'\u0451'}, {0x85, u'\u2026'},
                        {0x97, u'\u2014'}, {0xAB, u'\u00AB'}, {0xB9, u'\u2116'},
                        {0x88, u'\u20AC'}, {0xA0, u'\u00A0'}, {0x00, u'\0'}};
    // Each row must convert both ways, so the table checks the decoding and encoding tables
    // against each other.
    for (const Row& row : rows) {
        std::string byte(1, static_cast<char>(row.byte));
        EXPECT_EQ(Cp1251ToUtf16(byte), std::u16string(1, row.unit)) << int(row.byte);
        EXPECT_EQ(Utf16ToCp1251(std::u16string(1, row.unit)), byte) << int(row.byte);
    }
}

TEST(Cp1251Test, UndefinedByteGivesZeroAndUnmappableCharactersGiveQuestionMarks) {
    // A byte with no defined character decodes to U+0000 instead of throwing. Characters the code
    // page lacks each become one '?'.
    EXPECT_EQ(Cp1251ToUtf16("\x98"), std::u16string(1, u'\0'));
    EXPECT_EQ(Utf16ToCp1251(u"\u3042\u00E9"), "??");
}

TEST(Cp1251Test, Utf8RoundTripAndMalformedInput) {
    const std::string russian = "Перевод «ёлки» — №1";
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(russian)), russian);
    // A four-byte sequence goes through a surrogate pair and must come back byte for byte.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
    // A cut sequence and a lone continuation byte never swallow what follows.
    EXPECT_EQ(Utf8ToUtf16("\xD0"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\x80z"), u"\uFFFDz");
    EXPECT_EQ(Utf8ToUtf16("\xE2\x80z"), u"\uFFFD\uFFFDz");
}

TEST(Cp1251Test, AnsiComparisonIgnoresLetterCaseInBothAlphabets) {
    // Case folding covers Latin and Cyrillic letters, including Ё/ё, while backslashes and dots
    // are compared as they are.
    EXPECT_TRUE(AnsiSameText(Utf8ToCp1251("DATA\\Ёлка.PAR"), Utf8ToCp1251("data\\ёлка.par")));
    EXPECT_FALSE(AnsiSameText("data\\a", "data\\b"));
    EXPECT_EQ(AnsiLowerCase(Utf8ToCp1251("ЯЎЇ")), Utf8ToCp1251("яўї"));
}

}  // namespace
}  // namespace glossarion
