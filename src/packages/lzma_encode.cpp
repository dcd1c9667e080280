// Writing the LZMA stand-alone format (.LRS files) for the pack tool, the
// reference server and tests.
#include <lzma.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "common/endian.h"
#include "packages/KestrelInstaller.h"
#include "packages/lzma_alone.h"

namespace glossarion {

std::vector<uint8_t> EncodeLzmaAlone(std::span<const uint8_t> body) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6) != 0) throw std::logic_error("LZMA preset 6 is missing");
    // No end marker: the size in the header says where the data ends, as in
    // the LZMA SDK's own files, and lets a reader decode into one buffer of
    // the right size.
    options.ext_flags = 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(kHeaderSize + body.size() / 2 + 4096);
    if (lzma_properties_encode(&filters[0], out.data()) != LZMA_OK) {
        throw std::logic_error("the LZMA encoder refused preset 6");
    }
    StoreLE64(out.data() + kPropertiesSize, body.size());

    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_ret started = lzma_raw_encoder(&stream, filters);
    if (started == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (started != LZMA_OK) throw std::logic_error("the LZMA encoder refused preset 6");
    std::unique_ptr<lzma_stream, StreamEnd> ending(&stream);
    stream.next_in = body.data();
    stream.avail_in = body.size();
    for (;;) {
        size_t written = kHeaderSize + static_cast<size_t>(stream.total_out);
        if (written == out.size()) out.resize(2 * out.size());
        stream.next_out = out.data() + written;
        stream.avail_out = out.size() - written;
        lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        if (result == LZMA_STREAM_END) break;
        if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
        if (result != LZMA_OK) throw std::runtime_error("LZMA encoding failed");
    }
    out.resize(kHeaderSize + static_cast<size_t>(stream.total_out));
    return out;
}

}  // namespace glossarion
