#pragma once
// Makes the ".kes" patch that turns one exact untranslated file into its
// translation (the format is described in formats/patch/patch_files.h).
#include <cstdint>
#include <span>
#include <vector>

namespace glossarion {

// A patch whose header is the original's size and whose commands skip the
// unchanged runs and copy the changed ones and the growth. A translation
// shorter than the original cannot be reached by skips and copies, and an
// original larger than 0x80000000 bytes cannot be named by the header: both
// are carried whole under header 0xFFFFFFFF.
std::vector<uint8_t> MakePatch(std::span<const uint8_t> original,
                               std::span<const uint8_t> translated);

}  // namespace glossarion
