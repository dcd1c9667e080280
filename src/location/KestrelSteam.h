#pragma once
// Where a game is installed, from the game clients' own data. The Steam
// edition is found through the Steam client's library list and the game's
// manifest in one of the libraries; the GOG edition through the GOG client's
// per-game record. Results are folder paths in the platform's native text
// (UTF-8 on Linux) without a trailing separator; an empty text means the game
// was not found, and the caller says so.
//
// On Windows the clients' folders come from the registry. On Linux a
// stand-in answers the same questions from the clients' Linux data: the
// Steam folder is the first usual place (native, Flatpak, Snap) that holds a
// "steamapps" folder, and GOG games are the ones the Heroic launcher lists
// in its gog_store/installed.json.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace glossarion {

// The library folders that the lines of libraryfolders.vdf add: for every
// line that contains "path", the text after the quoted token "path" (or,
// when the line lacks it, from its sixth character), after its first double
// quote, with every double quote removed. No other unescaping is done, so a
// doubled backslash stays doubled.
std::vector<std::string> LibraryFoldersFromLines(const std::vector<std::string>& lines);

// The install-folder name that a manifest's lines give, by the same rule on
// "installdir"; a later line overrides an earlier one. Nothing when no line
// contains "installdir".
std::optional<std::string> InstallDirFromLines(const std::vector<std::string>& lines);

// The game folder under the Steam client folder steamFolder: the libraries
// are the Steam folder itself and then those of its library list; the first
// library that holds the game's manifest decides, even when the manifest
// names no install folder.
std::string FindSteamGameFolderIn(const std::string& steamFolder, std::string_view appId);

std::string FindSteamGameFolder(std::string_view appId);
// Throws FormatError when the GOG client's data cannot be read as such.
std::string FindGogGameFolder(std::string_view gogId);

// The folder of appId's edition in store (0 Steam, 1 GOG, with the GOG
// product id from the catalog); empty for any other store.
std::string LocateGameFolder(std::string_view appId, int store);

#ifdef _WIN32
// Reads a string value (REG_SZ) under HKEY_LOCAL_MACHINE-style root in the
// 64-bit registry view. Leaves result unchanged when the key or value is
// missing or of another type; success, when given, tells whether it was
// read.
void ReadRegistryString(HKEY root, const std::string& keyPath, const std::string& valueName,
                        std::string& result, bool* success = nullptr);
#else
// The Steam client's folder under home: the first of the usual places that
// holds a "steamapps" folder; empty when Steam is not installed.
std::string FindLinuxSteamFolder(const std::filesystem::path& home);
// The install_path of the entry whose appName is gogId in Heroic's
// installed.json (native place first, then Flatpak); empty when no list
// names it. A list that is not such JSON throws FormatError naming the file.
std::string FindHeroicGogFolder(const std::filesystem::path& home, std::string_view gogId);
#endif

}  // namespace glossarion
