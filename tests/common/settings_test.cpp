/*
 * Tests Settings, the name=value line list kept in Glossarion.ini. It covers name lookup, updates
 * and removal, and saving and loading with CRLF line ends.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace glossarion {
namespace {

TEST(SettingsTest, NamesIgnoreLetterCaseAndEmptyValuesRemoveLines) {
    Settings settings({"UserName=Ivan", "HidePassword", "Kansai=0"});
    EXPECT_EQ(settings.Value("username"), "Ivan");
    // IndexOfName skips bare lines, which have no '='; IndexOfLine still finds them by whole-line
    // text, ignoring case.
    EXPECT_EQ(settings.IndexOfName("HIDEPASSWORD"), -1);  // a bare line has no name
    EXPECT_EQ(settings.IndexOfLine("hidepassword"), 1);
    settings.SetValue("KANSAI", "1");
    settings.SetValue("Store", "1");
    settings.SetValue("UserName", "");
    // An update keeps the line's place but takes the caller's spelling of the name, KANSAI. A new
    // name is appended at the end, and an empty value deletes the line.
    EXPECT_EQ(settings.Lines(), (std::vector<std::string>{"HidePassword", "KANSAI=1", "Store=1"}));
}

TEST(SettingsTest, SavesWindowsLineEndsAndLoadsThemBack) {
    auto path = std::filesystem::temp_directory_path() / "glossarion_settings_test.ini";
    Settings({"Installed_638970=0", "PackageDate_638970=\xc0"}).Save(path);
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
              "Installed_638970=0\r\nPackageDate_638970=\xc0\r\n");
    // Bytes above 0x7F pass through saving and loading unchanged; no code page conversion happens
    // here.
    EXPECT_EQ(Settings::Load(path).Value("packagedate_638970"), "\xc0");
    std::filesystem::remove(path);
    // A missing file loads as an empty list instead of failing.
    EXPECT_TRUE(Settings::Load(path).Lines().empty());
}

}  // namespace
}  // namespace glossarion
