// The PAR archive walk: the archive is copied entry by entry into the
// destination, last table entry first, each at a multiple of 2048; entries
// the package covers go through their converter and come out stored plainly,
// all others keep their stored bytes, flag and sizes. Only covered entries
// are held in memory; the rest pass from source to destination through a
// window of a few megabytes.
#include <algorithm>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/memory_stream.h"
#include "common/text.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/par_source.h"
#include "formats/yakuza/par_walk.h"
#include "formats/patch/patch_files.h"

namespace glossarion {

namespace {

// Enough of an entry's plain bytes to recognise an ARMP table, and more than
// enough of its stored bytes to unpack them.
constexpr uint64_t kSniffSize = 8;
constexpr uint64_t kSniffStoredSize = 4096;

constexpr size_t kWindowSize = 8 << 20;
constexpr size_t kResultPiece = 4 << 20;

// The first plain bytes of a file, unpacked from the start of its stored
// bytes. The window is filled around the whole file, which is copied next
// unless the package covers it.
std::vector<uint8_t> PlainStart(ParSourceWindow& window, const ParFile& file,
                                const std::string& context) {
    std::span<const uint8_t> stored =
        window.Bytes(file.dataOffset, std::min<uint64_t>(file.storedSize, window.Capacity()));
    MemoryStream start(std::vector<uint8_t>(
        stored.begin(), stored.begin() + std::min<uint64_t>(stored.size(), kSniffStoredSize)));
    ParFile atStart = file;
    atStart.dataOffset = 0;
    return ReadParFile(start, atStart, context, kSniffSize);
}

int EntryKind(ParSourceWindow& window, const ParFile& file, const std::string& context) {
    if (AnsiLowerCase(file.fullPath).find(".bin") != std::string::npos) {
        std::vector<uint8_t> head;
        try {
            head = PlainStart(window, file, context);
        } catch (const FormatError&) {
            // An entry that cannot be unpacked even at its start is no table
            // we know; it is copied as stored unless the package covers it
            // by name, and then unpacking it in full reports the damage.
        }
        MemoryStream start(std::move(head));
        if (DetectTableMagic(start) == kYakuzaArmpTable) return kYakuzaArmpTable;
    }
    return ClassifyYakuzaFile(file.fullPath);
}

// Pieces of a megabyte or more reach a buffered file without a further copy
// through its buffer.
void CopyInPieces(Stream& from, uint64_t size, Stream& to) {
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(size, kResultPiece)));
    while (size > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, piece.size()));
        from.ReadBuffer(piece.data(), n);
        to.Write(piece.data(), n);
        size -= n;
    }
}

bool IsCovered(const ParEntryJob& job, ParLookup lookup) {
    const TInstaller& package = job.walk.package;
    switch (lookup) {
        case ParLookup::Folder:
            return FindFolderEntry(package, job.prefix + ReplaceExtension(job.entryPath, "\\")) >=
                   0;
        case ParLookup::PatchFile:
            return FindEntry(package, job.prefix + job.entryPath + ".kes", job.walk.Store()) >= 0;
        case ParLookup::TextFile:
            return FindEntry(package, job.prefix + ReplaceExtension(job.entryPath, ".txt"),
                             job.walk.Store()) >= 0;
    }
    return false;
}

}  // namespace

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
    const size_t last = path.find_last_of(".\\:");
    if (last != std::string_view::npos && path[last] == '.') path = path.substr(0, last);
    return std::string(path) + std::string(extension);
}

void WalkParArchive(const ParWalkSettings& walk, std::unique_ptr<Stream> source,
                    Stream& destination, std::string_view archivePath, ProgressBar& currentBar,
                    ProgressBar& nestedBar) {
    const std::string path = ReplaceExtension(archivePath, ".par");
    const std::string context = Cp1251ToUtf8(path);
    source->Seek(0, SeekOrigin::Begin);
    ParArchive archive = ReadParArchive(*source, context);
    WriteParTables(destination, archive);

    ParSourceWindow window(*source, kWindowSize);
    TKesTntProgressBar privateBar;
    const auto count = static_cast<int64_t>(archive.files.size());
    currentBar.SetMax(count);
    currentBar.SetPosition(0);
    const std::string prefix = ReplaceExtension(path, "\\");
    const std::string packagePrefix = ReplaceAll(path, ".par", "\\");

    for (size_t i = archive.files.size(); i-- > 0;) {
        currentBar.Advance(1);
        ParFile& file = archive.files[i];
        const std::string fileContext = ParFileContext(context, archive, i);
        const int kind = EntryKind(window, file, fileContext);
        PadParArchive(destination);
        const uint64_t offset = destination.Position();

        const ParConverterRow* row = FindParConverter(kind);
        const ParEntryJob job{walk,          path,      prefix,
                              file.fullPath, file.name, packagePrefix + file.fullPath,
                              nestedBar,     privateBar};
        if (row != nullptr &&
            (row->servesGeneration == nullptr || row->servesGeneration(walk.textGeneration)) &&
            IsCovered(job, row->lookup)) {
            if (walk.reportFound)
                walk.log.push_back(Utf8ToCp1251("Найден ") + prefix + file.fullPath);
            auto plain = std::make_unique<MemoryStream>(ReadParFile(*source, file, fileContext));
            std::unique_ptr<Stream> result = row->convert(job, std::move(plain));
            const uint64_t size = result->Size();
            CheckParRoom(offset, size, fileContext);
            result->Seek(0, SeekOrigin::Begin);
            CopyInPieces(*result, size, destination);
            file.storedFlag = 0;
            file.plainSize = static_cast<uint32_t>(size);
            file.storedSize = static_cast<uint32_t>(size);
        } else {
            CheckParRoom(offset, file.storedSize, fileContext);
            window.CopyTo(file.dataOffset, file.storedSize, destination);
        }
        file.dataOffset = static_cast<uint32_t>(offset);
    }
    currentBar.SetPosition(count);
    PadParArchive(destination);
    WriteParFileRecords(destination, archive);
}

void ProcessParArchive(const TInstaller& package, std::unique_ptr<Stream> source,
                       Stream& destination, const std::filesystem::path& gameFolder,
                       std::string_view archivePath, ProgressBar& currentBar,
                       ProgressBar& nestedBar, std::vector<std::string>& log, int textOption,
                       int textGeneration, bool gogVariant, bool reportFound) {
    const ParWalkSettings walk{package,        gameFolder, log,        textOption,
                               textGeneration, gogVariant, reportFound};
    WalkParArchive(walk, std::move(source), destination, archivePath, currentBar, nestedBar);
}

}  // namespace glossarion
