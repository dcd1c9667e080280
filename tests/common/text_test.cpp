#include "common/text.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using test::ExpectError;

struct ReplaceCase {
    const char* text;
    const char* oldText;
    const char* newText;
    const char* expected;
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, GivesTheCascadedResult) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceAll(c.text, c.oldText, c.newText), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    testing::Values(
        ReplaceCase{"abc", "", "x", "abc"},                // empty old: unchanged
        ReplaceCase{"abc", "b", "b", "abc"},               // old equal to new: unchanged
        ReplaceCase{"a b a", "a", "x", "x b x"},           // every occurrence
        ReplaceCase{"abbbb c", "ab", "a", "a c"},          // a replacement matches again
        ReplaceCase{"xaabb", "ab", "", "x"},               // removal exposes a new match
        ReplaceCase{"{k}{k}", "{k}", "\xea\xe0", "\xea\xe0\xea\xe0"},
        ReplaceCase{"aaa", "a", "aa", "aaaaaa"},           // new holds old: one pass
        ReplaceCase{"xay", "a", "bab", "xbaby"},           // new holds old: one pass
        ReplaceCase{"bbba", "ba", "ab", "abbb"},           // same length, cascades to the end
        ReplaceCase{"", "a", "b", ""}),
    [](const testing::TestParamInfo<ReplaceCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(ReplaceAllTest, StopsACascadeThatWouldNeverEndAndNamesThePair) {
    // "aab" -> "abbaa" -> "bbaabaa" -> ...: the text grows for ever.
    ExpectError([&] { ReplaceAll("aab", "ab", "bbaa"); }, "\"ab\"=\"bbaa\"");
}

TEST(TrimSpacesTest, RemovesOnlySpaceCharactersAtBothEnds) {
    EXPECT_EQ(TrimSpaces("  user \t "), "user \t");
    EXPECT_EQ(TrimSpaces("    "), "");
    EXPECT_EQ(TrimSpaces(u" \u0418\u043c\u044f "), u"\u0418\u043c\u044f");
}

TEST(SplitLinesTest, AcceptsCrLfAndLfAndKeepsEmptyLines) {
    EXPECT_EQ(SplitLines("a\r\n\nb\nc\r\n"), (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_EQ(SplitLines("last"), (std::vector<std::string>{"last"}));
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(NameValueTest, SplitsAtTheFirstEquals) {
    EXPECT_EQ(LineName("a=b=c"), "a");
    EXPECT_EQ(LineValue("a=b=c"), "b=c");
    EXPECT_EQ(LineName("bare"), "bare");
    EXPECT_EQ(LineValue("bare"), "");
}

}  // namespace
}  // namespace glossarion
