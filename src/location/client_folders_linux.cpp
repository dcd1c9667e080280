// The Linux stand-in for the clients' registry data: the Steam client's
// folder from the places its native, Flatpak and Snap packages use, and GOG
// games from the Heroic launcher's list of installed games.
#ifndef _WIN32

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/errors.h"
#include "location/KestrelSteam.h"
#include "location/json_reader.h"
#include "location/native_text.h"

namespace glossarion {

namespace {

// Tried in this order under the home folder, and the first place holding a steamapps folder wins,
// so the earlier native places are preferred over the packaged ones listed last.
constexpr const char* kSteamPlaces[] = {
    ".local/share/Steam",
    ".steam/steam",
    ".steam/root",
    ".steam/debian-installation",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    "snap/steam/common/.local/share/Steam",
};

// The native list is read before the packaged one; a list that exists but does not name the game
// lets the search go on to the next.
constexpr const char* kHeroicLists[] = {
    ".config/heroic/gog_store/installed.json",
    ".var/app/com.heroicgameslauncher.hgl/config/heroic/gog_store/installed.json",
};

// A launcher's list is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxListSize = 16u << 20;

// HOME decides when it is set and non-empty, otherwise the password entry of the real user id; an
// empty path from both makes every finder below answer "not found".
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return {};
}

std::string GogFolderInHeroicList(const std::filesystem::path& list, std::string_view gogId) {
    std::error_code error;
    // A list that cannot be sized, for example because it does not exist, counts as not naming the
    // game rather than as an error.
    const std::uintmax_t size = std::filesystem::file_size(list, error);
    if (error) return {};
    // The size is checked before reading, so an oversized file is never loaded; 16 << 20 is
    // 16,777,216 bytes.
    if (size > kMaxListSize) {
        throw FormatError(list.string() + ": " + std::to_string(size) +
                          " bytes is too large for a list of installed games");
    }
    std::ifstream file(list, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const JsonValue document = ParseJson(text, list.string());
    const JsonValue* installed = document.Member("installed");
    if (installed == nullptr) return {};
    if (installed->kind != JsonValue::Kind::Array) {
        throw FormatError(list.string() + ": \"installed\" is not a list");
    }
    for (const JsonValue& game : installed->items) {
        const JsonValue* appName = game.Member("appName");
        const JsonValue* path = game.Member("install_path");
        // An entry lacking either member, or with either one not a string, is skipped instead of
        // failing the whole list.
        if (appName == nullptr || path == nullptr || appName->text != gogId ||
            appName->kind != JsonValue::Kind::String || path->kind != JsonValue::Kind::String) {
            continue;
        }
        // Trailing slashes are trimmed to keep results free of a final separator, so "/games/x/"
        // becomes "/games/x", while a lone "/" is kept.
        std::string folder = path->text;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    return {};
}

}  // namespace

std::string NativeFromUtf8(std::string_view text) { return std::string(text); }

std::string FindLinuxSteamFolder(const std::filesystem::path& home) {
    if (home.empty()) return {};
    for (const char* place : kSteamPlaces) {
        std::error_code error;
        if (std::filesystem::is_directory(home / place / "steamapps", error)) {
            return (home / place).string();
        }
    }
    return {};
}

std::string FindHeroicGogFolder(const std::filesystem::path& home, std::string_view gogId) {
    if (home.empty() || gogId.empty()) return {};
    for (const char* list : kHeroicLists) {
        // A list that is not valid JSON throws from here, ending the search even when the next
        // list would name the game.
        std::string folder = GogFolderInHeroicList(home / list, gogId);
        if (!folder.empty()) return folder;
    }
    return {};
}

std::string FindSteamGameFolder(std::string_view appId) {
    return FindSteamGameFolderIn(FindLinuxSteamFolder(HomeFolder()), appId);
}

std::string FindGogGameFolder(std::string_view gogId) {
    return FindHeroicGogFolder(HomeFolder(), gogId);
}

}  // namespace glossarion

#endif
