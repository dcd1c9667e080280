#pragma once
// Yakuza-engine archives: file kinds, the PAR archive walk and SLLZ
// decompression. The container is described in par_archive.h, the
// compression in sllz.h.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_stream.h"
#include "common/progress.h"
#include "formats/yakuza/par_archive.h"
#include "packages/KestrelInstaller.h"

namespace glossarion {

// The kind of a Yakuza-engine game file; the install job and the archive
// walk dispatch on the same numbers.
enum YakuzaFileKind : int {
    kYakuzaUnknown = 0,
    kYakuzaParArchive = 1,
    kYakuzaMessageFile = 2,
    kYakuzaPacFile = 3,
    kYakuzaMailTable = 9,
    kYakuzaColumnTable = 12,
    kYakuzaStreetName = 14,
    kYakuzaPatched = 22,
    kYakuzaScenario = 26,
    kYakuzaArmpTable = 27,
    kYakuzaPacEncount = 31,
    kYakuzaReplaced = 99,
};

// Kind of a file from its path alone (Windows-1251, letter case ignored).
// Rules run in order and the last match wins.
int ClassifyYakuzaFile(std::string_view path);

// Sets fullPath of every file reachable from folder folderIndex: the chain of
// folder names below prefix, each followed by a backslash, then the file
// name, with every dot-backslash pair removed (a root named "." adds
// nothing). An empty folder list sets nothing. Indices outside the tables, a
// folder or file met twice, or a path longer than kParMaxPathLength throw
// FormatError "<context>: ...".
void BuildParPaths(std::string_view prefix, uint32_t folderIndex,
                   const std::vector<ParFolder>& folders, std::vector<ParFile>& files,
                   const std::string& context);

// The plain bytes of one stored SLLZ entry (header and payload, from
// position 0 of source), positioned at 0. Takes and releases source; damaged
// data throws FormatError as ReadSllz describes.
std::unique_ptr<MemoryStream> DecompressSllz(std::unique_ptr<Stream> source);

// Rewrites the PAR archive in source into destination (empty, positioned at
// 0), converting every entry that the package covers and copying every other
// one as stored. archivePath is the archive's path in the game folder
// (Windows-1251, backslashes); its extension is taken to be ".par". The
// entries advance currentBar; a nested archive's entries advance nestedBar.
// Lines for the message box are added to log (Windows-1251). gogVariant
// makes package look-ups prefer "_gog\" files; reportFound logs every
// covered entry. Takes and releases source. Damaged tables or entries throw
// FormatError naming the archive and entry, and an archive that would pass
// 4 GiB is refused before its file table is written; converter errors
// propagate.
void ProcessParArchive(const TInstaller& package, std::unique_ptr<Stream> source,
                       Stream& destination, const std::filesystem::path& gameFolder,
                       std::string_view archivePath, ProgressBar& currentBar,
                       ProgressBar& nestedBar, std::vector<std::string>& log, int textOption,
                       int textGeneration, bool gogVariant, bool reportFound);

}  // namespace glossarion
