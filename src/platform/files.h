#pragma once
// File operations with Windows semantics on every platform: a rename never
// replaces an existing file, failures carry Windows-style system error codes,
// "read-only" is the owner's write bit, and names are found without regard to
// letter case when the exact one does not exist.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace glossarion {

// 0 on success, else the Windows-style system error code.
using SystemCode = unsigned;

bool FileExists(const std::filesystem::path& path);
bool DirectoryExists(const std::filesystem::path& path);
SystemCode CreateDirectories(const std::filesystem::path& path);
SystemCode DeleteFileAt(const std::filesystem::path& path);
// Fails with 183 when target exists, as on Windows.
SystemCode RenameFile(const std::filesystem::path& source, const std::filesystem::path& target);
// Clears the read-only attribute (gives the owner write permission).
SystemCode ClearReadOnly(const std::filesystem::path& path);
// Free bytes available on the file system that holds path; -1 when unknown.
int64_t FreeSpace(const std::filesystem::path& path);

// Joins a native folder with a package-style relative name (Windows-1251,
// backslashes). Each component that does not exist under its exact name is
// matched without regard to letter case; components that match nothing are
// kept as given (a file about to be created).
std::filesystem::path JoinGamePath(const std::filesystem::path& folder, std::string_view name);

}  // namespace glossarion
