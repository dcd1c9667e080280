#pragma once
// The translation package reader. A game's translation reaches the user as
// two LZMA-compressed files, Installers\<appid>_1.LRS and <appid>_2.LRS; they
// are decoded into one in-memory record through which every later step looks
// files up by name.
//
// .LRS file (LZMA stand-alone format), little-endian:
//   properties    5 bytes: lc/lp/pb, then the dictionary size (u32)
//   size          u64   decoded size; all ones means "unknown, the stream
//                       ends with its end marker"; bytes missing at the end
//                       of a short file count as 0
//   body          LZMA-compressed package body
//
// Decoded package body, little-endian:
//   header value  u32   kept in the record unchanged
//   count N       u32
//   N names       u16 length L, then L bytes (Windows-1251, backslashes)
//   N offsets     u32   absolute offset of each entry's data in the body
//   data          entry i runs from offset i to offset i+1 (the last one to
//                 the end of the body)
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_stream.h"

namespace glossarion {

struct PackageEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
};

class PackageIndex;  // lookup structures over the names, built once per record

// The decoded package pair of one job. Copies share the contained objects.
// The look-ups go through index, which the loaders build; code that changes
// names afterwards calls IndexPackage again.
struct TInstaller {
    uint32_t header = 0;
    std::shared_ptr<MemoryStream> data;
    std::shared_ptr<std::vector<std::string>> names;
    std::shared_ptr<std::vector<std::string>> substitutions;
    std::shared_ptr<std::vector<PackageEntry>> entries;
    std::string subFolder;
    std::shared_ptr<PackageIndex> index;
};

// Store edition flags for look-ups.
inline constexpr int kStoreSteam = 0;
inline constexpr int kStoreGog = 1;

// Entry offsets are 32-bit, so no decoded body (nor both packages together)
// may be larger than this.
inline constexpr uint64_t kMaxPackageBody = uint64_t{1} << 32;

// (Re)builds package.index over package.names.
void IndexPackage(TInstaller& package);

// Entry index of name (letter case ignored, first in table order), or -1.
// For the GOG edition "_gog\" + name is tried first.
int FindEntry(const TInstaller& package, std::string_view name, int store);
// Index of the first entry whose lower-cased name contains the lower-cased
// folder part of path (up to and including its last backslash); -1 when
// there is none or path has no folder part.
int FindFolderEntry(const TInstaller& package, std::string_view path);
// Where entry index lies in data; any other index than a valid entry throws
// std::out_of_range.
PackageEntry GetEntry(const TInstaller& package, int index);
// The entry's bytes, a view into data; an index of -1 gives no bytes.
std::span<const uint8_t> EntryBytes(const TInstaller& package, int index);
// The entry as text lines (CR LF or LF), each with the record's
// substitutions applied when asked; -1 gives an empty list.
std::vector<std::string> ReadEntryLines(const TInstaller& package, int index,
                                        bool applySubstitutions);
// Applies every substitution pair "old=new" (split at the first "="), in
// list order, to one line with ReplaceAll, so later pairs see the result of
// earlier ones. A line without "=" is no pair and changes nothing.
std::string ApplySubstitutions(const std::vector<std::string>& substitutions, std::string line);

// Decodes one .LRS file (LZMA stand-alone format). Failures throw
// FormatError with exactly "input .lzma file is too short",
// "Incorrect stream properties" or "Error in data stream"; a declared or
// decoded size above maxSize is a damaged stream.
std::vector<uint8_t> DecodePackageFile(const std::filesystem::path& path);
std::vector<uint8_t> DecodeLzmaAlone(std::span<const uint8_t> file,
                                     uint64_t maxSize = kMaxPackageBody);

// Parses a decoded body into an indexed record (substitutions empty). A
// body whose count, names or offsets do not fit in it throws FormatError
// naming context, the entry and what was wrong.
TInstaller ParsePackageBody(std::vector<uint8_t> body, const std::string& context);

// Install: package 1 with package 2 over it (entries of package 2 that
// package 1 lacks are added), then the substitutions. Removal: package 2
// alone. A missing first file gives an empty record; a missing package 2
// during install throws the FileError of opening it.
TInstaller LoadForInstall(const std::filesystem::path& packagesFolder, std::string_view appId);
TInstaller LoadForRemoval(const std::filesystem::path& packagesFolder, std::string_view appId);

// Writing packages, for the pack tool, the reference server and tests.
struct PackageFile {
    std::string name;  // Windows-1251, backslashes
    std::vector<uint8_t> bytes;
};
// Throws FormatError when a name is longer than 65535 bytes or the body
// would not fit 32-bit offsets.
std::vector<uint8_t> BuildPackageBody(uint32_t header, const std::vector<PackageFile>& files);
// Writes the stand-alone format with the size in the header and no end
// marker, at preset 6.
std::vector<uint8_t> EncodeLzmaAlone(std::span<const uint8_t> body);

}  // namespace glossarion
