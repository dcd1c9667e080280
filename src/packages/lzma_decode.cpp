// Decoding the LZMA stand-alone format (.LRS files) with liblzma's raw LZMA1
// decoder, so that the header is ours to check: the property bytes, the size
// field with its "missing bytes are 0" rule, and the ceilings below, before
// any memory is sized from it.
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "common/errors.h"
#include "packages/KestrelInstaller.h"
#include "packages/lzma_alone.h"
#include "platform/file_stream.h"

namespace glossarion {

namespace {

constexpr uint64_t kUnknownSize = UINT64_MAX;

// LZMA's adaptive probabilities saturate at 2017/2048, so no symbol costs
// less than about 0.022 bits, and the cheapest way to produce bytes (a
// repeated 273-byte match, 14 binary decisions) yields at most about 7,100
// output bytes per input byte. Twice that bounds what a stream can produce.
constexpr uint64_t kMaxExpansion = 16384;
constexpr uint64_t kFirstChunk = 1 << 20;

[[noreturn]] void TooShort() { throw FormatError("input .lzma file is too short"); }
[[noreturn]] void BadProperties() { throw FormatError("Incorrect stream properties"); }
[[noreturn]] void BadData() { throw FormatError("Error in data stream"); }

struct FreeOptions {
    void operator()(void* options) const { std::free(options); }
};

struct OutputChunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t used;
};

uint64_t DeclaredSize(std::span<const uint8_t> file) {
    uint64_t size = 0;
    for (size_t i = 0; i < 8 && kPropertiesSize + i < file.size(); ++i) {
        size |= uint64_t{file[kPropertiesSize + i]} << (8 * i);
    }
    return size;
}

}  // namespace

std::vector<uint8_t> DecodeLzmaAlone(std::span<const uint8_t> file, uint64_t maxSize) {
    if (file.size() < kPropertiesSize) TooShort();
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, file.data(), kPropertiesSize) != LZMA_OK) {
        BadProperties();
    }
    std::unique_ptr<lzma_options_lzma, FreeOptions> options(
        static_cast<lzma_options_lzma*>(filters[0].options));

    const uint64_t declared = DeclaredSize(file);
    const bool known = declared != kUnknownSize;
    if (known && declared > maxSize) BadData();
    if (declared == 0) return {};

    std::span<const uint8_t> body = file.subspan(std::min(file.size(), kHeaderSize));
    const uint64_t plausible = body.size() < kUnknownSize / kMaxExpansion
                                   ? (body.size() + 1) * kMaxExpansion
                                   : kUnknownSize;
    // One byte past maxSize lets an unknown-size stream show that it passes it.
    const uint64_t ceiling = known ? declared : std::min(maxSize, kUnknownSize - 1) + 1;
    // No match reaches further back than the output so far, so a dictionary
    // larger than anything the stream can produce is never needed.
    options->dict_size = static_cast<uint32_t>(std::max<uint64_t>(
        LZMA_DICT_SIZE_MIN, std::min({uint64_t{options->dict_size}, ceiling, plausible})));
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*options, declared);

    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_ret started = lzma_raw_decoder(&stream, filters);
    if (started == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (started != LZMA_OK) BadProperties();
    std::unique_ptr<lzma_stream, StreamEnd> ending(&stream);

    // A declared size is trusted only as far as the input could produce it.
    // Output beyond the first buffer goes into chunks that are never
    // zero-filled, each as large as everything before it, joined once at the
    // end: an unknown size costs little more than a known one.
    const uint64_t guess = std::max<uint64_t>(kFirstChunk, 4 * uint64_t{body.size()});
    std::vector<uint8_t> out(
        static_cast<size_t>(std::min({ceiling, plausible, known ? declared : guess})));
    std::vector<OutputChunk> more;
    uint64_t total = 0;
    stream.next_in = body.data();
    stream.avail_in = body.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    for (;;) {
        if (total > maxSize) BadData();
        if (stream.avail_out == 0 && total < ceiling) {
            size_t size = static_cast<size_t>(std::min(ceiling - total, total));
            more.push_back({std::unique_ptr<uint8_t[]>(new uint8_t[size]), 0});
            stream.next_out = more.back().bytes.get();
            stream.avail_out = size;
        }
        const size_t room = stream.avail_out;
        lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        const size_t produced = room - stream.avail_out;
        total += produced;
        if (!more.empty()) more.back().used += produced;
        if (result == LZMA_STREAM_END) break;
        if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
        if (result != LZMA_OK) BadData();
    }
    if (total > maxSize) BadData();
    if (more.empty()) {
        out.resize(static_cast<size_t>(total));
        out.shrink_to_fit();
    } else {
        out.reserve(static_cast<size_t>(total));
        for (const OutputChunk& chunk : more) {
            out.insert(out.end(), chunk.bytes.get(), chunk.bytes.get() + chunk.used);
        }
    }
    return out;
}

std::vector<uint8_t> DecodePackageFile(const std::filesystem::path& path) {
    auto file = FileStream::OpenRead(path);
    std::vector<uint8_t> bytes = file->ReadBytes(file->Size());
    file->Close();
    return DecodeLzmaAlone(bytes);
}

}  // namespace glossarion
