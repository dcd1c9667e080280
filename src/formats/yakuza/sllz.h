#pragma once
// SLLZ, the compression of PAR archive entries whose stored flag is set.
//
// Header, 16 bytes, its words little-endian:
//   0   4  magic "SLLZ" (not checked: an entry's stored flag says it is SLLZ)
//   4   4  version word: 0x00100200 (byte 4 = 0, version 2, header size 16)
//          selects version 2; every other value selects version 1
//   8   4  plain size
//   12  4  stored size, header included; the payload follows the header
//
// Version 1 payload: a flag byte, then tokens described by its bits, most
// significant first. Bit 0: a literal byte. Bit 1: a back-reference of two
// bytes b1 b2, v = b1 | b2 << 8, distance (v >> 4) + 1 (1 to 4096), length
// (v & 15) + 3 (3 to 18); the source may overlap the bytes being written.
// The flag byte of the next group of eight stands before the bytes of the
// eighth token of the current group.
//
// Version 2 payload: chunks, each a 24-bit big-endian length L that counts
// the chunk's 5 header bytes, 2 unused bytes, then one zlib stream of L - 5
// bytes. Chunks follow each other until the plain size is reached.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/stream.h"

namespace glossarion {

inline constexpr uint32_t kSllzHeaderSize = 16;
inline constexpr uint32_t kSllzVersion2Word = 0x00100200;

// Plain bytes of the SLLZ entry that starts at source's position and occupies
// storedSize bytes there (header included), at most limit of them: a small
// limit unpacks only the start of the entry. Reads no more of source than the
// entry. Damaged data throws FormatError "<context>: <what was wrong>": a
// header or payload that ends early, a plain size the payload could never
// produce, a back-reference before the start of the output or past the plain
// size, a chunk that is no valid zlib stream or yields more than the plain
// size. Nothing is allocated beyond what the payload can produce.
std::vector<uint8_t> ReadSllz(Stream& source, uint64_t storedSize, const std::string& context,
                              uint64_t limit = std::numeric_limits<uint64_t>::max());

}  // namespace glossarion
