// "pac_" data files: records that each point at up to two embedded message
// files. Big-endian:
//   0   2     record count R
//   2   2     string count K
//   4   4     record table offset P
//   8   4     string offset table Q (only when K > 0)
//   P   16 R  records: 4 bytes, first block offset, second block offset
//             (0 = none), u16 first block size, u16 second block size
//   Q   4 K   offsets of NUL-terminated strings
// A rebuild carries everything up to the record table's end and 8 further
// bytes (4 in generation 3) unchanged, then lays out the blocks, each at a
// multiple of 4, then the string table and the strings.
#include "common/cp1251.h"
#include "common/endian.h"
#include "common/memory_stream.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/pac_file.h"

namespace glossarion {

namespace {

constexpr size_t kRecordSize = 16;
constexpr uint32_t kMaxBlockSize = UINT16_MAX;

}  // namespace

std::unique_ptr<Stream> ImportPacFile(const TInstaller& package, std::unique_ptr<Stream> source,
                                      std::string_view folder, std::string_view fileName,
                                      ProgressBar& nestedBar, int textGeneration, bool gogVariant) {
    const std::string context = Cp1251ToUtf8(std::string(folder) + std::string(fileName));
    source->Seek(0, SeekOrigin::Begin);
    const std::vector<uint8_t> bytes = source->ReadBytes(source->Size());
    source.reset();
    const PacSource in(bytes, context);

    const std::span<const uint8_t> header = in.Range(0, 8, "the header");
    const uint16_t recordCount = LoadBE16(&header[0]);
    const uint16_t stringCount = LoadBE16(&header[2]);
    const uint32_t recordTable = LoadBE32(&header[4]);
    const uint32_t stringTable =
        stringCount > 0 ? LoadBE32(in.Range(8, 4, "the string table offset").data()) : 0;
    const uint32_t headerSize = stringCount > 0 ? 12 : 8;
    if (recordTable < headerSize) {
        in.Fail("the record table at offset " + std::to_string(recordTable) +
                " overlaps the header (" + std::to_string(headerSize) + " bytes)");
    }
    const std::span<const uint8_t> records =
        in.Range(recordTable, uint64_t{recordCount} * kRecordSize, "the record table");
    nestedBar.SetPosition(0);
    nestedBar.SetMax(recordCount);

    // What follows the record table is not understood; it is carried.
    const uint64_t carried =
        recordTable + uint64_t{recordCount} * kRecordSize + (textGeneration == 3 ? 4 : 8);
    const std::span<const uint8_t> head =
        in.Range(0, carried, "the record table and the bytes that follow it");
    std::vector<uint8_t> out(head.begin(), head.end());

    for (size_t i = 0; i < recordCount; ++i) {
        nestedBar.SetPosition(static_cast<int64_t>(i));
        for (size_t b = 0; b < 2; ++b) {
            const uint32_t offset = LoadBE32(&records[i * kRecordSize + 4 + 4 * b]);
            const uint16_t size = LoadBE16(&records[i * kRecordSize + 12 + 2 * b]);
            if (offset == 0 || size == 0) continue;
            const std::string what =
                "block " + std::to_string(b + 1) + " of record " + std::to_string(i);
            const std::span<const uint8_t> block = in.Range(offset, size, what);
            const std::string textName =
                PacBlockTextName(folder, fileName, i, b == 0 ? "_1.txt" : "_2.txt");
            const uint32_t newOffset = PadPacOutput(out, context);
            std::optional<std::vector<uint8_t>> imported =
                ImportPacBlock(package, block, textName, textGeneration, gogVariant);
            uint32_t newSize = size;
            if (imported) {
                if (imported->size() > kMaxBlockSize) {
                    in.Fail(what + " would be " + std::to_string(imported->size()) +
                            " bytes with the lines of " + Cp1251ToUtf8(textName) +
                            ", more than the 65535 its record can give");
                }
                newSize = static_cast<uint32_t>(imported->size());
                out.insert(out.end(), imported->begin(), imported->end());
            } else {
                out.insert(out.end(), block.begin(), block.end());
            }
            uint8_t* record = &out[recordTable + i * kRecordSize];
            StoreBE32(record + 4 + 4 * b, newOffset);
            StoreBE16(record + 12 + 2 * b, static_cast<uint16_t>(newSize));
        }
    }

    if (stringCount > 0) {
        const std::span<const uint8_t> offsets =
            in.Range(stringTable, uint64_t{stringCount} * 4, "the string table");
        const uint32_t newTable = PacOffset(out, context);
        out.resize(out.size() + offsets.size());
        for (size_t j = 0; j < stringCount; ++j) {
            const std::string_view text =
                in.CString(LoadBE32(&offsets[j * 4]), "string " + std::to_string(j));
            StoreBE32(&out[newTable + j * 4], PacOffset(out, context));
            out.insert(out.end(), text.begin(), text.end());
            out.push_back(0);
        }
        StoreBE32(&out[8], newTable);
    }
    PacOffset(out, context);
    return std::make_unique<MemoryStream>(std::move(out));
}

}  // namespace glossarion
