// Looking entries up by name and by folder, and reading them as lines with
// the substitutions.
#include <gtest/gtest.h>

#include <random>

#include "common/cp1251.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_test_support.h"

namespace glossarion {
namespace {

using package_test::Bytes;
using package_test::Text;

// Each entry's data is its own name, so reading an entry shows which one a lookup found. The
// header is 0.
TInstaller MakePackage(const std::vector<std::string>& names) {
    std::vector<PackageFile> files;
    for (const std::string& name : names) files.push_back({name, Bytes(name)});
    return ParsePackageBody(BuildPackageBody(0, files), "lookup test");
}

// Entry 4 is stored in CP1251, the encoding lookups compare in, and the Cyrillic cases below match
// it without regard to case.
const std::vector<std::string> kNames = {
    "Data\\Text\\menu.txt",           // 0
    "_gog\\Data\\Text\\menu.txt",     // 1
    "data\\text\\MENU.TXT",           // 2: same name as 0 but for case
    "Data\\Sound\\Voice\\a.bin",      // 3
    Utf8ToCp1251("Меню\\Пункт.txt"),  // 4
    "_gog\\only_gog.txt",             // 5
    "steam_only.txt",                 // 6
};

struct NameCase {
    std::string name;
    int store;
    int expected;
};

// Only whole names match: "menu.txt" and "Data\Text" find nothing. Under GOG a "_gog\" variant
// wins over the ordinary entry, and the bare name also finds a GOG-only file. Steam skips "_gog\"
// names entirely.
TEST(FindEntryTest, MatchesWholeNamesWithoutCaseAndPrefersGogVariantsForGog) {
    TInstaller package = MakePackage(kNames);
    const NameCase cases[] = {
        {"Data\\Text\\menu.txt", kStoreSteam, 0},
        {"DATA\\TEXT\\MENU.TXT", kStoreSteam, 0},  // first match in table order
        {"data\\text\\menu.txt", kStoreGog, 1},
        {"Data\\Sound\\Voice\\A.BIN", kStoreGog, 3},  // no GOG variant: the ordinary entry
        {"only_gog.txt", kStoreSteam, -1},            // Steam never looks at "_gog\" names
        {"only_gog.txt", kStoreGog, 5},
        {"steam_only.txt", kStoreGog, 6},
        {Utf8ToCp1251("меню\\пункт.TXT"), kStoreSteam, 4},
        {"Data\\Text", kStoreSteam, -1},
        {"menu.txt", kStoreSteam, -1},
        {"", kStoreGog, -1},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(FindEntry(package, c.name, c.store), c.expected)
            << c.name << " store " << c.store;
    }
}

// The folder part runs up to and including the last backslash and is searched for in every name,
// ignoring case. For example, "Sound\Voice\b.bin" gives "sound\voice\", found inside entry 3. "\x"
// gives "\", first found in entry 0. "a\b\" is all folder and matches nothing.
TEST(FindFolderEntryTest, FindsTheFirstEntryContainingTheFolderPartAnywhere) {
    TInstaller package = MakePackage(kNames);
    const std::pair<std::string, int> cases[] = {
        {"data\\TEXT\\other.txt", 0},
        {"Sound\\Voice\\b.bin", 3},  // inside a deeper path
        {"oice\\b.bin", 3},          // not even at a folder boundary
        {"ext\\x", 0},
        {"_GOG\\data\\x", 1},
        {"\\x", 0},
        {Utf8ToCp1251("МЕНЮ\\x"), 4},
        {"a\\b\\", -1},
        {"Data\\Music\\x.bin", -1},
        {"menu.txt", -1},  // no folder part
        {"", -1},
    };
    // Twice: the second round is answered from what the first one learned.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [path, expected] : cases) {
            EXPECT_EQ(FindFolderEntry(package, path), expected) << path << " round " << round;
        }
    }
}

