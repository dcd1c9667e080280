/*
 * Tests Unscramble, the position-and-key XOR that BuildMessageTable's entries pass through. They
 * also check the table entries that other parts read by fixed index, and WithServer, which moves
 * the server addresses onto another base URL.
 */
#include "common/message_table.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/unscramble.h"

namespace glossarion {
namespace {

TEST(UnscrambleTest, XorsEachByteWithItsPositionPlusTheKey) {
    // Key 1: the first byte is XORed with 2, the second with 3.
    EXPECT_EQ(Unscramble(1, std::string("\x02\x03", 2)), std::string("\0\0", 2));
    EXPECT_EQ(Unscramble(1, "AB"), (std::string{'A' ^ 2, 'B' ^ 3}));
    EXPECT_EQ(Unscramble(7, ""), "");
}

TEST(UnscrambleTest, WrapsTheMaskModulo256) {
    // Key 91, byte 200: (200 + 91) mod 256 = 35.
    std::string stored(200, '\0');
    EXPECT_EQ(static_cast<uint8_t>(Unscramble(91, stored)[199]), 35);
}

// Both passes XOR each byte with the same mask, so the second pass undoes the first for any key.
TEST(UnscrambleTest, IsItsOwnInverse) {
    std::string plain = "Content-Length:";
    EXPECT_EQ(Unscramble(60, Unscramble(60, plain)), plain);
}

TEST(MessageTableTest, HoldsTheNamesOtherPartsRelyOn) {
    auto table = BuildMessageTable();
    const TMessage& m = *table;
    EXPECT_EQ(m[kMsgIconPrefix], u"ICON_");
    EXPECT_EQ(m[kMsgPackagesFolder], u"Installers");
    EXPECT_EQ(m[kMsgPart2Suffix], u"_2.LRS");
    EXPECT_EQ(m[kMsgPart1Suffix], u"_1.LRS");
    EXPECT_EQ(m[kMsgNewProgramFile], u"Glossarion.exe.new");
    EXPECT_EQ(m[kMsgLengthHeader], u"Content-Length:");
    EXPECT_EQ(m[kMsgSteamRunPrefix], u"steam://rungameid/");
    EXPECT_EQ(m[kMsgLoginMethod], u"POST");
    EXPECT_EQ(m[kMsgSizeMethod], u"HEAD");
    EXPECT_EQ(m[kMsgDownloadMethod], u"GET");
    // Entry 20 is expected to be empty.
    EXPECT_EQ(m[20], u"");
}

TEST(MessageTableTest, UserTextsAreRussianAndAddressesUseTheServerConstant) {
    auto table = BuildMessageTable();
    EXPECT_EQ(Utf16ToUtf8((*table)[kMsgFinished]), "Готово.");
    std::string login = Utf16ToUtf8((*table)[kMsgLoginAddress]);
    // The login address is built on kDefaultServerUrl, so WithServer has a known prefix to
    // replace.
    EXPECT_TRUE(login.starts_with(kDefaultServerUrl)) << login;
    for (size_t page : {kMsgHomepage1, kMsgHomepage2, kMsgHomepageSteam, kMsgDonatePage}) {
        EXPECT_NE(Utf16ToUtf8((*table)[page]).find(".invalid/"), std::string::npos) << page;
    }
}

TEST(MessageTableTest, WithServerRetargetsEveryServerAddress) {
    auto table = WithServer(*BuildMessageTable(), "http://127.0.0.1:8080");
    for (size_t entry : {kMsgUpdateAddress, kMsgLoginAddress, kMsgDownloadAddressPrefix}) {
        EXPECT_TRUE(Utf16ToUtf8((*table)[entry]).starts_with("http://127.0.0.1:8080/")) << entry;
    }
    // Entries that are not addresses, such as the download method, are left as they were.
    EXPECT_EQ((*table)[kMsgDownloadMethod], u"GET");
}

}  // namespace
}  // namespace glossarion
