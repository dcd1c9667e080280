// The clients' folders from the Windows registry (HKEY_LOCAL_MACHINE, 64-bit
// view). Compile-checked with MinGW only: nothing here has run on Windows.
#ifdef _WIN32

#include <algorithm>

#include "location/KestrelSteam.h"
#include "location/native_text.h"

namespace glossarion {

namespace {

constexpr const char* kSteamKey = "Software\\Wow6432Node\\Valve\\Steam";
// The GOG client keeps one subkey per installed game, named by product id.
constexpr const char* kGogGamesKey = "Software\\Wow6432Node\\GOG.com\\Games\\";

}  // namespace

void ReadRegistryString(HKEY root, const std::string& keyPath, const std::string& valueName,
                        std::string& result, bool* success) {
    if (success != nullptr) *success = false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        RegCloseKey(key);
        return;
    }
    std::string value(size, '\0');
    DWORD read = size;
    bool ok = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(value.data()), &read) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (success != nullptr) *success = ok;
    if (!ok) return;
    // A value stored without its terminator keeps its last character.
    value.resize(std::min<size_t>(read, value.size()));
    if (size_t end = value.find('\0'); end != std::string::npos) value.resize(end);
    result = std::move(value);
}

std::string NativeFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    // Text that is not UTF-8 is taken to be ANSI already.
    if (wide <= 0) return std::string(text);
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, utf16.data(), wide);
    int ansi = WideCharToMultiByte(CP_ACP, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(ansi), '\0');
    WideCharToMultiByte(CP_ACP, 0, utf16.data(), wide, result.data(), ansi, nullptr, nullptr);
    return result;
}

std::string FindSteamGameFolder(std::string_view appId) {
    std::string steamFolder;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kSteamKey, "InstallPath", steamFolder);
    return FindSteamGameFolderIn(steamFolder, appId);
}

std::string FindGogGameFolder(std::string_view gogId) {
    std::string folder;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kGogGamesKey + std::string(gogId), "path", folder);
    return folder;
}

}  // namespace glossarion

#endif
