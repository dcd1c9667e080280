/*
 * Peeks at a stream's next eight bytes for the ARMP table signature and then seeks back, so
 * callers can test a stream before reading it.
 */
#include "formats/patch/patch_files.h"

#include <array>

namespace glossarion {

int DetectTableMagic(Stream& stream) {
    uint64_t start = stream.Position();
    std::array<uint8_t, 8> head{};
    size_t got = 0;
    // One Read may return fewer bytes than asked for, so reads repeat until eight bytes arrive. A
    // zero return means the stream has ended, which leaves got short and the result 0.
    while (got < head.size()) {
        size_t n = stream.Read(head.data() + got, head.size() - got);
        if (n == 0) break;
        got += n;
    }
    stream.Seek(static_cast<int64_t>(start), SeekOrigin::Begin);
    constexpr std::array<uint8_t, 8> kMagic = {'a', 'r', 'm', 'p', 0, 0, 0, 0};
    return got == head.size() && head == kMagic ? 27 : 0;
}

}  // namespace glossarion
