#include <gtest/gtest.h>

#include "common/errors.h"
#include "location/KestrelSteam.h"
#include "location/fake_home.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using test::ExpectError;

constexpr const char* kNativeList = ".config/heroic/gog_store/installed.json";
constexpr const char* kFlatpakList =
    ".var/app/com.heroicgameslauncher.hgl/config/heroic/gog_store/installed.json";

// Two entries, one for another game and one with the given app name and path.
std::string HeroicList(const std::string& appName, const std::string& path) {
    return R"({"installed": [{"platform": "windows", "is_dlc": false, "install_size": "20 GiB",
        "appName": "1", "install_path": "/games/Other"},
        {"executable": "Yakuza0.exe", "appName": ")" +
           appName + R"(", "install_path": ")" + path + R"(", "version": null}]})";
}

class HeroicTest : public location_test::FakeHome {};

TEST_F(HeroicTest, FindsTheGameInTheNativeOrFlatpakList) {
    EXPECT_EQ(FindHeroicGogFolder(home_, "1103602225"), "");
    Write(kFlatpakList, HeroicList("1103602225", "/games/Yakuza 0/"));
    EXPECT_EQ(FindHeroicGogFolder(home_, "1103602225"), "/games/Yakuza 0");
    Write(kNativeList, HeroicList("1103602225", "/home/me/Games/\\u042f\\u043a\\u0443\\u0434\\u0437\\u0430 0"));
    EXPECT_EQ(FindHeroicGogFolder(home_, "1103602225"), "/home/me/Games/Якудза 0");
    // A native list without the game leaves the Flatpak one to answer.
    Write(kNativeList, HeroicList("1951443960", "/games/Kiwami"));
    EXPECT_EQ(FindHeroicGogFolder(home_, "1103602225"), "/games/Yakuza 0");
    EXPECT_EQ(FindHeroicGogFolder(home_, "1453650568"), "");
}

TEST_F(HeroicTest, DamagedListIsAFormatErrorNamingTheFile) {
    // An unclosed array, a bad escape, an object in place of an array, a lone surrogate, 100
    // levels of nesting and trailing text.
    const std::string damaged[] = {
        R"({"installed": [{"appName": "1103602225", "install_path": "/games/Y0"})",
        R"({"installed": [{"appName": "1103602225", "install_path": "/games/Y0\q"}]})",
        R"({"installed": {"appName": "1103602225"}})",
        R"({"installed": [{"appName": "\ud800", "install_path": ""}]})",
        std::string(100, '[') + std::string(100, ']'),
        "{} trailing",
    };
    for (const std::string& text : damaged) {
        Write(kNativeList, text);
        SCOPED_TRACE(text);
        ExpectError([&] { FindHeroicGogFolder(home_, "1103602225"); }, "installed.json");
    }
}

}  // namespace
}  // namespace glossarion
