#pragma once
// Inside the PAR archive walk: what a converter of an archive entry is given,
// and the table of converters by file kind.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/stream.h"
#include "packages/KestrelInstaller.h"

namespace glossarion {

// What stays the same for every archive of one walk, nested ones included.
struct ParWalkSettings {
    const TInstaller& package;
    const std::filesystem::path& gameFolder;
    std::vector<std::string>& log;
    int textOption;
    int textGeneration;
    bool gogVariant;
    bool reportFound;

    int Store() const { return gogVariant ? kStoreGog : kStoreSteam; }
};

// One entry that the package covers. Paths are Windows-1251 with
// backslashes.
struct ParEntryJob {
    const ParWalkSettings& walk;
    // The archive's path in the game folder, with the extension ".par".
    std::string archivePath;
    // The archive's path with its extension replaced by a backslash: where
    // the package keeps the archive's material.
    std::string prefix;
    std::string entryPath;  // inside the archive
    std::string fileName;
    // The archive's path with every ".par" replaced by a backslash, then the
    // entry's path: the name under which converters find their material.
    std::string packageName;
    ProgressBar& nestedBar;
    // Stands in for the nested bar one level further down, never shown.
    ProgressBar& privateBar;
};

// Takes the entry's plain bytes (positioned at 0) and returns the whole
// converted entry.
using ParConverter = std::unique_ptr<Stream> (*)(const ParEntryJob& job,
                                                 std::unique_ptr<Stream> plain);

// How the walk asks the package whether it covers an entry.
enum class ParLookup {
    // A package file under the folder prefix + entry path with its
    // extension replaced by a backslash.
    Folder,
    // The package file prefix + entry path + ".kes".
    PatchFile,
    // The package text file prefix + entry path with its extension
    // replaced by ".txt".
    TextFile,
};

struct ParConverterRow {
    int kind;  // YakuzaFileKind
    ParLookup lookup;
    ParConverter convert;
    // Whether the converter serves the walk's text generation; null for
    // every generation. An entry it does not serve is copied as stored.
    bool (*servesGeneration)(int textGeneration) = nullptr;
};

// The row of kind, or nullptr: an entry of a kind without a converter is
// copied as it is stored.
const ParConverterRow* FindParConverter(int kind);

// The walk over one archive (ProcessParArchive, minus the settings that all
// levels share).
void WalkParArchive(const ParWalkSettings& walk, std::unique_ptr<Stream> source,
                    Stream& destination, std::string_view archivePath, ProgressBar& currentBar,
                    ProgressBar& nestedBar);

// path with its extension (from the last dot of its last component) replaced
// by extension, or extension appended when it has none.
std::string ReplaceExtension(std::string_view path, std::string_view extension);

}  // namespace glossarion
