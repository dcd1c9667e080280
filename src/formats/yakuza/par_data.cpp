// The data area of a PAR archive: alignment, the 4 GiB limit, and reading
// one file's plain bytes.
#include <algorithm>
#include <array>

#include "common/errors.h"
#include "formats/yakuza/par_archive.h"
#include "formats/yakuza/sllz.h"

namespace glossarion {

void PadParArchive(Stream& destination) {
    // Nothing reads the gaps; zero bytes keep the output reproducible.
    static const std::array<uint8_t, kParAlignment> kFiller{};
    const uint64_t rest = destination.Position() % kParAlignment;
    if (rest != 0) destination.Write(kFiller.data(), kParAlignment - rest);
}

void CheckParRoom(uint64_t offset, uint64_t size, const std::string& context) {
    if (offset >= kParMaxArchiveSize || size > kParMaxArchiveSize - offset) {
        throw FormatError(context + ": placed at offset " + std::to_string(offset) + " its " +
                          std::to_string(size) +
                          " bytes would end past 4 GiB, which the archive's "
                          "32-bit offsets cannot address; the archive was not rewritten");
    }
}

std::vector<uint8_t> ReadParFile(Stream& source, const ParFile& file, const std::string& context,
                                 uint64_t limit) {
    source.Seek(file.dataOffset, SeekOrigin::Begin);
    if (file.Compressed()) return ReadSllz(source, file.storedSize, context, limit);
    return source.ReadBytes(std::min<uint64_t>(file.storedSize, limit));
}

}  // namespace glossarion
