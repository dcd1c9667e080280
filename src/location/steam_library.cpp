// The Steam library list and the game manifests, read by the line rules that
// the client's own files have always been read with: a token search, not a
// parser of the client's key-value format.
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "common/text.h"
#include "location/KestrelSteam.h"
#include "location/game_catalog.h"
#include "location/native_text.h"

namespace glossarion {

namespace {

// The value after the quoted key token of line: when the token is missing,
// the text from the key token's length on (the line then holds the key word
// inside something else); then everything through the first double quote is
// dropped and every double quote removed.
std::string QuotedValueAfter(std::string_view line, std::string_view quotedKey) {
    size_t at = line.find(quotedKey);
    size_t start = at == std::string_view::npos ? quotedKey.size() - 1 : at + quotedKey.size();
    std::string_view rest = start < line.size() ? line.substr(start) : std::string_view();
    size_t quote = rest.find('"');
    if (quote != std::string_view::npos) rest.remove_prefix(quote + 1);
    std::string value;
    for (char c : rest) {
        if (c != '"') value.push_back(c);
    }
    return value;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), error)) return std::nullopt;
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return SplitLines(text);
}

std::string Joined(std::string folder, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        folder.push_back(kNativeSeparator);
        folder.append(part);
    }
    return folder;
}

}  // namespace

std::vector<std::string> LibraryFoldersFromLines(const std::vector<std::string>& lines) {
    std::vector<std::string> folders;
    for (const std::string& line : lines) {
        if (line.find("path") == std::string::npos) continue;
        folders.push_back(NativeFromUtf8(QuotedValueAfter(line, "\"path\"")));
    }
    return folders;
}

std::optional<std::string> InstallDirFromLines(const std::vector<std::string>& lines) {
    std::optional<std::string> name;
    for (const std::string& line : lines) {
        if (line.find("installdir") != std::string::npos) {
            name = QuotedValueAfter(line, "\"installdir\"");
        }
    }
    return name;
}

std::string FindSteamGameFolderIn(const std::string& steamFolder, std::string_view appId) {
    // No Steam folder means no Steam client, not a library list at the root.
    if (steamFolder.empty()) return {};
    std::vector<std::string> libraries{NativeFromUtf8(steamFolder)};
#ifdef _WIN32
    const std::string listFolder = ReplaceAll(steamFolder, "/", "\\");
#else
    const std::string& listFolder = steamFolder;
#endif
    if (auto lines = ReadLines(Joined(listFolder, {"config", "libraryfolders.vdf"}))) {
        for (std::string& folder : LibraryFoldersFromLines(*lines)) {
            libraries.push_back(std::move(folder));
        }
    }
    const std::string manifestName = "appmanifest_" + std::string(appId) + ".acf";
    for (const std::string& library : libraries) {
        // An empty entry would name the root of the file system.
        if (library.empty()) continue;
        auto manifest = ReadLines(Joined(library, {"steamapps", manifestName}));
        if (!manifest) continue;
        auto name = InstallDirFromLines(*manifest);
        return name ? Joined(library, {"steamapps", "common", *name}) : std::string();
    }
    return {};
}

std::string LocateGameFolder(std::string_view appId, int store) {
    if (store == 0) return FindSteamGameFolder(appId);
    if (store == 1) {
        std::string_view gogId = GogIdOf(appId);
        return gogId.empty() ? std::string() : FindGogGameFolder(gogId);
    }
    return {};
}

}  // namespace glossarion
