#pragma once
// Writing named files under a folder the user gave, for the extract
// subcommands. Names come from packages and archives (Windows-1251,
// backslashes) and are never trusted: each is checked before anything is
// written, and nothing is written through a link inside the folder.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace glossarion::cli {

// The native path under root for name, or an error that starts with what
// (the entry as the user should see it) and says why nothing was extracted.
std::filesystem::path ConfinedTarget(const std::filesystem::path& root, const std::string& name,
                                     const std::string& what);

// Creates the target's folders below root and writes the bytes.
void WriteUnder(const std::filesystem::path& root, const std::filesystem::path& target,
                std::span<const uint8_t> bytes);

}  // namespace glossarion::cli