// The reference scan is the rule itself: the first name, in table order, whose lowercased text
// contains the lowercased folder part. The fixed seed makes the run repeatable, and a four-letter
// alphabet of a, A, b and backslash makes matches and case folding frequent.
TEST(FindFolderEntryTest, AgreesWithAScanOfEveryName) {
    std::mt19937 random(1234);
    auto randomPath = [&random](size_t maxLength) {
        static constexpr char kLetters[] = {'a', 'A', 'b', '\\'};
        // The length is drawn from 0 to maxLength, so empty paths and paths without any backslash
        // are tested too.
        std::string path(std::uniform_int_distribution<size_t>(0, maxLength)(random), 'a');
        for (char& c : path) c = kLetters[random() % 4];
        return path;
    };
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(randomPath(12));
    TInstaller package = MakePackage(names);
    for (int i = 0; i < 2000; ++i) {
        std::string path = randomPath(8);
        size_t slash = path.rfind('\\');
        int expected = -1;
        if (slash != std::string::npos) {
            std::string folder = AnsiLowerCase(path.substr(0, slash + 1));
            for (size_t j = 0; j < names.size() && expected < 0; ++j) {
                if (AnsiLowerCase(names[j]).find(folder) != std::string::npos) {
                    expected = static_cast<int>(j);
                }
            }
        }
        EXPECT_EQ(FindFolderEntry(package, path), expected) << path;
    }
}

// Only -1 stands for an absent entry and reads as nothing. GetEntry refuses -1 as well as index 1
// in a one-entry table, and EntryBytes refuses -2.
TEST(PackageEntryTest, AbsentEntriesReadAsNothingAndOthersAreRefused) {
    TInstaller package = MakePackage({"a"});
    EXPECT_TRUE(EntryBytes(package, -1).empty());
    EXPECT_TRUE(ReadEntryLines(package, -1, true).empty());
    EXPECT_EQ(Text(EntryBytes(package, 0)), "a");
    EXPECT_THROW(GetEntry(package, 1), std::out_of_range);
    EXPECT_THROW(GetEntry(package, -1), std::out_of_range);
    EXPECT_THROW(EntryBytes(package, -2), std::out_of_range);
}

struct SubstitutionCase {
    const char* label;
    std::vector<std::string> pairs;
    std::string line;
    std::string expected;
};

void PrintTo(const SubstitutionCase& c, std::ostream* out) { *out << c.label; }

class SubstitutionTest : public ::testing::TestWithParam<SubstitutionCase> {};

// Each pair is split at its first '=' into name and value. An empty name, or a line with no '=',
// changes nothing.
TEST_P(SubstitutionTest, AppliesEveryPairInListOrder) {
    const SubstitutionCase& c = GetParam();
    EXPECT_EQ(ApplySubstitutions(c.pairs, c.line), c.expected);
}

// Outcomes fixed here: "ab=a" turns "xabbbby" into "xay", since the new "ab" pairs are replaced as
// well. A value that contains its own name, "k=kk", is applied once. Later pairs see what earlier
// ones produced, so list order changes the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubstitutionTest,
    ::testing::Values(SubstitutionCase{"Cascades", {"ab=a"}, "xabbbby ab", "xay a"},
                      SubstitutionCase{"LaterPairsSeeEarlierResults", {"x=y", "y=z"}, "xy", "zz"},
                      SubstitutionCase{"OrderMatters", {"y=z", "x=y"}, "xy", "yz"},
                      SubstitutionCase{"SplitAtTheFirstEquals", {"a=b=c"}, "a", "b=c"},
                      SubstitutionCase{"EmptyValueDeletes", {"{br}="}, "one{br}two", "onetwo"},
                      SubstitutionCase{
                          "LineWithoutEqualsIsNoPair", {"plain"}, "plain text", "plain text"},
                      SubstitutionCase{"EmptyNameChangesNothing", {"=x"}, "abc", "abc"},
                      SubstitutionCase{"ValueHoldingTheNameIsOnePass", {"k=kk"}, "k-k", "kk-kk"},
                      SubstitutionCase{"NoPairs", {}, "abc", "abc"}),
    [](const auto& info) { return std::string(info.param.label); });

// Both CRLF and a bare LF end a line, and a final line end adds no empty line. The package's own
// substitutions apply only when the last argument is true.
TEST(ReadEntryLinesTest, SplitsAtLineEndsAndAppliesSubstitutionsOnlyWhenAsked) {
    TInstaller package = ParsePackageBody(
        BuildPackageBody(0, {{"t.txt", Bytes("first\r\nabbb\nlast\r\n")}}), "lines");
    *package.substitutions = {"ab=a"};
    EXPECT_EQ(ReadEntryLines(package, 0, false),
              (std::vector<std::string>{"first", "abbb", "last"}));
    EXPECT_EQ(ReadEntryLines(package, 0, true), (std::vector<std::string>{"first", "a", "last"}));
    EXPECT_EQ(Text(EntryBytes(package, 0)), "first\r\nabbb\nlast\r\n");  // the data stays as it was
}

}  // namespace
}  // namespace glossarion
