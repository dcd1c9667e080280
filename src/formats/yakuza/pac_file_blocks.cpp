// Helpers of the "pac_" converters.
#include <algorithm>
#include <cstdio>

#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/message_file.h"
#include "formats/yakuza/pac_file.h"
#include "formats/yakuza/par_walk.h"

namespace glossarion {

// Provides bounds-checked reads of the source, package text names, block import and output offsets
// for the pac_ converters. Range compares size with the room left after offset, so no offset or
// size read from the file can overflow the check. Range and CString throw FormatError carrying the
// context. ImportPacBlock rebuilds a block only when the package holds its text file. PacOffset
// and PadPacOutput keep every stored offset within 32 bits.
std::span<const uint8_t> PacSource::Range(uint64_t offset, uint64_t size,
                                          const std::string& what) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) {
        Fail(what + " (" + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
             ") runs past the end of the file (" + std::to_string(bytes_.size()) + " bytes)");
    }
    return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
}

// The range runs from offset to the end of the file; min keeps the size from wrapping for an
// offset past the end, so Range reports it. The view points into the source bytes and lives only
// as long as they do.
std::string_view PacSource::CString(uint64_t offset, const std::string& what) const {
    const std::span<const uint8_t> rest =
        Range(offset, bytes_.size() - std::min<uint64_t>(offset, bytes_.size()), what);
    const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
    if (end == rest.end()) {
        Fail(what + " at offset " + std::to_string(offset) +
             " has no NUL before the end of the file");
    }
    return {reinterpret_cast<const char*>(rest.data()), static_cast<size_t>(end - rest.begin())};
}

void PacSource::Fail(const std::string& what) const { throw FormatError(context_ + ": " + what); }

std::string PacBlockTextName(std::string_view folder, std::string_view fileName, size_t number,
                             std::string_view suffix) {
    char digits[24];
    // At least four upper-case hex digits: number 26 gives "_001A", and numbers above 0xFFFF take
    // more digits; the 24-byte buffer fits any 64-bit value.
    std::snprintf(digits, sizeof digits, "_%04zX", number);
    return std::string(folder) + ReplaceExtension(fileName, "\\") +
           ReplaceExtension(fileName, std::string(digits) + std::string(suffix));
}

std::optional<std::vector<uint8_t>> ImportPacBlock(const TInstaller& package,
                                                   std::span<const uint8_t> block,
                                                   const std::string& textName, int textGeneration,
                                                   bool gogVariant) {
    // A negative result means the package has no such text, and nothing is returned, leaving the
    // caller to copy the block unchanged.
    if (FindEntry(package, textName, gogVariant ? kStoreGog : kStoreSteam) < 0) return std::nullopt;
    // The import finds the text file again from this name.
    const std::string importName = ReplaceExtension(textName, ".msg");
    // The block is copied into a stream of its own, because the importers take ownership of their
    // source.
    auto source = std::make_unique<MemoryStream>(std::vector<uint8_t>(block.begin(), block.end()));
    // Generations 3 and 4 go through the generation-aware importer, every other generation through
    // the first-layout one.
    std::unique_ptr<Stream> result =
        MessageLayoutFor(textGeneration) == MsgLayout::Second
            ? ImportMessageFileByGeneration(package, std::move(source), importName, textGeneration,
                                            gogVariant)
            : ImportMessageFile(package, std::move(source), importName, textGeneration, gogVariant);
    // Rewound before reading, so the whole rebuilt file is returned wherever the importer left the
    // position.
    result->Seek(0, SeekOrigin::Begin);
    return result->ReadBytes(result->Size());
}

uint32_t PacOffset(const std::vector<uint8_t>& out, const std::string& context) {
    if (out.size() > UINT32_MAX) throw FormatError(context + ": the rebuilt file would pass 4 GiB");
    return static_cast<uint32_t>(out.size());
}

uint32_t PadPacOutput(std::vector<uint8_t>& out, const std::string& context) {
    while (out.size() % 4 != 0) out.push_back(0);
    return PacOffset(out, context);
}

}  // namespace glossarion
