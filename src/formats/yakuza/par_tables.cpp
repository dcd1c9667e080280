// Reading and writing the tables of a PAR archive (layout in par_archive.h).
#include <algorithm>

#include "common/cp1251.h"
#include "common/endian.h"
#include "common/errors.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/par_archive.h"

namespace glossarion {

namespace {

// The name runs to the first NUL, or to all 64 bytes when the field has none.
std::string FieldName(const uint8_t* field) {
    const uint8_t* end = std::find(field, field + kParNameSize, uint8_t{0});
    return std::string(field, end);
}

// Exactly count bytes at offset, or FormatError naming what they were for.
std::vector<uint8_t> ReadTable(Stream& source, uint64_t offset, uint64_t count,
                               const std::string& what, const std::string& context) {
    // Comparing against Size minus offset only after checking offset avoids the wrap that offset
    // plus count could hit.
    if (offset > source.Size() || count > source.Size() - offset) {
        throw FormatError(context + ": the " + what + " (" + std::to_string(count) +
                          " bytes at offset " + std::to_string(offset) +
                          ") runs past the end of the archive (" + std::to_string(source.Size()) +
                          " bytes)");
    }
    source.Seek(static_cast<int64_t>(offset), SeekOrigin::Begin);
    return source.ReadBytes(count);
}

}  // namespace

// The header is checked for size first, then the head, covering header and every name, and the two
// record tables are each read at their own offset, so any table that does not fit is refused
// before a record is parsed.
ParArchive ReadParArchive(Stream& source, const std::string& context) {
    if (source.Size() < kParHeaderSize) {
        throw FormatError(context + ": " + std::to_string(source.Size()) +
                          " bytes, too short for the 32-byte PAR header");
    }
    ParArchive archive;
    std::vector<uint8_t> header = ReadTable(source, 0, kParHeaderSize, "header", context);
    const uint32_t folderCount = LoadBE32(&header[16]);
    archive.folderTableOffset = LoadBE32(&header[20]);
    const uint32_t fileCount = LoadBE32(&header[24]);
    archive.fileTableOffset = LoadBE32(&header[28]);

    // Computed in 64 bits so counts near 2^32 cannot wrap; 3 folders and 10 files give 832 bytes
    // of names, a head of 864.
    const uint64_t namesSize = uint64_t{kParNameSize} * (uint64_t{folderCount} + fileCount);
    archive.head = ReadTable(source, 0, kParHeaderSize + namesSize,
                             "name table of " + std::to_string(folderCount) + " folders and " +
                                 std::to_string(fileCount) + " files",
                             context);
    archive.folderTable =
        ReadTable(source, archive.folderTableOffset, uint64_t{kParRecordSize} * folderCount,
                  "folder table", context);
    archive.fileTable = ReadTable(source, archive.fileTableOffset,
                                  uint64_t{kParRecordSize} * fileCount, "file table", context);

    const uint8_t* names = archive.head.data() + kParHeaderSize;
    archive.folders.resize(folderCount);
    for (uint32_t i = 0; i < folderCount; ++i) {
        ParFolder& folder = archive.folders[i];
        const uint8_t* record = archive.folderTable.data() + size_t{kParRecordSize} * i;
        folder.name = FieldName(names + size_t{kParNameSize} * i);
        folder.childCount = LoadBE32(record);
        folder.firstChild = LoadBE32(record + 4);
        folder.fileCount = LoadBE32(record + 8);
        folder.firstFile = LoadBE32(record + 12);
    }
    archive.files.resize(fileCount);
    for (uint32_t i = 0; i < fileCount; ++i) {
        ParFile& file = archive.files[i];
        const uint8_t* record = archive.fileTable.data() + size_t{kParRecordSize} * i;
        // File names follow every folder name, so file i's field is at name index folderCount plus
        // i.
        file.name = FieldName(names + size_t{kParNameSize} * (size_t{folderCount} + i));
        file.storedFlag = LoadBE32(record);
        file.plainSize = LoadBE32(record + 4);
        file.storedSize = LoadBE32(record + 8);
        file.dataOffset = LoadBE32(record + 12);
    }
    // Runs after all records are filled, since it writes each file's fullPath, and before the data
    // check so its errors can name files by path.
    BuildParPaths("", 0, archive.folders, archive.files, context);

    for (size_t i = 0; i < archive.files.size(); ++i) {
        const ParFile& file = archive.files[i];
        // Summed in 64 bits so an offset and size near the 32-bit limit cannot wrap past the
        // check.
        if (uint64_t{file.dataOffset} + file.storedSize > source.Size()) {
            throw FormatError(
                ParFileContext(context, archive, i) + ": its " + std::to_string(file.storedSize) +
                " bytes at offset " + std::to_string(file.dataOffset) +
                " run past the end of the archive (" + std::to_string(source.Size()) + " bytes)");
        }
    }
    return archive;
}

// Each table is written at the offset the source archive gave it, head first.
void WriteParTables(Stream& destination, const ParArchive& archive) {
    destination.Seek(0, SeekOrigin::Begin);
    destination.Write(archive.head.data(), archive.head.size());
    destination.Seek(archive.folderTableOffset, SeekOrigin::Begin);
    destination.Write(archive.folderTable.data(), archive.folderTable.size());
    destination.Seek(archive.fileTableOffset, SeekOrigin::Begin);
    destination.Write(archive.fileTable.data(), archive.fileTable.size());
    // Leaves the stream at its end so file data can be appended after the tables.
    destination.Seek(0, SeekOrigin::End);
}

void WriteParFileRecords(Stream& destination, const ParArchive& archive) {
    // A copy of the stored table keeps the 16 further bytes of every record; only the first 16 are
    // replaced.
    std::vector<uint8_t> table = archive.fileTable;
    for (size_t i = 0; i < archive.files.size(); ++i) {
        const ParFile& file = archive.files[i];
        uint8_t* record = table.data() + kParRecordSize * i;
        StoreBE32(record, file.storedFlag);
        StoreBE32(record + 4, file.plainSize);
        StoreBE32(record + 8, file.storedSize);
        StoreBE32(record + 12, file.dataOffset);
    }
    // Overwrites the file table in place, so the destination must already hold the tables, as
    // WriteParTables leaves them.
    destination.Seek(archive.fileTableOffset, SeekOrigin::Begin);
    destination.Write(table.data(), table.size());
}

std::string ParFileContext(const std::string& archive, const ParArchive& tables, size_t index) {
    const ParFile& file = tables.files[index];
    // A file no folder lists has an empty fullPath, so its bare name is used; either is converted
    // from CP1251 to UTF-8.
    return archive + ", file " + std::to_string(index) + " \"" +
           Cp1251ToUtf8(file.fullPath.empty() ? file.name : file.fullPath) + "\"";
}

}  // namespace glossarion
