#pragma once
// What the decoder and the encoder of the LZMA stand-alone format share.
#include <lzma.h>

#include <cstddef>

namespace glossarion {

inline constexpr size_t kPropertiesSize = 5;  // lc/lp/pb, dictionary size
inline constexpr size_t kHeaderSize = 13;     // properties, then the u64 size

struct StreamEnd {
    void operator()(lzma_stream* stream) const { lzma_end(stream); }
};

}  // namespace glossarion
