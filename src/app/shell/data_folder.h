#pragma once
// Where the settings file and the Installers folder live: beside the
// program, as they always have, unless that folder cannot be written (a
// system-wide install), and then in the user's own data folder.
#include <filesystem>

namespace glossarion {

// Whether a file can be created in folder (tried, not guessed from
// permission bits, which say nothing about read-only mounts or ACLs).
bool IsWritableFolder(const std::filesystem::path& folder);

// programFolder when it is writable; otherwise perUserFolder, created when
// missing.
std::filesystem::path ChooseDataFolder(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& perUserFolder);

}  // namespace glossarion
