/*
 * Checks the Steam lookup step by step: reading library paths from libraryfolders.vdf lines,
 * reading installdir from a manifest, searching the libraries for a game, and choosing the Linux
 * Steam folder. Lines are taken literally, with no unescaping and with a case-sensitive key. The
 * Steam folder is searched before the listed libraries, and the first manifest found ends the
 * search even when it has no installdir. The Steam folder is the first usual place under home that
 * holds steamapps.
 */
#include <gtest/gtest.h>

#include "location/KestrelSteam.h"
#include "location/fake_home.h"

namespace glossarion {
namespace {

using location_test::FakeHome;

TEST(SteamLinesTest, LibraryListLinesAreTakenAsRead) {
    struct Case {
        std::string line;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        // The value keeps its doubled backslashes: no unescaping.
        {"\t\"path\"\t\t\"D:\\\\SteamLibrary\"", {"D:\\\\SteamLibrary"}},
        {"\t\t\"path\"\t\t\"/home/me/Игры/Steam\"", {"/home/me/Игры/Steam"}},
        // "path" inside another key: the text from the sixth character on,
        // after its first quote, without quotes.
        {"\"apps_path\"\t\"E:/Games\"", {"\tE:/Games"}},
        {"\"Path\"\t\"F:/Games\"", {}},  // letter case matters
        {"\t\"label\"\t\t\"\"", {}},
        {"path", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryFoldersFromLines({c.line}), c.folders) << c.line;
    }
}

// A later installdir line replaces an earlier one; with none the result is nullopt.
TEST(SteamLinesTest, ManifestTakesTheLastInstallDirLine) {
    EXPECT_EQ(InstallDirFromLines({"\"AppState\"", "{", "\t\"installdir\"\t\t\"Yakuza 0\"", "}"}),
              "Yakuza 0");
    EXPECT_EQ(InstallDirFromLines({"\t\"installdir\"\t\t\"Old\"", "\t\"installdir\"\t\t\"New\""}),
              "New");
    EXPECT_EQ(InstallDirFromLines({"\t\"name\"\t\t\"Yakuza 0\""}), std::nullopt);
}

class SteamFolderTest : public FakeHome {
protected:
    // Writes one block per library, each with a path line and an empty label line.
    void LibraryList(const std::vector<std::string>& libraries) {
        std::string text = "\"libraryfolders\"\r\n{\r\n";
        for (size_t i = 0; i < libraries.size(); ++i) {
            text += "\t\"" + std::to_string(i) + "\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + libraries[i] +
                    "\"\r\n\t\t\"label\"\t\t\"\"\r\n\t}\r\n";
        }
        Write("Steam/config/libraryfolders.vdf", text + "}\r\n");
    }
    void Manifest(const std::string& library, const std::string& installDirLine) {
        Write(library + "/steamapps/appmanifest_638970.acf",
              "\"AppState\"\r\n{\r\n\t\"appid\"\t\t\"638970\"\r\n" + installDirLine + "}\r\n");
    }
};

TEST_F(SteamFolderTest, FirstLibraryWithTheManifestWins) {
    LibraryList({At("Steam"), At("LibA"), At("LibB")});
    Manifest("LibA", "\t\"installdir\"\t\t\"Yakuza 0\"\r\n");
    Manifest("LibB", "\t\"installdir\"\t\t\"Elsewhere\"\r\n");
    EXPECT_EQ(FindSteamGameFolderIn(At("Steam"), "638970"), At("LibA/steamapps/common/Yakuza 0"));

    // The Steam folder itself is searched first, before the list's copy of it.
    Manifest("Steam", "\t\"installdir\"\t\t\"In Steam\"\r\n");
    EXPECT_EQ(FindSteamGameFolderIn(At("Steam"), "638970"), At("Steam/steamapps/common/In Steam"));
}

// The first manifest is found in LibA and has no installdir, so LibB is never consulted.
TEST_F(SteamFolderTest, ManifestWithoutInstallDirEndsTheSearchEmpty) {
    LibraryList({At("LibA"), At("LibB")});
    Manifest("LibA", "");
    Manifest("LibB", "\t\"installdir\"\t\t\"Yakuza 0\"\r\n");
    EXPECT_EQ(FindSteamGameFolderIn(At("Steam"), "638970"), "");
}

// steamapps without a manifest, a list naming a library that has none, and an empty Steam folder
// all give "".
TEST_F(SteamFolderTest, NoManifestNoListOrNoSteamGiveNothing) {
    MakeFolder("Steam/steamapps");
    EXPECT_EQ(FindSteamGameFolderIn(At("Steam"), "638970"), "");
    LibraryList({At("LibA")});
    EXPECT_EQ(FindSteamGameFolderIn(At("Steam"), "638970"), "");
    EXPECT_EQ(FindSteamGameFolderIn("", "638970"), "");
}

// Each newly made folder wins because it is searched earlier: .local/share/Steam, then
// .steam/root, then the Flatpak folder, then the Snap folder.
TEST_F(SteamFolderTest, SteamFolderIsTheFirstUsualPlaceWithSteamapps) {
    EXPECT_EQ(FindLinuxSteamFolder(home_), "");
    MakeFolder("snap/steam/common/.local/share/Steam/steamapps");
    EXPECT_EQ(FindLinuxSteamFolder(home_), At("snap/steam/common/.local/share/Steam"));
    MakeFolder(".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps");
    EXPECT_EQ(FindLinuxSteamFolder(home_), At(".var/app/com.valvesoftware.Steam/.local/share/Steam"));
    MakeFolder(".local/share/Steam");  // no steamapps: not a Steam folder
    MakeFolder(".steam/root/steamapps");
    EXPECT_EQ(FindLinuxSteamFolder(home_), At(".steam/root"));
    MakeFolder(".local/share/Steam/steamapps");
    EXPECT_EQ(FindLinuxSteamFolder(home_), At(".local/share/Steam"));
}

}  // namespace
}  // namespace glossarion
