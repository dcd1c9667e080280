#pragma once
// PAR archives: a folder tree of named files, each stored plainly or
// compressed with SLLZ. Every number is an unsigned 32-bit big-endian word.
//
//   0                 16      header block, carried through unchanged
//   16                4       folder count F
//   20                4       folder table offset
//   24                4       file count N
//   28                4       file table offset
//   32                64 F    folder names, NUL-padded
//   32 + 64 F         64 N    file names, NUL-padded
//   folder table      32 F    child folder count, first child folder,
//                             file count, first file, 16 further bytes
//   file table        32 N    stored flag (0 plain, anything else SLLZ),
//                             plain size, stored size, data offset,
//                             16 further bytes
//   data              anywhere after the tables, at the offsets the file
//                     records give
//
// Folder 0 is the root; a folder's children, and its files, have
// consecutive indices. A rewrite keeps the header, names, folder records and
// the further bytes of every file record, and lays the data out again at
// multiples of 2048.
#include <cstdint>
#include <string>
#include <vector>

#include "common/stream.h"

namespace glossarion {

inline constexpr uint32_t kParHeaderSize = 32;
inline constexpr uint32_t kParNameSize = 64;
inline constexpr uint32_t kParRecordSize = 32;
inline constexpr uint32_t kParAlignment = 2048;
// Offsets are 32-bit: no rewritten archive may pass this size.
inline constexpr uint64_t kParMaxArchiveSize = uint64_t{1} << 32;
// Longest path inside an archive that a walk accepts.
inline constexpr size_t kParMaxPathLength = 1024;

struct ParFolder {
    std::string name;  // up to the first NUL of its field
    uint32_t childCount = 0;
    uint32_t firstChild = 0;
    uint32_t fileCount = 0;
    uint32_t firstFile = 0;
};

struct ParFile {
    std::string name;
    uint32_t storedFlag = 0;
    uint32_t plainSize = 0;
    uint32_t storedSize = 0;
    uint32_t dataOffset = 0;
    // Path inside the archive, backslashes, set by BuildParPaths; empty for
    // a file that no folder lists.
    std::string fullPath;

    bool Compressed() const { return storedFlag != 0; }
};

// The tables of one archive: parsed, and as stored so that a rewrite can copy
// them exactly.
struct ParArchive {
    uint32_t folderTableOffset = 0;
    uint32_t fileTableOffset = 0;
    std::vector<uint8_t> head;         // header block, counts and names
    std::vector<uint8_t> folderTable;  // F records
    std::vector<uint8_t> fileTable;    // N records
    std::vector<ParFolder> folders;
    std::vector<ParFile> files;
};

// Reads the tables of the archive in source (from offset 0) and builds every
// file's path. A source too short for its header, counts or tables that do
// not fit in it, file data outside it, or a folder tree that lists folders
// or files that do not exist, or lists one twice, throws FormatError
// "<context>: <what was wrong>".
ParArchive ReadParArchive(Stream& source, const std::string& context);

// Writes the tables into the empty destination at their offsets (bytes
// between them zero) and leaves it positioned at its end.
void WriteParTables(Stream& destination, const ParArchive& archive);

// Pads the destination, positioned at its end, to the next multiple of 2048.
void PadParArchive(Stream& destination);

// Refuses (FormatError naming context) data of size bytes at offset when the
// archive would pass 4 GiB and its 32-bit offsets could no longer name it.
void CheckParRoom(uint64_t offset, uint64_t size, const std::string& context);

// Rewrites the stored flag, sizes and data offset of every file record from
// archive.files, leaving the further bytes of each record as they are.
void WriteParFileRecords(Stream& destination, const ParArchive& archive);

// Plain bytes of a file of the archive in source (unpacked when compressed),
// at most limit of them. Context names the file in errors.
std::vector<uint8_t> ReadParFile(Stream& source, const ParFile& file, const std::string& context,
                                 uint64_t limit = UINT64_MAX);

// "<archive>, file <index> "<path>"" in UTF-8, for messages.
std::string ParFileContext(const std::string& archive, const ParArchive& tables, size_t index);

}  // namespace glossarion
