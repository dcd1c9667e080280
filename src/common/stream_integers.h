#pragma once
// Fixed-width integers read from and written to streams. Each leaves the
// stream just after what it read or wrote; a short read throws
// StreamReadError.
#include <cstdint>
#include <string>

#include "common/stream.h"

namespace glossarion {

uint16_t ReadBE16(Stream& stream);
uint32_t ReadBE32(Stream& stream);
uint16_t ReadLE16(Stream& stream);
uint32_t ReadLE32(Stream& stream);
uint64_t ReadLE64(Stream& stream);
uint8_t ReadU8(Stream& stream);

// The writers take the low bits of their argument.
void WriteBE16(Stream& stream, uint32_t value);
void WriteBE32(Stream& stream, uint32_t value);
void WriteLE16(Stream& stream, uint32_t value);
void WriteLE32(Stream& stream, uint32_t value);
void WriteLE64(Stream& stream, uint64_t value);
void WriteU8(Stream& stream, uint32_t value);

// Reads bytes up to and including a zero byte and returns them without it.
// A stream that ends before the zero byte throws StreamReadError.
std::string ReadCString(Stream& stream);

}  // namespace glossarion
